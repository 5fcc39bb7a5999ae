// The receive side of the Status panel. The receive thread hands every line to Add(), which
// updates the tracker; the panel takes a snapshot of it whenever it redraws (twice a second). One
// lock guards the tracker: adding a line holds it for microseconds, a snapshot for about as long
// as copying a few hundred vessels takes, so neither side waits on the other's real work (the
// panel draws from its snapshot outside the lock), and the panel never sees a half-added line.
// At thousands of lines a second this costs far less than publishing a copy of the whole tracker
// after every line would.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "ais/on_air_tracker.h"

class StatusFeed {
public:
    using Clock = std::chrono::steady_clock;

    // On the receive thread: one received line.
    void Add(std::string_view line);
    // On any thread: start over (a new connection).
    void Reset();

    // From a log played back (tools/log_replay.h), on its own thread: one line at the log's time;
    // from then on the clock is the log's, until Reset().
    void AddReplayed(std::string_view line, int64_t logNowMs);

    // What the tracker holds now, as of NowMs().
    OnAirSnapshot Snapshot() const;
    // The tracker's clock: milliseconds since this feed was made, or a replayed log's time.
    int64_t NowMs() const;

private:
    const Clock::time_point m_start = Clock::now();
    mutable std::mutex m_mutex;  // guards m_tracker
    OnAirTracker m_tracker;
    std::atomic<bool> m_replaying{false};
    std::atomic<int64_t> m_replayNowMs{0};
};
