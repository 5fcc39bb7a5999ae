// Record session: the whole session's traffic (sent, received and the dialog's notes) written to
// a recording file (replay/recording_format.h) as it comes, besides the Traffic panel and its
// 10,000 lines. The receive thread never waits on the disk: Add() appends to a bounded queue
// under a short lock, and a writer thread of its own empties the queue into the file. When the
// disk cannot keep up and the queue is full, lines are counted as lost, the file says so where
// they were lost, and Stop() reports the count.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "replay/recording_format.h"

class SessionRecording {
public:
    static constexpr size_t kMaxWaiting = 100'000;  // lines waiting for the disk

    SessionRecording() = default;
    ~SessionRecording();
    SessionRecording(const SessionRecording&) = delete;
    SessionRecording& operator=(const SessionRecording&) = delete;

    // Creates `path` and starts recording; the problem when the file cannot be made. Never waits
    // on the file: a FIFO that no program reads is refused at once, and a reader that stops
    // reading holds up no more than the writer thread (and Stop() for a second at most).
    std::optional<std::string> Start(const std::string& path);

    struct Summary {
        uint64_t lines = 0;   // written to the file
        uint64_t lost = 0;    // the disk did not keep up, or a write failed
        std::string problem;  // the first write that failed; empty when none did
    };
    // Writes what waits, closes the file and says how it went. Nothing when not recording.
    Summary Stop();
    bool Recording() const { return m_recording.load(std::memory_order_relaxed); }

    // On any thread, never waiting for the disk: one line of traffic (a note in UTF-8).
    void Add(TrafficDirection direction, std::string_view bytes);

private:
    struct Entry {
        int64_t ms;
        TrafficDirection direction;
        std::string bytes;
    };
    void Run();

    std::atomic<bool> m_recording{false};
    std::chrono::steady_clock::time_point m_start;
    std::chrono::system_clock::time_point m_started;  // for the header, which the writer writes
    RecordingWriter m_file;  // the writer thread's own while it runs

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_waiting;  // at most kMaxWaiting
    uint64_t m_lostWaiting = 0;    // lost since the writer last took the queue
    bool m_stop = false;

    // The writer thread's, read after it has ended.
    uint64_t m_written = 0;
    uint64_t m_lost = 0;
    std::thread m_thread;
};
