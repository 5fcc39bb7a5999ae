// A port that another program holds is left alone by every command: find says `busy`, read, write
// and provision fail as for a port that does not open, each names the holder, and the unit hears
// nothing. Held three ways: open in another process without any lock, named by a live UUCP lock,
// and held exclusively (TIOCEXCL) through another descriptor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>


#include "support/output_lines.h"
#include "support/holding_process.h"
#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// The lock file that serial programs agree on for a /dev path: /var/lock/LCK..pts_3.
std::string LockFileOf(const std::string& device) {
    std::string name = device.substr(std::string("/dev/").size());
    std::replace(name.begin(), name.end(), '/', '_');
    return "/var/lock/LCK.." + name;
}

void WriteLock(const std::string& path, pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    std::ofstream(path) << text;
}

// A pid that no process has: a child that has ended and been reaped.
pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// This process's own descriptor on the terminal end with the exclusive flag set: root's open gets
// through it, anyone else's is refused by the system.
class ExclusiveHolder {
public:
    explicit ExclusiveHolder(const std::string& device)
        : m_fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~ExclusiveHolder() {
        if (m_fd >= 0) {
            ::ioctl(m_fd, TIOCNXCL);  // the unit keeps the terminal open: the flag would outlive us
            ::close(m_fd);
        }
    }
    bool Set() const { return m_fd >= 0 && ::ioctl(m_fd, TIOCEXCL) == 0; }

private:
    int m_fd;
};

class CliBusyTest : public CliUnitTest {
protected:
    std::string Plan() { return WriteFile("plan.csv", "port,callSign\n" + Port() + ",BX9\n"); }
};

enum class Holder { kOpenElsewhere, kLiveLock, kExclusive };

TEST_F(CliBusyTest, EveryCommandLeavesAHeldPortAloneAndNamesTheHolder) {
    struct Case {
        const char* label;
        Holder holder;
    };
    const Case cases[] = {
        {"open in another process, no lock", Holder::kOpenElsewhere},
        {"a live UUCP lock names it", Holder::kLiveLock},
        {"held exclusively through another descriptor", Holder::kExclusive},
    };
    const std::string lockFile = LockFileOf(Port());
    ASSERT_EQ(::access("/var/lock", W_OK), 0) << "the lock folder must be writable for this test";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<SleepingHolder> sleeper;
        std::unique_ptr<ExclusiveHolder> exclusive;
        std::string named;  // what each message must say about the holder
        switch (c.holder) {
            case Holder::kOpenElsewhere:
                sleeper = std::make_unique<SleepingHolder>(Port());
                ASSERT_TRUE(sleeper->Ready());
                named = "open in sleep (pid " + std::to_string(sleeper->Pid()) + ")";
                break;
            case Holder::kLiveLock:
                sleeper = std::make_unique<SleepingHolder>();
                ASSERT_TRUE(sleeper->Ready());
                WriteLock(lockFile, sleeper->Pid());
                named = "locked by sleep (pid " + std::to_string(sleeper->Pid()) + ") in " + lockFile;
                break;
            case Holder::kExclusive:
                exclusive = std::make_unique<ExclusiveHolder>(Port());
                ASSERT_TRUE(exclusive->Set());
                named = "another program holds it exclusively";
                break;
        }

        const CliRun find = RunCli({"find", "--json", "--timeout-ms", "1000", "--port", Port()});
        EXPECT_EQ(find.status, 2) << find.err;
        const Json list = Json::parse(find.out, nullptr, false);
        ASSERT_TRUE(list.is_array() && list.size() == 1) << find.out;
        EXPECT_EQ(list[0].value("status", ""), "busy") << find.out;
        EXPECT_NE(list[0].value("reason", "").find(named), std::string::npos) << find.out;

        const CliRun read = RunCli({"read", "--port", Port(), "--json", "--timeout-ms", "1000"});
        const CliRun write = RunCli({"write", "--port", Port(), "--set", "mmsi=413000009", "--timeout-ms", "1000"});
        for (const CliRun* run : {&read, &write}) {
            EXPECT_EQ(run->status, 1) << run->err;
            EXPECT_EQ(run->out, "");
            EXPECT_NE(run->err.find("cannot open " + Port() + ": the port is busy: " + named), std::string::npos)
                << run->err;
        }
        const CliRun provision = RunCli({"provision", Plan(), "--timeout-ms", "1000"});
        EXPECT_EQ(provision.status, 1) << provision.err;
        EXPECT_NE(provision.out.find("busy: " + named), std::string::npos) << provision.out;

        EXPECT_EQ(m_unit.ReceivedBytes(), "") << "a held port is never written to";
        if (c.holder == Holder::kLiveLock) {
            EXPECT_EQ(ReadAll(lockFile), std::string(10 - std::to_string(sleeper->Pid()).size(), ' ') +
                                              std::to_string(sleeper->Pid()) + "\n")
                << "another program's lock stays as it was";
            std::remove(lockFile.c_str());
        }
    }
}

// A lock left by a program that has ended holds nothing: it is replaced while the command runs and
// gone afterwards.
TEST_F(CliBusyTest, AStaleLockDoesNotMakeThePortBusy) {
    const std::string lockFile = LockFileOf(Port());
    ASSERT_EQ(::access("/var/lock", W_OK), 0) << "the lock folder must be writable for this test";
    WriteLock(lockFile, DeadPid());
    const CliRun find = RunCli({"find", "--json", "--timeout-ms", "2500", "--port", Port()});
    EXPECT_EQ(find.status, 0) << find.err;
    const Json list = Json::parse(find.out, nullptr, false);
    ASSERT_TRUE(list.is_array() && list.size() == 1) << find.out;
    EXPECT_EQ(list[0].value("status", ""), "unit") << find.out;
    EXPECT_NE(::access(lockFile.c_str(), F_OK), 0) << "the stale lock was left behind";
    std::remove(lockFile.c_str());
}

}  // namespace
