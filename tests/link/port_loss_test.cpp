// A port that goes away: what counts as definite evidence, on real pseudo-terminals and a loopback
// TCP server, and how the receive loop reports it once, from either thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "link/port_loss.h"
#include "link/receive_loop.h"
#include "link/serial_port.h"
#include "pty_port_fixture.h"
#include "support/port_server.h"

namespace {

using namespace std::chrono_literals;

TimedIoResult Failed(int error, bool hungUp = false) {
    TimedIoResult r;
    r.failed = true;
    r.error = error;
    r.hungUp = hungUp;
    return r;
}

struct JudgeCase {
    const char* label;
    TimedIoResult result;
    bool network;
    PortLoss whileAlive;  // the terminal's other end still open
    PortLoss afterClose;  // its other end closed (network: the same descriptor state is irrelevant)
};

TimedIoResult TimedOut() {
    TimedIoResult r;
    r.timedOut = true;
    return r;
}
TimedIoResult Cancelled() {
    TimedIoResult r;
    r.cancelled = true;
    r.failed = true;
    return r;
}

// A single EAGAIN, EINTR, time-out or cancel never counts; EIO and a hang-up on a terminal count
// only once the terminal confirms it; ENODEV always; a network peer's end of file, reset or EPIPE.
TEST_F(PtyPortTest, OnlyDefiniteEvidenceCountsAsAPortGone) {
    const JudgeCase cases[] = {
        {"time-out", TimedOut(), false, PortLoss::kNone, PortLoss::kNone},
        {"EAGAIN", Failed(EAGAIN), false, PortLoss::kNone, PortLoss::kNone},
        {"EINTR", Failed(EINTR), false, PortLoss::kNone, PortLoss::kNone},
        {"cancelled", Cancelled(), false, PortLoss::kNone, PortLoss::kNone},
        {"EIO", Failed(EIO), false, PortLoss::kNone, PortLoss::kDeviceGone},
        {"end of file", Failed(0, true), false, PortLoss::kNone, PortLoss::kDeviceGone},
        {"ENODEV", Failed(ENODEV), false, PortLoss::kDeviceGone, PortLoss::kDeviceGone},
        {"net end of file", Failed(0, true), true, PortLoss::kServerClosed, PortLoss::kServerClosed},
        {"net ECONNRESET", Failed(ECONNRESET, true), true, PortLoss::kServerReset, PortLoss::kServerReset},
        {"net EPIPE", Failed(EPIPE), true, PortLoss::kServerClosed, PortLoss::kServerClosed},
        {"net ETIMEDOUT", Failed(ETIMEDOUT), true, PortLoss::kNone, PortLoss::kNone},
        {"net EAGAIN", Failed(EAGAIN), true, PortLoss::kNone, PortLoss::kNone},
    };
    auto port = OpenAndSetUp();
    const int fd = port->Descriptor();
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(JudgeFailure(c.result, c.network, fd, m_pty.TerminalPath()), c.whileAlive);
    }
    m_pty.Close();  // the unit's end closes: the terminal is hung up
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " after the other end closed");
        EXPECT_EQ(JudgeFailure(c.result, c.network, fd, m_pty.TerminalPath()), c.afterClose);
    }
}

TEST(PortLossWords, NameWhatHappenedAndWhen) {
    EXPECT_EQ(PortLossWords(PortLoss::kServerClosed, 1500ms), "the server closed the connection after 1.5 s");
    EXPECT_EQ(PortLossWords(PortLoss::kServerReset, 62ms), "the server reset the connection after 0.1 s");
    EXPECT_EQ(PortLossWords(PortLoss::kDeviceGone, 400ms), "the device went away after 0.4 s (removed, or its other end closed)");
    EXPECT_EQ(PortLossWords(PortLoss::kNone, 400ms), "");
}

// The unit's end of the pseudo-terminal closes: Read and Write say 0 as ever and close nothing,
// and the port keeps the evidence, with its time, until it is opened again.
TEST_F(PtyPortTest, AClosedOtherEndIsKeptAsTheEvidenceOfALostPort) {
    auto port = OpenAndSetUp();
    uint8_t buf[64];
    EXPECT_EQ(port->Read(buf, sizeof buf, 100), 0);
    EXPECT_FALSE(port->Gone()) << "a quiet read window is no evidence";

    m_pty.Close();
    EXPECT_EQ(port->Read(buf, sizeof buf, 100), 0);
    EXPECT_TRUE(port->Gone());
    EXPECT_GE(port->Descriptor(), 0) << "the port closes nothing itself";
    EXPECT_EQ(port->Loss(), PortLoss::kDeviceGone);
    EXPECT_NE(port->LossWords().find("the device went away after "), std::string::npos) << port->LossWords();
    const std::chrono::milliseconds after = port->GoneAfter();
    EXPECT_EQ(port->Write(buf, 4, -1), 0);
    EXPECT_EQ(port->GoneAfter(), after) << "the first evidence is kept";
}

