#include "tools/traffic_recorder.h"

namespace {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void TrafficRecorder::StartClock(std::chrono::steady_clock::time_point epoch) {
    m_epochNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(epoch.time_since_epoch()).count());
}

void TrafficRecorder::Add(TrafficDirection direction, std::string_view bytes, bool answer) {
    TrafficLine line;
    line.ms = (NowNs() - m_epochNs.load()) / 1'000'000;
    line.direction = direction;
    line.truncated = bytes.size() > kMaxLineBytes;
    line.answer = answer;
    line.bytes.assign(bytes.substr(0, kMaxLineBytes));
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(line));
        if (m_waiting.size() > kCapacity) {
            m_waiting.pop_front();
            ++m_dropped;
        }
        wake = !m_wakeAsked;
        m_wakeAsked = true;
    }
    if (wake && m_wake) m_wake();
}

TrafficRecorder::Batch TrafficRecorder::Take() {
    Batch batch;
    std::lock_guard lock(m_mutex);  // a swap: the adding threads never wait on a copy
    batch.lines.swap(m_waiting);
    batch.dropped = m_dropped;
    m_dropped = 0;
    // Reset under the same lock as the swap, so the next line added asks for a new wake-up.
    m_wakeAsked = false;
    return batch;
}

std::vector<TrafficLine> TrafficRecorder::Peek() const {
    std::lock_guard lock(m_mutex);
    return std::vector<TrafficLine>(m_waiting.begin(), m_waiting.end());
}

void TrafficRecorder::Clear() {
    std::lock_guard lock(m_mutex);
    m_waiting.clear();
    m_dropped = 0;
}

size_t TrafficRecorder::Waiting() const {
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}
