#include "tools/log_replay.h"

#include <chrono>
#include <memory>

#include "ais/on_air_tracker.h"
#include "process/signal_free_thread.h"
#include "replay/traffic_file.h"
#include "tools/status_feed.h"

namespace {

// How often the panel's feed gets the state so far: the panel redraws twice a second.
constexpr auto kPublishEvery = std::chrono::milliseconds(100);

}  // namespace

LogReplay::LogReplay(StatusFeed& feed, QObject* parent) : QObject(parent), m_feed(feed) {}

LogReplay::~LogReplay() { Stop(); }

void LogReplay::Stop() {
    m_stop.store(true);
    if (m_thread.joinable()) m_thread.join();
    m_running.store(false);
}

std::optional<std::string> LogReplay::Start(const std::string& path) {
    Stop();
    auto reader = std::make_shared<TrafficFileReader>();
    if (!reader->Open(path)) return reader->Problem();
    m_stop.store(false);
    m_running.store(true);
    const bool started = StartSignalFreeThread(m_thread, [this, reader] {
        OnAirTracker tracker;
        TrafficFileLine line;
        auto published = std::chrono::steady_clock::now();
        uint32_t sinceClock = 0;
        while (!m_stop.load(std::memory_order_relaxed) && reader->Next(line)) {
            if (line.kind != TrafficFileKind::kReceived) continue;
            tracker.AddLine(line.bytes, reader->PlayMs());
            if (++sinceClock < 1024) continue;
            sinceClock = 0;
            const auto now = std::chrono::steady_clock::now();
            if (now - published >= kPublishEvery) {
                published = now;
                m_feed.ShowReplay(std::make_shared<const OnAirTracker>(tracker), reader->PlayMs());
            }
        }
        if (m_stop.load()) return;
        m_feed.ShowReplay(std::make_shared<const OnAirTracker>(tracker), reader->PlayMs());
        const TrafficFileCounts& c = reader->Counts();
        QString summary = QStringLiteral("%1 lines, %2 received, %3 skipped, %4 damaged")
                              .arg(c.lines)
                              .arg(c.received)
                              .arg(c.skipped)
                              .arg(c.damaged);
        const bool failed = !reader->Problem().empty();
        if (failed) summary += QStringLiteral("; reading stopped: ") + QString::fromStdString(reader->Problem());
        m_running.store(false);
        // Queued to this object: dropped if it goes first.
        QMetaObject::invokeMethod(this, [this, summary, failed] { emit finished(summary, failed); }, Qt::QueuedConnection);
    });
    if (!started) {
        m_running.store(false);
        return std::string("no thread could start to read it");
    }
    return std::nullopt;
}
