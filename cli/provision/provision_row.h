// One row of a plan on its port: the write flow of `velmor-cli write`, on a session of its own
// so that rows on other ports can run at the same time.
//
//   open ─► the write flow (cli/write_flow.h) with the template and the row's cells
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/on_air_check.h"
#include "cli/provision/provision_plan.h"
#include "protocol/device_config.h"
#include "protocol/writable_fields.h"

class TraceLog;

// As the write flow's results (cli/write_flow.h), and kOpenFailed.
enum class RowResult : uint8_t { kOk, kDiffers, kTimeout, kOpenFailed, kNotHeard, kUnconfirmed, kIncomplete, kUnverified };

struct RowOutcome {
    const PlanRow* row = nullptr;
    RowResult result = RowResult::kOpenFailed;
    std::string path;                    // the device opened (or tried)
    std::string reason;                  // why it did not open
    FieldSet differing = 0;              // the fields the read-back does not hold as written
    FieldSet unconfirmed = 0;            // the fields no whole reply of the read-back carried
                                         // (kUnverified: every field)
    std::string missing;                 // the replies lacking (kIncomplete, kUnconfirmed), one per line
    bool stopped = false;                // kUnverified: a stop ended the row, not the time-out
    bool stalled = false;                // kUnverified: the port stopped taking the configuration
    std::optional<DeviceConfig> written; // the record whose writable fields went out, once sent
    std::optional<DeviceConfig> device;  // the record after the read-back
    std::optional<uint32_t> mmsi;        // the MMSI written, or the row's when nothing was
    std::optional<OnAirCheck> onAir;     // --verify-on-air, after a read-back that held
    double seconds = 0;
};

// The exit status a row's result stands for (0 for ok).
int ExitStatusOf(RowResult result);
// The JSON and report word of each result: the one list that the output and the help take.
struct RowResultWord {
    RowResult result;
    std::string_view word;
};
inline constexpr std::array<RowResultWord, 8> kRowResultWords = {{
    {RowResult::kOk, "ok"},
    {RowResult::kDiffers, "differs"},
    {RowResult::kUnconfirmed, "unconfirmed"},
    {RowResult::kUnverified, "unverified"},
    {RowResult::kIncomplete, "incomplete"},
    {RowResult::kTimeout, "timeout"},
    {RowResult::kOpenFailed, "open-failed"},
    {RowResult::kNotHeard, "not-heard"},
}};
std::string_view ResultWord(RowResult result);

// Runs the row to its end; `trace` (--trace, may be null) gets its lines under the row's port.
// With `onAirSeconds`, a read-back that holds is followed by listening for the written MMSI.
RowOutcome RunPlanRow(const PlanRow& row, std::chrono::milliseconds timeout, TraceLog* trace, int onAirSeconds = 0);
