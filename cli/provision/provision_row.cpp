/*
 * Carries one plan row from opening its port to a timed outcome, and translates row results into
 * exit statuses and report words. RunPlanRow gives each row its own session, lets RunWriteFlow do
 * the reading and writing, then copies the flow's findings and maps its WriteResult to a
 * RowResult. The outcome keeps a pointer to the caller's row, so the plan must outlive it.
 */
#include "cli/provision/provision_row.h"

#include "cli/on_air_session.h"
#include "cli/write_flow.h"

namespace {

using Clock = std::chrono::steady_clock;

// "cannot open COM1 (/dev/ttyUSB0): the port is busy ..." says the port twice on a result line
// that names it already: keep the reason.
std::string OpenReason(const std::string& message) {
    const size_t cut = message.find("): ");
    // The +3 skips "): ", so "cannot open COM1 (/dev/ttyUSB0): the port is busy" becomes "the port
    // is busy".
    if (message.starts_with("cannot open ") && cut != std::string::npos) return message.substr(cut + 3);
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
        // Shares its status with differs, not-heard and unverified; only the result word tells
        // them apart.
        case RowResult::kUnconfirmed: return kExitDiffers;
        case RowResult::kIncomplete: return kExitTimeout;
        case RowResult::kUnverified: return kExitDiffers;
    }
    return kExitOpenFailed;
}

std::string_view ResultWord(RowResult result) {
    for (const RowResultWord& row : kRowResultWords) {
        if (row.result == result) return row.word;
    }
    // An empty word means the result has no entry in kRowResultWords, so a new enumerator needs
    // one there too.
    return {};
}

RowOutcome RunPlanRow(const PlanRow& row, std::chrono::milliseconds timeout, TraceLog* trace, int onAirSeconds) {
    const Clock::time_point start = Clock::now();
    RowOutcome out;
    out.row = &row;
    out.path = row.device;
    out.mmsi = row.mmsi;
    // Fill the other fields before calling this: it stamps the result and the time since the
    // start, opening included, and returns a copy.
    auto finish = [&](RowResult result) {
        out.result = result;
        out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return out;
    };

    OnAirSession session;
    session.SetTrace(trace, row.port);
    if (std::optional<CliFailure> f = session.Open(row.target)) {
        out.reason = OpenReason(f->message);
        return finish(RowResult::kOpenFailed);
    }
    const WriteFlowOutcome o = RunWriteFlow(session, row.edits, timeout, onAirSeconds);
    // The plan's MMSI stays when the flow reports none.
    if (o.mmsi) out.mmsi = o.mmsi;
    out.device = o.device;
    out.differing = o.differing;
    out.unconfirmed = o.unconfirmed;
    out.missing = o.missing;
    out.stopped = o.stopped;
    out.stalled = o.stalled;
    out.written = o.written;
    out.onAir = o.onAir;
    switch (o.result) {
        case WriteResult::kOk: return finish(RowResult::kOk);
        case WriteResult::kDiffers: return finish(RowResult::kDiffers);
        case WriteResult::kUnconfirmed: return finish(RowResult::kUnconfirmed);
        case WriteResult::kIncomplete:
        // RowResult has no value for unsendable, so it is reported as incomplete and exits with
        // the time-out status.
        case WriteResult::kUnsendable: return finish(RowResult::kIncomplete);
        case WriteResult::kTimeout: return finish(RowResult::kTimeout);
        case WriteResult::kNotHeard: return finish(RowResult::kNotHeard);
        case WriteResult::kUnverified: return finish(RowResult::kUnverified);
    }
    return finish(RowResult::kTimeout);
}
