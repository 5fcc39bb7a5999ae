// A receive host that records the replies it is told of, in order, for tests of the loop.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "link/receive_loop.h"

// The name a test uses for each reply kind: "mid", "vsd", ...
inline std::string EventName(ReplyKind kind) {
    std::string name(ReplyName(kind));
    for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
    return name;
}

class RecordingHost : public ReceiveHost {
public:
    ~RecordingHost() override { Shutdown(); }

    void OnReply(ReplyKind kind, const DeviceConfig& device) override {
        Wake([&] {
            std::lock_guard lock(m_mutex);
            m_events.push_back(EventName(kind));
            m_replies.push_back({kind, device});
        });
    }
    void OnLineReceived(std::string_view line) override {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
    }

    std::vector<std::string> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Each reply with the record as the parser left it.
    std::vector<std::pair<ReplyKind, DeviceConfig>> Replies() {
        std::lock_guard lock(m_mutex);
        return m_replies;
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
        m_replies.clear();
        m_lines.clear();
    }
    // Waits (bounded) until `count` replies have been recorded.
    bool WaitForEvents(size_t count, std::chrono::milliseconds timeout) {
        return WaitFor([&] { return EventCount() >= count; }, timeout);
    }
    using ReceiveHost::WaitFor;

private:
    size_t EventCount() {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::pair<ReplyKind, DeviceConfig>> m_replies;
    std::vector<std::string> m_lines;
};
