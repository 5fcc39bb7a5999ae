// Collects the lines sent and received for the Traffic panel. The receive thread and the sending
// thread add lines; the user-interface thread takes them in batches. Adding never waits for the
// user-interface thread: it holds a short lock to append, and asks for one wake-up per batch.
// What is waiting is bounded, so a unit that streams while nobody takes lines (the panel paused)
// cannot grow memory: the oldest lines go first.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "text/traffic_direction.h"

struct TrafficLine {
    int64_t ms = 0;  // since Connect
    TrafficDirection direction = TrafficDirection::kReceived;
    bool truncated = false;  // longer than kMaxLineBytes; the rest was not kept
    bool answer = false;     // received in answer to a sentence of the console's
    std::string bytes;       // as on the line, without the "\n"; a note in UTF-8
};

class TrafficRecorder {
public:
    static constexpr size_t kCapacity = 10'000;
    static constexpr size_t kMaxLineBytes = 1024;

    // `wake` is called (on the adding thread, without the lock) when lines start to wait after
    // the last Take; it must not block.
    explicit TrafficRecorder(std::function<void()> wake = {}) : m_wake(std::move(wake)) {}

    // Time stamps count from here: the moment of Connect.
    void StartClock(std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now());

    void Add(TrafficDirection direction, std::string_view bytes, bool answer = false);

    // Every line waiting, oldest first, and how many were dropped since the last Take.
    struct Batch {
        std::deque<TrafficLine> lines;
        size_t dropped = 0;
    };
    Batch Take();
    // A copy of what waits, leaving it in place.
    std::vector<TrafficLine> Peek() const;
    void Clear();
    size_t Waiting() const;

private:
    std::function<void()> m_wake;
    std::atomic<int64_t> m_epochNs{0};
    mutable std::mutex m_mutex;
    std::deque<TrafficLine> m_waiting;  // at most kCapacity
    size_t m_dropped = 0;
    bool m_wakeAsked = false;
};
