#include "tools/status_feed.h"

StatusFeed::StatusFeed() : m_published(std::make_shared<const OnAirTracker>()) {}

void StatusFeed::Add(std::string_view line) {
    if (m_resetWanted.exchange(false)) m_tracker = OnAirTracker();
    m_tracker.AddLine(line, NowMs());
    Publish(std::make_shared<const OnAirTracker>(m_tracker));
}

void StatusFeed::Reset() {
    m_resetWanted.store(true);
    m_replaying.store(false);
    Publish(std::make_shared<const OnAirTracker>());
}

void StatusFeed::ShowReplay(std::shared_ptr<const OnAirTracker> tracker, int64_t logNowMs) {
    m_replayNowMs.store(logNowMs);
    m_replaying.store(true);
    Publish(std::move(tracker));
}

std::shared_ptr<const OnAirTracker> StatusFeed::Latest() const {
    std::lock_guard lock(m_publishMutex);
    return m_published;
}

void StatusFeed::Publish(std::shared_ptr<const OnAirTracker> tracker) {
    {
        std::lock_guard lock(m_publishMutex);
        m_published.swap(tracker);
    }
    // The copy it replaces is freed here, outside the lock.
}

int64_t StatusFeed::NowMs() const {
    if (m_replaying.load()) return m_replayNowMs.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}
