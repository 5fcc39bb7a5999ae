// The write flow of `write` and of each row of `provision`, on a session already open:
//
//   read ─► every field that goes back was said in full? ─► apply the edits ─► 7 sentences
//        ─► settle ─► read back ─► compare what arrived, and confirm only what the unit said
//
// Nothing goes on the line that the unit did not report or the user did not set, and nothing is
// confirmed that the read-back's own replies did not carry whole: the rules are tasks/write_rules.h,
// shared with the dialog (here with SendBackProof::kRepliesWhole); this flow adds the session, the
// messages and the results.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/on_air_check.h"
#include "text/record_json.h"
#include "protocol/device_config.h"
#include "protocol/writable_fields.h"

class OnAirSession;

enum class WriteResult : uint8_t {
    kOk,           // every field read back whole and as written
    kDiffers,      // a field read back differs
    kUnconfirmed,  // none differs, but a field's reply did not come back whole
    kIncomplete,   // the first read lacked a reply that a field going back needs: nothing was sent
    kUnsendable,   // a text going back holds a byte that would end its field: nothing was sent
    kTimeout,      // no VSD reply to the first read (or a stop before sending): nothing was sent
    kNotHeard,     // read back as written, but with --verify-on-air no own report carried the MMSI
    kUnverified,   // sent, and then no read-back answered (silence, a closed line, a stop): the
                   // unit may hold what was sent, and nothing confirmed it
};

struct WriteFlowOutcome {
    WriteResult result = WriteResult::kTimeout;
    bool sent = false;                // the configuration sentences went out
    std::string timeoutMessage;       // kTimeout, kUnverified: which read went unanswered, or
                                      // "interrupted"
    bool stopped = false;             // kUnverified: a stop ended it, not the time-out
    bool stalled = false;             // kUnverified: the port stopped taking the configuration part way
    FieldSet differing = 0;           // read back with another value
    FieldSet unconfirmed = 0;         // not differing, and not carried whole by the read-back
                                      // (kUnverified: every field)
    std::optional<DeviceConfig> written;  // once sent: the record whose writable fields went out
    std::string missing;              // kIncomplete / unconfirmed: the replies lacking, one per line;
                                      // kUnsendable: the texts that cannot go back
    std::optional<DeviceConfig> device;  // the record after the read-back
    std::optional<uint32_t> mmsi;     // the MMSI sent
    int64_t sentMs = 0;               // when the sentences had left the port, on the session's clock
    std::optional<OnAirCheck> onAir;  // --verify-on-air, after a read-back that held
};

// Runs the flow with each VSD wait bounded by `timeout`; with `onAirSeconds`, a read-back that
// holds is followed by listening for the written MMSI.
WriteFlowOutcome RunWriteFlow(OnAirSession& session, const std::vector<FieldEdit>& edits,
                              std::chrono::milliseconds timeout, int onAirSeconds);

// The fields that `edits` set.
FieldSet FieldsSetBy(const std::vector<FieldEdit>& edits);
