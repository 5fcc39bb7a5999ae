// A receive host that records its form updates as text, in order, for tests of the loop.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "serial/receive_loop.h"

class RecordingHost : public ReceiveHost {
public:
    ~RecordingHost() override { StopReceiveThread(); }

    void SetItemText(int id, std::string_view text) override {
        Record(std::to_string(id) + "=" + std::string(text));
    }
    void SetRadioCheck(int id, int check) override { Record(std::to_string(id) + (check ? ":on" : ":off")); }
    void OnVoyageData() override { Record("vsd"); }

    std::vector<std::string> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    // Waits (bounded) until `count` events have been recorded.
    bool WaitForEvents(size_t count, std::chrono::milliseconds timeout) {
        return WaitFor([&] { return EventCount() >= count; }, timeout);
    }

private:
    size_t EventCount() {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }
    void Record(std::string event) {
        Wake([&] {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        });
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};
