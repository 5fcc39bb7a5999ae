/*
 * Runs one plan row on a session of its own: read the unit, lay the row's edits over what it
 * holds, send the result, read again and compare, then listen on air if asked. The first read must
 * come before the edits, since fields the row does not set are sent back as read. A step that
 * fails ends the row at once with its result and the time taken.
 */
#include "cli/provision_row.h"

#include "cli/on_air_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// "cannot open COM1 (/dev/ttyUSB0): the port is busy ..." says the port twice on a result line
// that names it already: keep the reason.
std::string OpenReason(const std::string& message) {
    const size_t cut = message.find("): ");
    if (message.starts_with("cannot open ") && cut != std::string::npos) return message.substr(cut + 3);
    // Other messages lose only what precedes their first ": "; one without it is returned whole.
    const size_t colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

}  // namespace

int ExitStatusOf(RowResult result) {
    switch (result) {
        case RowResult::kOk: return kExitOk;
        case RowResult::kDiffers: return kExitDiffers;
        case RowResult::kTimeout: return kExitTimeout;
        case RowResult::kOpenFailed: return kExitOpenFailed;
        case RowResult::kNotHeard: return kExitDiffers;
    }
    // Reached only by a value outside the enumerators, which then counts as a failed opening, as
    // in ResultWord.
    return kExitOpenFailed;
}

const char* ResultWord(RowResult result) {
    switch (result) {
        case RowResult::kOk: return "ok";
        case RowResult::kDiffers: return "differs";
        case RowResult::kTimeout: return "timeout";
        case RowResult::kOpenFailed: return "open-failed";
        case RowResult::kNotHeard: return "not-heard";
    }
    return "open-failed";
}

RowOutcome RunPlanRow(const PlanRow& row, std::chrono::milliseconds timeout, CTraceLog* trace, int onAirSeconds) {
    const Clock::time_point start = Clock::now();
    RowOutcome out;
    out.row = &row;
    out.path = row.device;
    out.mmsi = row.mmsi;
    // Each return goes through here, so every outcome has a result and a duration; it returns a
    // copy of what has been filled in so far.
    auto finish = [&](RowResult result) {
        out.result = result;
        out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return out;
    };

    COnAirSession session;
    session.SetTrace(trace, row.port);
    if (std::optional<CliFailure> f = session.Open(row.target)) {
        out.reason = OpenReason(f->message);
        return finish(RowResult::kOpenFailed);
    }
    // What the unit holds now: the cells left empty, and its voyage data, go back unchanged.
    if (session.Read(timeout)) return finish(RowResult::kTimeout);
    DeviceConfig wanted = session.DeviceSnapshot();
    // List order matters: the template's edits come first, so a cell for the same field is applied
    // after them.
    for (const FieldEdit& edit : row.edits) ApplyEdit(edit, wanted);
    // From here the outcome names the MMSI about to be sent, which is the unit's own when no edit
    // sets one.
    out.mmsi = wanted.mmsi;
    // Taken before the send, so the time given to VerifyOnAir is not later than the sending.
    const int64_t sentMs = session.NowMs();
    session.SendConfiguration(wanted);
    if (session.Read(timeout)) return finish(RowResult::kTimeout);

    out.device = session.DeviceSnapshot();
    // The comparison is with what the session reports as written, not with `wanted`.
    out.differing = DifferingFields(session.Written(), *out.device);
    if (out.differing != 0) return finish(RowResult::kDiffers);
    // Listening starts only after a matching read-back; 0 seconds skips it and leaves `onAir`
    // empty.
    if (onAirSeconds > 0) {
        out.onAir = VerifyOnAir(session, session.Written().mmsi, sentMs, onAirSeconds);
        if (!out.onAir->heard) return finish(RowResult::kNotHeard);
    }
    return finish(RowResult::kOk);
}