TEST_F(PtyPortTest, SendAndDrainReportALostTerminalToo) {
    auto port = OpenAndSetUp();
    m_pty.Close();
    const uint8_t line[] = "$PAIQ,VSD*3A\r\n";
    EXPECT_EQ(port->Send(line, sizeof line - 1, Clock::now() + 2s, -1), SendOutcome::kFailed);
    EXPECT_TRUE(port->Gone());
}

// A network port's server that closes the connection part way, as ser2net's kickolduser does:
// a read sees end of file, a send after it fails, both say so; a silent server is no loss.
TEST(NetworkPortLoss, AServerThatClosesTheConnectionIsAPortGone) {
    for (const PortServer::Mode mode : {PortServer::Mode::kRaw, PortServer::Mode::kRfc2217}) {
        PortServer server(mode);
        SCOPED_TRACE(server.Url());
        CxSerialPort port(server.Url());
        ASSERT_TRUE(port.Open()) << port.OpenProblem();
        port.Setup(nullptr);
        uint8_t buf[64];
        EXPECT_EQ(port.Read(buf, sizeof buf, 100), 0);
        EXPECT_FALSE(port.Gone()) << "a quiet window is no evidence";
        server.Drop();
        const auto end = Clock::now() + 10s;
        while (!port.Gone() && Clock::now() < end) EXPECT_EQ(port.Read(buf, sizeof buf, 100), 0);
        ASSERT_TRUE(port.Gone());
        EXPECT_EQ(port.Loss(), PortLoss::kServerClosed);
        EXPECT_NE(port.LossWords().find("the server closed the connection after "), std::string::npos);

        ASSERT_TRUE(port.Open()) << "a new connection starts clean";
        EXPECT_FALSE(port.Gone());
        server.Drop();
        const uint8_t line[] = "$PAIQ,VSD*3A\r\n";
        // The first send after the close may still be taken; the peer's reset fails a later one.
        SendOutcome sent = SendOutcome::kSent;
        for (int i = 0; i < 50 && sent == SendOutcome::kSent; ++i) {
            sent = port.Send(line, sizeof line - 1, Clock::now() + 2s, -1);
            if (sent == SendOutcome::kSent) std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(sent, SendOutcome::kFailed);
        EXPECT_TRUE(port.Gone());
    }
}

// A host that counts its loss reports and where they came from.
class LossHost : public ReceiveHost {
public:
    ~LossHost() override { Shutdown(); }
    void OnReply(ReplyKind, const DeviceConfig&) override {}
    void OnPortLost() override {
        Wake([this] {
            ++m_reports;
            m_onReceiveThread = std::this_thread::get_id() != m_owner;
        });
    }
    int Reports() {
        int n = 0;
        Wake([&] { n = m_reports; });
        return n;
    }
    bool WaitForReports(int count) {
        return WaitFor([&] { return m_reports >= count; }, 10s);
    }
    std::thread::id m_owner = std::this_thread::get_id();
    int m_reports = 0;
    bool m_onReceiveThread = false;
};

// From the receive thread while listening, and from the sending thread while receiving is held
// off: each port is reported once, receiving stops, and a fresh port is reported afresh.
TEST_F(PtyPortTest, TheReceiveLoopReportsALostPortOnceFromEitherThread) {
    LossHost host;
    ASSERT_TRUE(host.StartReceiveThread());
    host.AttachPort(OpenAndSetUp().release());
    host.EnableReceiving();
    m_pty.Close();
    ASSERT_TRUE(host.WaitForReports(1));
    EXPECT_TRUE(host.m_onReceiveThread);
    EXPECT_TRUE(host.PortLost());
    EXPECT_FALSE(host.IsListening());
    // The owner's send on the same port finds it gone: no second report.
    EXPECT_EQ(host.SendSentence("$PAIQ,VSD*3A\r\n", Clock::now() + 2s), SendOutcome::kFailed);
    EXPECT_EQ(host.Reports(), 1);
    host.ReleasePort();

    PtyPair second;
    ASSERT_TRUE(second.Open());
    auto port = std::make_unique<CxSerialPort>(second.TerminalPath());
    ASSERT_TRUE(port->Open());
    port->Setup(nullptr);
    host.AttachPort(port.release());
    EXPECT_FALSE(host.PortLost());
    const ReceiveHost::ListenHold held = host.HoldListening();
    second.Close();
    EXPECT_EQ(host.SendSentence("$PAIQ,VSD*3A\r\n", Clock::now() + 2s), SendOutcome::kFailed);
    EXPECT_EQ(host.Reports(), 2);
    EXPECT_FALSE(host.m_onReceiveThread) << "the send path reports on its own thread";
}

}  // namespace
