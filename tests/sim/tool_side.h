// The tool's end of a conversation with the simulated unit: our own serial port, the query burst,
// and the reply lines as they come.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/framing.h"
#include "protocol/sentences.h"
#include "link/serial_port.h"
#include "sim/sim_unit.h"

// Record texts compare whole, so nothing of the old text may stay behind the new one.
template <size_t N>
void SetText(char (&dst)[N], std::string_view text) {
    std::memset(dst, 0, N);
    std::memcpy(dst, text.data(), std::min(text.size(), N - 1));
}

inline SimOptions Instant() {
    SimOptions options;
    options.instant = true;
    return options;
}

class ToolSide {
public:
    explicit ToolSide(const std::string& path) : m_port(path) {
        m_open = m_port.Open() && m_port.Setup(nullptr) == 1;
    }
    bool IsOpen() const { return m_open; }
    CxSerialPort& Port() { return m_port; }

    bool Send(std::string_view text) {
        return m_port.Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), -1) == 1;
    }
    void SendBurst() {
        for (std::string_view q : kQueryBurst) ASSERT_TRUE(Send(q));
    }
    // Complete lines ("\r" kept, "\n" dropped) read in 100 ms windows until `count` have come or
    // `budget` has passed.
    std::vector<std::string> Lines(size_t count, std::chrono::milliseconds budget = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + budget;
        while (m_lines.size() < count && std::chrono::steady_clock::now() < end) {
            uint8_t buf[2048];
            const int32_t n = m_port.Read(buf, sizeof buf, 100);
            m_raw.append(reinterpret_cast<char*>(buf), static_cast<size_t>(std::max(n, 0)));
            for (size_t nl; (nl = m_raw.find('\n')) != std::string::npos; m_raw.erase(0, nl + 1)) {
                m_lines.push_back(m_raw.substr(0, nl));
            }
        }
        return m_lines;
    }

private:
    CxSerialPort m_port;
    bool m_open = false;
    std::string m_raw;
    std::vector<std::string> m_lines;
};

// A reply line as the unit must send it: "$", a body, "*", the body's checksum in two upper-case
// hex digits, then the "\r" that stood before the "\n".
inline ::testing::AssertionResult FramedWithCrLf(const std::string& line) {
    const size_t star = line.rfind('*');
    if (line.empty() || line[0] != '$' || star == std::string::npos || star + 4 != line.size() || line.back() != '\r') {
        return ::testing::AssertionFailure() << "not framed: " << line;
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", NmeaChecksum(std::string_view(line).substr(0, star)));
    if (line.compare(star + 1, 2, digits) != 0) return ::testing::AssertionFailure() << "checksum: " << line;
    return ::testing::AssertionSuccess();
}
