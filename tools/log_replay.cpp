#include "tools/log_replay.h"

#include <memory>

#include "process/signal_free_thread.h"
#include "replay/traffic_file.h"
#include "tools/status_feed.h"

LogReplay::LogReplay(StatusFeed& feed, QObject* parent) : QObject(parent), m_feed(feed) {}

LogReplay::~LogReplay() { Stop(); }

void LogReplay::Stop() {
    m_stop.store(true);
    // A replay that ended by itself still has to be joined: assigning to or destroying a joinable
    // std::thread ends the program.
    if (m_thread.joinable()) m_thread.join();
    m_running.store(false);
}

void LogReplay::Finish() {
    QString summary;
    bool failed;
    {
        std::lock_guard lock(m_endMutex);
        summary = m_summary;
        failed = m_failed;
    }
    emit finished(summary, failed);
}

std::optional<std::string> LogReplay::Start(const std::string& path) {
    Stop();
    auto reader = std::make_shared<TrafficFileReader>();
    if (!reader->Open(path)) return reader->Problem();
    m_feed.Reset();  // the log's ships alone
    m_stop.store(false);
    m_running.store(true);
    const bool started = StartSignalFreeThread(m_thread, [this, reader] {
        TrafficFileLine line;
        while (!m_stop.load(std::memory_order_relaxed) && reader->Next(line)) {
            if (line.direction == TrafficDirection::kReceived) m_feed.AddReplayed(line.bytes, reader->PlayMs());
        }
        if (m_stop.load()) return;
        const TrafficFileCounts& c = reader->Counts();
        QString summary = QStringLiteral("%1 lines, %2 received, %3 skipped, %4 damaged")
                              .arg(c.lines)
                              .arg(c.received)
                              .arg(c.skipped)
                              .arg(c.damaged);
        const bool failed = !reader->Problem().empty();
        if (failed) summary += QStringLiteral("; reading stopped: ") + QString::fromStdString(reader->Problem());
        {
            std::lock_guard lock(m_endMutex);
            m_summary = summary;
            m_failed = failed;
        }
        m_running.store(false);
        // Queued to this object: dropped if it goes first.
        QMetaObject::invokeMethod(this, "Finish", Qt::QueuedConnection);
    });
    if (!started) {
        m_running.store(false);
        return std::string("no thread could start to read it");
    }
    return std::nullopt;
}
