// The receive thread over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "recording_host.h"
#include "sim/pty_pair.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ReceiveLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Open());
        m_path = m_pty.TerminalPath();
        ASSERT_TRUE(m_host.StartReceiveThread());
    }
    void TearDown() override { m_host.Shutdown(); }
    void Connect() {
        auto* port = new CxSerialPort(m_path);
        ASSERT_TRUE(port->Open());
        port->Setup(nullptr);
        m_host.AttachPort(port);
        m_port = port;
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(write(m_pty.Controller(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    bool WaitUntil(auto pred, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (!pred()) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    PtyPair m_pty;  // the test plays the unit on the controller end
    CxSerialPort* m_port = nullptr;  // owned by the host once attached
    std::string m_path;
    RecordingHost m_host;
};

TEST_F(ReceiveLoopTest, ALineSplitAcrossReadsIsStillDispatched) {
    Connect();
    m_host.EnableReceiving();
    Send("$PAMC,R,NET,7,*00\r\n$AIVSD,30,,6");
    std::this_thread::sleep_for(250ms);  // well past one 100 ms read window
    Send("3,,,0,0,0,*5D\r\n");
    ASSERT_TRUE(m_host.WaitForEvents(2, 5s));
    EXPECT_EQ(m_host.Events(), (std::vector<std::string>{"net", "vsd"}));
    EXPECT_EQ(m_host.DeviceSnapshot().persons, 63);
}

TEST_F(ReceiveLoopTest, ElevenEmptyReadsInARowStopReceiving) {
    Connect();
    const auto start = Clock::now();
    m_host.EnableReceiving();
    ASSERT_TRUE(WaitUntil([&] { return !m_host.IsListening(); }, 10s));
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(m_host.IdleReads(), 11) << "the eleventh empty read stops, not the tenth";
    EXPECT_GE(elapsed, 1000ms) << "each empty read waits its 100 ms window";

    // Enabling again restarts the count: a unit that answers after a few windows is still heard.
    m_host.EnableReceiving();
    std::this_thread::sleep_for(350ms);
    Send("$PAMC,R,SRT,970012345,*36\r\n");
    ASSERT_TRUE(m_host.WaitForEvents(1, 5s));
    EXPECT_EQ(m_host.Events(), std::vector<std::string>{"srt"});
    EXPECT_EQ(m_host.Replies().back().second.sartNumber, 970012345u);
}

TEST_F(ReceiveLoopTest, ListeningWithoutAPortNeverReads) {
    m_host.EnableReceiving();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(m_host.IsListening());
    EXPECT_EQ(m_host.IdleReads(), 0);
}

// A host that watches the air keeps the loop listening after its silences, but a step that holds
// receiving off (a Write settling) keeps it off until the hold ends; only its own read-back
// turns it on meanwhile.
TEST_F(ReceiveLoopTest, KeepListeningRestartsAfterASilenceButNeverDuringAHold) {
    EXPECT_FALSE(m_host.KeepListening()) << "no port to listen on";
    Connect();
    EXPECT_TRUE(m_host.KeepListening()) << "a port on which no burst was ever enabled";
    EXPECT_TRUE(m_host.IsListening());
    EXPECT_FALSE(m_host.KeepListening()) << "already listening";
    {
        const ReceiveHost::ListenHold hold = m_host.HoldListening();
        EXPECT_FALSE(m_host.IsListening());
        EXPECT_FALSE(m_host.KeepListening());
        EXPECT_FALSE(m_host.IsListening());
        m_host.EnableReceiving();  // the step's own read-back
        EXPECT_TRUE(m_host.IsListening());
        ASSERT_TRUE(WaitUntil([&] { return !m_host.IsListening(); }, 10s)) << "the silence stops it";
        EXPECT_FALSE(m_host.KeepListening()) << "not while the step holds receiving off";
        EXPECT_FALSE(m_host.IsListening());
    }
    EXPECT_TRUE(m_host.KeepListening()) << "the hold has ended";
    EXPECT_TRUE(m_host.IsListening());
    Send("$PAMC,R,SRT,970012345,*36\r\n");
    ASSERT_TRUE(m_host.WaitForEvents(1, 5s));
    EXPECT_EQ(m_host.Events(), std::vector<std::string>{"srt"});
}

// A unit that reset mid-sentence leaves half a line; the next burst's first reply must not be
// glued to it, or a refused value would go unnoticed in a Write's read-back.
TEST_F(ReceiveLoopTest, ANewBurstDropsTheHalfLineLeftBefore) {
    Connect();
    m_host.EnableReceiving();
    Send("$PAMC,R,NET,7,*00\r\n!AIVDM,1,1,,A,13u?etPv2;0n");
    ASSERT_TRUE(m_host.WaitForEvents(1, 5s));  // the half line came in the same read

    m_host.EnableReceiving();
    Send("$PAMC,R,DBG,030,1,,,,,,*00\r\n");
    ASSERT_TRUE(m_host.WaitForEvents(2, 5s)) << "the reply was lost to the stale half line";
    EXPECT_EQ(m_host.Events(), (std::vector<std::string>{"net", "dbg"}));
    EXPECT_EQ(m_host.DeviceSnapshot().txSwitch, 1);
}

// What waited in the port while receiving was off (a Write's settling time) belongs to before the
// burst: a late VSD of an earlier cycle must not end this one with the unit's old values, and a
// half line there must not swallow the first reply. Both are still heard, for traces.
TEST_F(ReceiveLoopTest, LinesQueuedBeforeTheBurstAreHeardButNotTakenAsItsReplies) {
    Connect();
    const std::string stale = "$AIVSD,30,,63,,,0,0,0,*5D\r\n!AIVDM,1,1,,A,13u?etPv2;0n";
    Send(stale);
    ASSERT_TRUE(WaitUntil([&] { return m_port->PendingInput() == stale.size(); }, 5s));

    m_host.EnableReceiving();
    Send("$PAMC,R,DBG,030,1,,,,,,*00\r\n");
    ASSERT_TRUE(m_host.WaitForEvents(1, 5s)) << "the reply was lost to the stale half line";
    EXPECT_EQ(m_host.Events(), std::vector<std::string>{"dbg"});
    EXPECT_EQ(m_host.Lines(), (std::vector<std::string>{"$AIVSD,30,,63,,,0,0,0,*5D\r", "$PAMC,R,DBG,030,1,,,,,,*00\r"}));
}

TEST_F(ReceiveLoopTest, ReleaseWaitsForTheReadInProgressAndNeverFreesAPortInUse) {
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        Connect();
        m_host.EnableReceiving();
        ASSERT_TRUE(WaitUntil([&] { return m_host.IsReadBusy(); }, 5s));
        const auto start = Clock::now();
        m_host.ReleasePort();  // ASan reports a read on a freed port, should the hand-over fail
        EXPECT_FALSE(m_host.HasPort());
        EXPECT_FALSE(m_host.IsReadBusy());
        EXPECT_FALSE(m_host.IsListening());
        EXPECT_LT(Clock::now() - start, 3s) << "at most one read window, with room for a loaded machine";
    }
}

TEST_F(ReceiveLoopTest, StopEndsTheThreadWhileItWaitsForData) {
    Connect();
    m_host.EnableReceiving();
    ASSERT_TRUE(WaitUntil([&] { return m_host.IsReadBusy(); }, 5s));
    m_host.Shutdown();
    EXPECT_TRUE(m_host.IsStopping());
    EXPECT_FALSE(m_host.IsReceiveThreadRunning());
    EXPECT_FALSE(m_host.HasPort()) << "shutting down also gives the port back";
    EXPECT_FALSE(m_host.IsReadBusy());
}

}  // namespace
