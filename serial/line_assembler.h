// Cuts a byte stream into lines at "\n". A line cut by the end of one read is completed by the
// next; Reset() drops an unfinished line that can no longer continue (a new burst, another port).
// A "\r" stays in the line; a NUL ends the line there; a line longer than 255 bytes is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class LineAssembler {
public:
    static constexpr size_t kMaxLine = 255;

    template <class OnLine>
    void Feed(const uint8_t* data, size_t n, OnLine&& onLine) {
        for (size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(data[i]);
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
    }

private:
    std::string_view UpToNul() const {
        const std::string_view s(m_line, m_len);
        return s.substr(0, s.find('\0'));
    }
    char m_line[kMaxLine] = {};
    size_t m_len = 0;
    bool m_overflow = false;
};
