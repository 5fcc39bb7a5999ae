#include "tools/status_feed.h"

void StatusFeed::Add(std::string_view line) {
    const int64_t now = NowMs();
    std::lock_guard lock(m_mutex);
    m_tracker.AddLine(line, now);
}

void StatusFeed::Reset() {
    OnAirTracker fresh;
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_tracker, fresh);
    }
    // The old tracker is freed here, outside the lock.
}

OnAirSnapshot StatusFeed::Snapshot() const {
    const int64_t now = NowMs();
    std::lock_guard lock(m_mutex);
    return m_tracker.Snapshot(now);
}

int64_t StatusFeed::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}
