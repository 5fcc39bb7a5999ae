// A port over the network, against a server of the test's own on loopback that plays each kind of
// serial device server, the well-behaved and the broken.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <stop_token>
#include <string>

#include "link/open_failure.h"
#include "link/port_address.h"
#include "link/port_identity.h"
#include "link/serial_port.h"
#include "protocol/cycle_timing.h"
#include "support/port_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Mode = PortServer::Mode;

// Reads until `want` bytes are in, or a generous limit.
std::string ReadSome(CxSerialPort& port, size_t want) {
    std::string got;
    const auto end = Clock::now() + 20s;
    uint8_t buf[2048];
    while (got.size() < want && Clock::now() < end) {
        const int32_t n = port.Read(buf, sizeof buf, 100);
        got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    }
    return got;
}

// Every byte value both ways, IAC above all, and over Telnet the line's settings asked and the
// server's buffers purged where a local port is flushed.
TEST(NetworkPort, BothSchemesCarryEveryByteBothWays) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (const Mode mode : {Mode::kRaw, Mode::kRfc2217}) {
        PortServer server(mode);
        SCOPED_TRACE(server.Url());
        CxSerialPort port(server.Url());
        ASSERT_TRUE(port.Open()) << port.OpenProblem();
        EXPECT_TRUE(port.IsNetwork());
        EXPECT_EQ(port.Setup(nullptr), 1);
        EXPECT_EQ(port.Send(reinterpret_cast<const uint8_t*>(all.data()), static_cast<uint32_t>(all.size()),
                            Clock::now() + 10s, -1),
                  SendOutcome::kSent);
        EXPECT_TRUE(server.WaitForReceived(all));
        EXPECT_EQ(port.Drain(Clock::now() + 10s, -1), SendOutcome::kSent);
        server.Send(all);
        EXPECT_EQ(ReadSome(port, all.size()), all);
        if (mode == Mode::kRfc2217) {
            // RTS, baud rate, data bits, parity, stop bits, flow control; then Setup's purge
            EXPECT_EQ(server.Requests(), std::string("\x05\x01\x02\x03\x04\x05\x0c", 7));
        }
    }
}

// Each way a network port fails to open: a clear failure naming it, never a port that seems open,
// and never past the open's time-out.
TEST(NetworkPort, RefusedSilentAndRefusingServersAreClearFailures) {
    const auto budget = cycle_timing::kNetworkOpenTimeout;
    const struct {
        const char* name;
        Mode mode;
        bool listening;
        const char* words;
    } cases[] = {
        {"nothing listens", Mode::kRaw, false, "refused the connection"},
        {"a silent server", Mode::kSilent, true, "did not answer the request for baud rate within 5000 ms"},
        {"no COM port option", Mode::kRefusesComPort, true, "does not take COM port settings"},
        {"another baud rate", Mode::kOtherBaudRate, true, "refused the baud rate: it set 9600, not 38400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortServer server(c.mode);
        const std::string url = c.listening ? server.Url() : "rfc2217://127.0.0.1:" + std::to_string(FreeLoopbackPort());
        CxSerialPort port(url);
        const auto start = Clock::now();
        EXPECT_FALSE(port.Open());
        const auto took = Clock::now() - start;
        EXPECT_NE(port.OpenProblem().find(c.words), std::string::npos) << port.OpenProblem();
        EXPECT_EQ(DescribeOpenFailure(port.LastOpenError(), port.BusyReason(), port.OpenProblem()).reason, port.OpenProblem());
        EXPECT_LT(took, budget + 5s) << "within the open's time-out";
        uint8_t buf[8];
        EXPECT_EQ(port.Read(buf, sizeof buf, 10), 0) << "nothing was opened";
    }
}

// A stop while a server keeps the negotiation waiting ends the open at once, not at its time-out.
TEST(NetworkPort, ACancelEndsAnOpenUnderWay) {
    PortServer server(Mode::kSilent);
    CxSerialPort port(server.Url());
    const auto start = Clock::now();
    auto opened = std::async(std::launch::async, [&] { return port.Open(); });
    while (server.Accepted() == 0 && Clock::now() - start < 20s) std::this_thread::sleep_for(5ms);
    port.CancelReads();
    EXPECT_FALSE(opened.get());
    EXPECT_LT(Clock::now() - start, cycle_timing::kNetworkOpenTimeout) << "ended by the cancel";
    EXPECT_NE(port.OpenProblem().find("stopped"), std::string::npos) << port.OpenProblem();
}

// The same through a stop token, as the commands and Find open their ports: a stop requested
// while the server keeps the negotiation waiting, and one requested before the open.
TEST(NetworkPort, AStopEndsAnOpenUnlessStopped) {
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "stopped before" : "stopped during");
        PortServer server(Mode::kSilent);
        CxSerialPort port(server.Url());
        std::stop_source stop;
        if (before) stop.request_stop();
        const auto start = Clock::now();
        auto opened = std::async(std::launch::async, [&] { return port.OpenUnlessStopped(stop.get_token()); });
        if (!before) {
            while (server.Accepted() == 0 && Clock::now() - start < 20s) std::this_thread::sleep_for(5ms);
            stop.request_stop();
        }
        EXPECT_FALSE(opened.get());
        EXPECT_LT(Clock::now() - start, cycle_timing::kNetworkOpenTimeout) << "ended by the stop";
    }
}

