// A command-line session that also keeps what the unit says on the air: every received line goes
// through the trace (as in any session) and into an on-air tracker. Listening sends nothing; it
// keeps receiving on however quiet the unit goes, since the loop stops by itself after a silence.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "cli/session.h"
#include "ais/on_air_tracker.h"

class OnAirSession : public CliSession {
public:
    using Clock = std::chrono::steady_clock;

    OnAirSession();
    ~OnAirSession() override;

    void OnLineReceived(std::string_view line) override;
    // What OnLineReceived does, giving the decoder's answer and the message it decoded (for
    // kMessage), for an override that shows each message.
    AisResult AddReceivedLine(std::string_view line, AisMessage& decoded);

    // Receives for `duration`, or until `done` (looked at every few milliseconds) holds, or the
    // port is lost (LostPort says so). True when `done` held.
    bool Listen(std::chrono::milliseconds duration, const std::function<bool()>& done = {});

    // Milliseconds of the tracker's clock: since this session began.
    int64_t NowMs() const;
    // A time on that clock, rounded down (a line is kept at the millisecond its first byte came in).
    int64_t MsOf(Clock::time_point t) const;
    OnAirSnapshot Snapshot() const;
    // Whether an own position report carried `mmsi` at or after `sinceMs`.
    bool OwnMmsiHeard(uint32_t mmsi, int64_t sinceMs) const;
    // Whether one did whose first byte arrived in a later millisecond than `afterMs`: so surely
    // after the moment that `afterMs` rounds down.
    bool OwnMmsiHeardAfter(uint32_t mmsi, int64_t afterMs) const { return OwnMmsiHeard(mmsi, afterMs + 1); }
    // The command's stop has come.
    bool Interrupted() const { return StopRequested(); }

private:
    Clock::time_point m_start = Clock::now();
    mutable std::mutex m_trackerMutex;  // the receive thread adds, the command's thread reads
    OnAirTracker m_tracker;
};
