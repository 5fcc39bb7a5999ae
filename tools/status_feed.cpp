/*
 * Wraps one tracker in a lock and gives it one of two clocks: time since the feed was made, or the
 * time of the last replayed line.
 */
#include "tools/status_feed.h"

void StatusFeed::Add(std::string_view line) {
    const int64_t now = NowMs();
    std::lock_guard lock(m_mutex);
    m_tracker.AddLine(line, now);
}

void StatusFeed::Reset() {
    m_replaying.store(false);
    OnAirTracker fresh;
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_tracker, fresh);
    }
    // The old tracker is freed here, outside the lock.
}

void StatusFeed::AddReplayed(std::string_view line, int64_t logNowMs) {
    std::lock_guard lock(m_mutex);
    // The clock's value is stored before the switch to it, so NowMs() doesn't pick up an older
    // replay's time.
    m_replayNowMs.store(logNowMs);
    m_replaying.store(true);
    m_tracker.AddLine(line, logNowMs);
}

OnAirSnapshot StatusFeed::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_tracker.Snapshot(NowMs());
}

int64_t StatusFeed::NowMs() const {
    if (m_replaying.load()) return m_replayNowMs.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}
