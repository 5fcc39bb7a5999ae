// Cuts a byte stream into lines at "\n". A line cut by the end of one read is completed by the
// next; Reset() drops an unfinished line that can no longer continue (a new burst, another port).
// A "\r" stays in the line; a NUL ends the line there; a line longer than 255 bytes is dropped.
// Fed with the time its bytes arrived, it tells in onLine when the line's first byte came.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

class LineAssembler {
public:
    static constexpr size_t kMaxLine = 255;

    using Clock = std::chrono::steady_clock;

    template <class OnLine>
    void Feed(const uint8_t* data, size_t n, OnLine&& onLine) {
        Feed(data, n, Clock::time_point{}, onLine);
    }
    // The bytes all arrived at `arrived` (or no earlier).
    template <class OnLine>
    void Feed(const uint8_t* data, size_t n, Clock::time_point arrived, OnLine&& onLine) {
        for (size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(data[i]);
            if (!m_started) {
                m_started = true;
                m_first = arrived;
            }
            if (c == '\n') {
                if (!m_overflow) onLine(UpToNul());
                Reset();
            } else if (!m_overflow) {
                if (m_len == kMaxLine) {
                    m_overflow = true;
                } else {
                    m_line[m_len++] = c;
                }
            }
        }
    }
    void Reset() {
        m_len = 0;
        m_overflow = false;
        m_started = false;
    }
    // In onLine: when the first byte of the line being handed on arrived.
    Clock::time_point LineArrival() const { return m_first; }

private:
    std::string_view UpToNul() const {
        const std::string_view s(m_line, m_len);
        return s.substr(0, s.find('\0'));
    }
    char m_line[kMaxLine] = {};
    size_t m_len = 0;
    bool m_overflow = false;
    bool m_started = false;  // a byte of the current line has come
    Clock::time_point m_first{};
};
