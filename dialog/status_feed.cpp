#include "status_feed.h"

CStatusFeed::CStatusFeed() : m_published(std::make_shared<const COnAirTracker>()) {}

void CStatusFeed::Add(std::string_view line) {
    if (m_bResetWanted.exchange(false)) m_tracker = COnAirTracker();
    m_tracker.AddLine(line, NowMs());
    m_published.store(std::make_shared<const COnAirTracker>(m_tracker));
}

void CStatusFeed::Reset() {
    m_bResetWanted.store(true);
    m_published.store(std::make_shared<const COnAirTracker>());
}

int64_t CStatusFeed::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}
