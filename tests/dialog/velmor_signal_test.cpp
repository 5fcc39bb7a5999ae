// The real velmor program, connected to the simulated unit, ended by SIGTERM, SIGHUP and SIGINT:
// it ends as its close box ends it, with 128 + the signal. Its port is released whole: the
// exclusive flag is cleared (read with TIOCGEXCL: these tests run as root, whose open gets past
// the flag, so an open alone proves nothing), the lock file is gone, and another program opens
// the port at once. A result box open when the signal comes is answered as its OK would be.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "link/port_lock.h"
#include "support/cli_process.h"
#include "support/scratch_dir.h"
#include "support/unit_fixture.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;

bool Exists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

struct SignalCase {
    const char* name;
    int signal;
    const char* presses;    // the buttons the driver presses, in order
    const char* waitFor;    // on standard error, before the signal goes
    const char* afterwards; // on standard error, once it has ended
    size_t linesFirst = 0;  // the signal goes once the unit has had this many lines (else waitFor)
    size_t linesAfter = 0;  // and it has had this many once the program has ended
};

TEST(VelmorSignalTest, EachSignalEndsTheDialogAndReleasesThePort) {
    const SignalCase cases[] = {
        {"SIGTERM while connected", SIGTERM, "IDC_CONNECT", "driver: pressed IDC_CONNECT: Connected", ""},
        {"SIGHUP while connected", SIGHUP, "IDC_CONNECT", "driver: pressed IDC_CONNECT: Connected", ""},
        {"SIGINT while connected", SIGINT, "IDC_CONNECT", "driver: pressed IDC_CONNECT: Connected", ""},
        {"SIGTERM with the Read's result box open", SIGTERM, "IDC_CONNECT,IDC_READ",
         "driver: box open: Successful Reading!", "driver: box answered 1024"},
        // The window's thread sleeps through the settle: the signal waits until the command has
        // sent its read-back (8 queries, 7 sentences, 8 queries).
        {"SIGTERM during a Write's settle", SIGTERM, "IDC_CONNECT,IDC_READ,IDC_WRITE", "driver: pressed IDC_WRITE", "",
         15, 23},
    };
    ScratchDir dir("velmor-signal-test");
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimUnit unit;
        ASSERT_TRUE(unit.Start()) << unit.LastError();
        const std::string port = unit.TerminalPath();
        const std::string lock = LockFilePath(port);
        BackgroundProgram velmor({VELMOR_PATH}, dir.Path().string(), {},
                                 {"LD_PRELOAD=" VELMOR_DRIVER_PATH, "VELMOR_COM1=" + port,
                                  std::string("VELMOR_TEST_PRESS=") + c.presses, "QT_QPA_PLATFORM=offscreen"});
        ASSERT_TRUE(velmor.Started());
        ASSERT_TRUE(velmor.WaitForErr(c.waitFor)) << velmor.Err();
        if (c.linesFirst > 0) {
            ASSERT_TRUE(unit.WaitForLines(c.linesFirst, 30s)) << velmor.Err();
        }
        // Held as a connected port is held: the test below can tell.
        ASSERT_FALSE(ExclusiveFlagCleared(port));
        ASSERT_TRUE(Exists(lock)) << lock;

        velmor.Signal(c.signal);
        EXPECT_EQ(velmor.Wait(), 128 + c.signal) << velmor.Err();
        const std::string err = velmor.Err();
        // main() returned: the program was not killed by the signal.
        EXPECT_NE(err.find("driver: application ended"), std::string::npos) << err;
        EXPECT_NE(err.find(c.afterwards), std::string::npos) << err;
        if (c.linesAfter > 0) {
            EXPECT_TRUE(unit.WaitForLines(c.linesAfter, 10s)) << unit.ReceivedLines().size() << " lines";
        }
        EXPECT_TRUE(ExclusiveFlagCleared(port));
        EXPECT_FALSE(Exists(lock)) << lock;
        const CliRun next = RunProgram({VELMOR_CLI_PATH, "read", "--port", port});
        EXPECT_EQ(next.status, 0) << next.err;
        unit.Stop();
    }
}

}  // namespace
