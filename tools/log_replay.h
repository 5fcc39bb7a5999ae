// Open log: a recording, a saved traffic log or a plain NMEA file fed into the Status panel's
// tracker, with no unit attached. The file is read on a thread of its own, so the window never
// waits however large it is; each line received goes into the panel's feed at the log's time, and
// the panel's ages are the log's time, not the clock's.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class StatusFeed;

class LogReplay : public QObject {
    Q_OBJECT
public:
    explicit LogReplay(StatusFeed& feed, QObject* parent = nullptr);
    ~LogReplay() override;

    // Starts reading `path` (a replay under way stops first); the problem when it cannot be opened.
    std::optional<std::string> Start(const std::string& path);
    // Stops a replay under way and waits for its thread; the panel keeps what it had shown.
    void Stop();
    bool Running() const { return m_running.load(); }

signals:
    // On the user-interface thread, when the whole file has been read (or a read failed): how
    // many lines, how many received, skipped and damaged, and any read problem.
    void finished(const QString& summary, bool failed);

private slots:
    // Queued from the reading thread: emits finished with what it left under m_endMutex.
    void Finish();

private:
    StatusFeed& m_feed;
    // The reading thread's summary, handed over under a lock of our own rather than in the queued
    // call itself, so that the hand-over is one a thread checker sees.
    std::mutex m_endMutex;
    QString m_summary;
    bool m_failed = false;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
};
