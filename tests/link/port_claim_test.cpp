// The port's claim on its device: the UUCP lock it holds while open, the locks of others, and a
// holder that only /proc shows.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <thread>

#include "pty_port_fixture.h"
#include "support/holding_process.h"
#include "support/read_all.h"

namespace {

using namespace std::chrono_literals;

// "      4242\n": ten wide and a line feed.
std::string HdbText(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

class PortClaimTest : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        ASSERT_EQ(::access("/var/lock", W_OK), 0) << "the lock folder must be writable for this test";
        std::string name = m_pty.TerminalPath().substr(std::string("/dev/").size());
        std::replace(name.begin(), name.end(), '/', '_');
        m_lock = "/var/lock/LCK.." + name;
    }
    void TearDown() override { std::remove(m_lock.c_str()); }

    bool LockExists() const { return ::access(m_lock.c_str(), F_OK) == 0; }

    std::string m_lock;
};

TEST_F(PortClaimTest, AnOpenPortHoldsTheLockAndEveryWayOfLettingGoRemovesIt) {
    auto viaClose = OpenPort();
    EXPECT_EQ(ReadAll(m_lock), HdbText(::getpid()));
    viaClose->Close();
    EXPECT_FALSE(LockExists()) << "Close";

    auto viaDelete = OpenPort();
    EXPECT_TRUE(LockExists());
    viaDelete.reset();
    EXPECT_FALSE(LockExists()) << "the destructor";

    auto reopened = OpenPort();
    EXPECT_TRUE(reopened->Open()) << "opening again keeps one descriptor and one lock";
    EXPECT_EQ(ReadAll(m_lock), HdbText(::getpid()));
    reopened.reset();
    EXPECT_FALSE(LockExists());
}

TEST_F(PortClaimTest, ALockNamingALiveProcessOrNoneTurnsTheOpenerAwayAStaleOneDoesNot) {
    const pid_t dead = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    struct Case {
        const char* label;
        std::string content;
        bool opens;
        std::string reason;  // part of BusyReason() when it does not open
    };
    const Case cases[] = {
        {"a live process (init)", HdbText(1), false, "locked by "},
        {"an ended process", HdbText(dead), true, ""},
        {"no process at all", "garbage\n", false, "names no process"},
        {"an empty file", "", false, "names no process"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::ofstream(m_lock) << c.content;
        CxSerialPort port(m_pty.TerminalPath());
        testing::internal::CaptureStdout();
        EXPECT_EQ(port.Open(), c.opens);
        testing::internal::GetCapturedStdout();
        if (c.opens) {
            EXPECT_EQ(ReadAll(m_lock), HdbText(::getpid())) << "the stale lock is replaced by ours";
            port.Close();
            EXPECT_FALSE(LockExists());
        } else {
            EXPECT_EQ(port.LastOpenError(), EBUSY);
            EXPECT_NE(port.BusyReason().find(c.reason), std::string::npos) << port.BusyReason();
            EXPECT_NE(port.BusyReason().find(m_lock), std::string::npos) << port.BusyReason();
            EXPECT_EQ(ReadAll(m_lock), c.content) << "another program's lock is left alone";
        }
    }
}

// A process that holds the terminal end and not its controller end is another user of the port;
// this test process holds both, as the unit does, and opens it freely.
TEST_F(PortClaimTest, AnotherProcessWithTheTerminalOpenMakesItBusy) {
    SleepingHolder holder(m_pty.TerminalPath());
    const bool running = holder.Ready();
    const pid_t pid = holder.Pid();

    CxSerialPort port(m_pty.TerminalPath());
    testing::internal::CaptureStdout();
    const bool opened = running && port.Open();
    testing::internal::GetCapturedStdout();
    holder.Stop();
    ASSERT_TRUE(running);
    EXPECT_FALSE(opened);
    EXPECT_EQ(port.LastOpenError(), EBUSY);
    EXPECT_NE(port.BusyReason().find("open in sleep (pid " + std::to_string(pid) + ")"), std::string::npos)
        << port.BusyReason();
    EXPECT_FALSE(LockExists()) << "a busy port takes no lock";

    auto free = OpenPort();  // once it has gone, the port is free
}

}  // namespace