// A server that goes away mid-session: the next read and send fail at once, as on a vanished
// device, and nothing is taken for sent.
TEST(NetworkPort, ADroppedConnectionFailsLikeAVanishedDevice) {
    for (const Mode mode : {Mode::kRaw, Mode::kRfc2217}) {
        PortServer server(mode);
        SCOPED_TRACE(server.Url());
        CxSerialPort port(server.Url());
        ASSERT_TRUE(port.Open()) << port.OpenProblem();
        port.Setup(nullptr);
        server.Drop();
        uint8_t buf[64];
        const auto start = Clock::now();
        EXPECT_EQ(port.Read(buf, sizeof buf, 5000), 0);
        EXPECT_LT(Clock::now() - start, 4s) << "a closed connection ends the read";
        const std::string sentence = "$ECAIQ,VSD*00\r\n";
        SendOutcome sent = SendOutcome::kSent;
        // The first send after a reset may still be taken by the kernel; the next one is not.
        for (int i = 0; i < 3 && sent == SendOutcome::kSent; ++i) {
            sent = port.Send(reinterpret_cast<const uint8_t*>(sentence.data()), static_cast<uint32_t>(sentence.size()),
                             Clock::now() + 2s, -1);
        }
        EXPECT_EQ(sent, SendOutcome::kFailed);
    }
}

// One unit however it is named: a host and its address, either scheme on one accepter, a device
// and a spelling of its path; and two accepters the environment says lead to one device.
TEST(PortIdentity, NamesOfOneUnitMeet) {
    unsetenv("VELMOR_SAME_UNIT");
    std::vector<PortAddress> ports;
    for (const char* name : {"rfc2217://localhost:7", "socket://127.0.0.1:7", "socket://127.0.0.1:8", "/dev/null",
                             "/dev/../dev/null", "rfc2217://127.0.0.1:9"}) {
        ports.push_back(*ParsePortAddress(name).address);
    }
    EXPECT_EQ(SameUnits(ports), (std::vector<size_t>{0, 0, 2, 3, 3, 5}));
    setenv("VELMOR_SAME_UNIT", "socket://127.0.0.1:8=rfc2217://LOCALHOST:9; socket://x.invalid:1", 1);
    EXPECT_EQ(SameUnits(ports), (std::vector<size_t>{0, 0, 2, 3, 3, 2}));
    unsetenv("VELMOR_SAME_UNIT");
}

}  // namespace
