// A serial port under test on the terminal end of a fresh pseudo-terminal; the test plays the
// unit on the controller end.
#pragma once

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <thread>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "link/serial_port.h"
#include "link/timed_io.h"
#include "sim/pty_pair.h"

// Lets a test see the settings that Setup took.
class ExposedPort : public CxSerialPort {
public:
    using CxSerialPort::CxSerialPort;
    int32_t BaudRate() const { return m_nBaudRate; }
    int Descriptor() const { return m_hCom.load(); }
};

class PtyPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_pty.Open()) << "no pseudo-terminal on this machine"; }

    std::unique_ptr<ExposedPort> OpenPort() {
        auto port = std::make_unique<ExposedPort>(m_pty.TerminalPath());
        EXPECT_TRUE(port->Open());
        return port;
    }
    std::unique_ptr<ExposedPort> OpenAndSetUp() {
        auto port = OpenPort();
        EXPECT_EQ(port->Setup(nullptr), 1);
        return port;
    }

    // The unit's side of the line.
    void UnitSends(std::string_view bytes) {
        const TimedIoResult r = WriteWithin(m_pty.Controller(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size(), 5000);
        ASSERT_EQ(r.bytes, bytes.size());
    }
    std::string UnitReceives(size_t count, int32_t withinMs = 5000) {
        std::string got(count, '\0');
        const TimedIoResult r = ReadWithin(m_pty.Controller(), reinterpret_cast<uint8_t*>(got.data()), count, withinMs);
        got.resize(r.bytes);
        return got;
    }

    // Waits (bounded) until the terminal's input queue holds exactly `count` bytes: the unit's
    // bytes have arrived (count > 0), or a reader has taken in what had arrived (count 0).
    static bool QueuedInputIs(const ExposedPort& port, int count, std::chrono::milliseconds within) {
        const auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            int queued = -1;
            if (::ioctl(port.Descriptor(), TIOCINQ, &queued) == 0 && queued == count) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::yield();
        }
    }

    PtyPair m_pty;
};

using Clock = std::chrono::steady_clock;

inline std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}
