/*
 * Adds status lines to a working tracker and publishes an immutable copy after each one, so a
 * reader keeps a snapshot that later lines cannot change.
 */
#include "status_feed.h"

CStatusFeed::CStatusFeed() : m_published(std::make_shared<const COnAirTracker>()) {}

void CStatusFeed::Add(std::string_view line) {
    if (m_bResetWanted.exchange(false)) m_tracker = COnAirTracker();
    m_tracker.AddLine(line, NowMs());
    Publish(std::make_shared<const COnAirTracker>(m_tracker));
}

void CStatusFeed::Reset() {
    // Only Add touches m_tracker, so the reset is left as a flag for the next Add; readers get an
    // empty tracker at once.
    m_bResetWanted.store(true);
    Publish(std::make_shared<const COnAirTracker>());
}

std::shared_ptr<const COnAirTracker> CStatusFeed::Latest() const {
    std::lock_guard lock(m_publishMutex);
    return m_published;
}

void CStatusFeed::Publish(std::shared_ptr<const COnAirTracker> tracker) {
    {
        std::lock_guard lock(m_publishMutex);
        m_published.swap(tracker);
    }
    // The copy it replaces is freed here, outside the lock.
}

int64_t CStatusFeed::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}
