// The receive side of the Status panel. The receive thread hands every line to Add(), which
// updates a tracker that only that thread touches and then publishes a copy of it; the panel
// takes the latest copy whenever it redraws. Publishing swaps one pointer under a lock that is
// held for nothing else (a copy is made and freed outside it): the receive thread never waits for
// the user-interface thread's work, and the panel never sees a half-updated tracker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "ais/on_air_tracker.h"

class StatusFeed {
public:
    using Clock = std::chrono::steady_clock;

    StatusFeed();

    // On the receive thread: one received line.
    void Add(std::string_view line);
    // On any thread: start over (a new connection); the receive thread drops its tracker on the
    // next line, and until then the panel sees an empty one.
    void Reset();

    // From a log played back (tools/log_replay.h), on its own thread: `tracker` is shown as the
    // latest state, and the clock is the log's, at `logNowMs`, until Reset().
    void ShowReplay(std::shared_ptr<const OnAirTracker> tracker, int64_t logNowMs);

    // The latest published state, never null.
    std::shared_ptr<const OnAirTracker> Latest() const;
    // The tracker's clock: milliseconds since this feed was made, or a replayed log's time.
    int64_t NowMs() const;

private:
    const Clock::time_point m_start = Clock::now();
    OnAirTracker m_tracker;             // the receive thread's own
    std::atomic<bool> m_resetWanted{false};
    std::atomic<bool> m_replaying{false};
    std::atomic<int64_t> m_replayNowMs{0};
    void Publish(std::shared_ptr<const OnAirTracker> tracker);

    mutable std::mutex m_publishMutex;  // guards m_published, the pointer only
    std::shared_ptr<const OnAirTracker> m_published;
};
