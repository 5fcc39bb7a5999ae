// Which of these serial devices has a unit on it: every device is opened and sent the query burst
// at once, each on a thread of its own, and the whole probe ends when every device has answered
// or one Read time-out has passed, however many devices there are. Find (tasks/find_candidates.h)
// calls it for both front ends: the dialog off the user-interface thread (it blocks for up to the
// time-out), velmor-cli find directly.
//
//   std::vector<ProbeResult> found = ProbeUnits({"/dev/ttyUSB0", "/dev/ttyACM0"}, {});
//   for (const ProbeResult& r : found) if (r.status == ProbeStatus::kUnit) ... r.config.mmsi ...
//
// A probe never disturbs a port that another program holds: a port open in another process, named
// by a live UUCP lock or held exclusively is reported busy, with who holds it, and nothing is sent
// to it (see port_claim.h). Only a holder that /proc does not show (another user's process, as
// anyone but root) and that takes neither lock cannot be told from a free port.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/cycle_timing.h"
#include "protocol/device_config.h"
#include "presentation/line_description.h"
#include "protocol/reply_kind.h"

enum class ProbeStatus : unsigned char {
    kUnit,    // a unit answered the burst
    kSilent,  // the port opened, but nothing answered within the time-out
    kBusy,    // another program holds the port
    kDenied,  // no permission to open it
    kFailed,  // it could not be opened for another reason, or took no output (see `reason`)
};

// "unit", "silent", "busy", "denied", "failed": velmor-cli's JSON words.
const char* ProbeStatusName(ProbeStatus status);

struct ProbeResult {
    std::string device;  // the path as given
    ProbeStatus status = ProbeStatus::kFailed;
    // Why, in a few words, for every status but kUnit: "no answer within 2500 ms", or why the
    // port did not open, in the words of link/open_failure.h ("open in minicom (pid 4242); ...",
    // "not a serial device", "No such file or directory").
    std::string reason;
    // For kUnit: the record as the replies filled it (mmsi, name, version, ...), and which
    // replies came whole: only their fields are the unit's word, the others' are defaults or
    // what a damaged line held.
    DeviceConfig config;
    ReplySet whole = 0;

    // Whether the reply `kind` came whole: only then are its fields the unit's word.
    bool CameWhole(ReplyKind kind) const { return (whole & ReplyBit(kind)) != 0; }
    // The burst's replies that did not come whole, in the order of the reply kinds: "MID", "SSD", ...
    std::vector<std::string_view> MissingReplies() const;
};

struct ProbeOptions {
    std::chrono::milliseconds timeout = cycle_timing::kCycleTimeout;
    // Every line sent and received on every device, for a trace: called on the probing threads,
    // several at once, with the time since that device's port opened. May be empty.
    std::function<void(const std::string& device, TrafficDirection direction, std::string_view line,
                       std::chrono::milliseconds sinceOpen)>
        onLine;
    // Once a stop is requested (velmor-cli on SIGINT or SIGTERM), every device's wait ends at
    // once and nothing more is sent; the ports are released as ever. The results then say
    // nothing about the devices.
    std::stop_token stop;
};

// One result per path, in the order given. A unit counts as found once its VSD reply (the end of
// the burst) has come; a device that sent some replies but no VSD within the time-out is still a
// unit, with what it sent. Paths naming one device twice (a link and its target) probe it once
// and share the result, so that the second does not find the first holding it.
std::vector<ProbeResult> ProbeUnits(const std::vector<std::string>& devices, const ProbeOptions& options);
