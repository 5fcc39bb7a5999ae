#include "cli/on_air_session.h"

namespace {

// How often a listener looks whether the loop has gone idle, or whether it has what it waits for.
constexpr std::chrono::milliseconds kListenPoll{20};

}  // namespace

OnAirSession::OnAirSession() = default;

// The receive thread calls into this class: it ends here, before the tracker goes.
OnAirSession::~OnAirSession() { Shutdown(); }

void OnAirSession::OnLineReceived(std::string_view line) {
    AisMessage decoded;
    AddReceivedLine(line, decoded);
}

AisResult OnAirSession::AddReceivedLine(std::string_view line, AisMessage& decoded) {
    CliSession::OnLineReceived(line);
    // When it arrived, not when its read window ended: a report that came with a reply from before
    // the configuration must not pass for one after it.
    const int64_t arrived = MsOf(LineArrival());
    std::lock_guard lock(m_trackerMutex);
    return m_tracker.AddLine(line, arrived, decoded);
}

bool OnAirSession::Listen(std::chrono::milliseconds duration, const std::function<bool()>& done) {
    const Clock::time_point deadline = Clock::now() + duration;
    while (true) {
        if (done && done()) return true;
        const Clock::time_point now = Clock::now();
        if (now >= deadline || IsStopping() || StopRequested() || PortLost()) return false;
        // A Write turns receiving off for its settling time; listening turns it back on.
        if (m_bListen.load() == 0 && m_pSerial.load() != nullptr) EnableReceiving();
        WaitFor([this] { return StopRequested() || PortLost(); },
                std::min<std::chrono::milliseconds>(kListenPoll, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                                                     std::chrono::milliseconds(1)));
    }
}

int64_t OnAirSession::NowMs() const { return MsOf(Clock::now()); }

int64_t OnAirSession::MsOf(Clock::time_point t) const {
    return std::chrono::floor<std::chrono::milliseconds>(t - m_start).count();
}

OnAirSnapshot OnAirSession::Snapshot() const {
    const int64_t now = NowMs();
    std::lock_guard lock(m_trackerMutex);
    return m_tracker.Snapshot(now);
}

bool OnAirSession::OwnMmsiHeard(uint32_t mmsi, int64_t sinceMs) const {
    std::lock_guard lock(m_trackerMutex);
    return m_tracker.OwnMmsiHeard(mmsi, sinceMs);
}
