// A port lost while a command runs: a server that closes the connection part way (as ser2net's
// kickolduser does to its first client) and a simulated unit killed. Never a success: a message
// that names the port, and each command's own status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/exit_status.h"
#include "sim/sim_unit.h"
#include "support/cli_process.h"
#include "support/port_server.h"
#include "support/loopback.h"
#include "support/scratch_dir.h"
#include "support/ser2net_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits (bounded) until `pred` holds.
template <class Pred>
bool Eventually(Pred pred, std::chrono::milliseconds limit = 20s) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// velmor-cli has the terminal open: its exclusive flag is set (its lock comes before the open).
// Root's open gets past the flag, to look.
bool HeldOpen(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int exclusive = 0;
    const bool held = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
    ::close(fd);
    return held;
}

class CliPortLossTest : public ::testing::Test {
protected:
    ScratchDir m_dir{"velmor-port-loss-test"};
};

// monitor: what was heard until then is summed up, and the run ends at once with 69.
TEST_F(CliPortLossTest, MonitorEndsWithItsOwnStatusWhenTheServerClosesTheConnection) {
    PortServer server(PortServer::Mode::kRaw);
    BackgroundCli cli({"monitor", "--port", server.Url(), "--seconds", "60"}, m_dir.Path().string());
    ASSERT_TRUE(Eventually([&] { return server.Accepted() == 1; }));
    server.Send("$GPTXT,01,01,02,hello*49\r\n");
    std::this_thread::sleep_for(300ms);  // heard before the server goes: it counts in the summary
    server.Drop();
    EXPECT_EQ(cli.Wait(), kExitPortLost) << cli.Err();
    EXPECT_LT(cli.Elapsed(), 30s) << "ended by the loss, not by --seconds";
    EXPECT_NE(cli.Err().find("lost " + server.Url() + ": the server closed the connection after "), std::string::npos)
        << cli.Err();
    EXPECT_NE(cli.Out().find("lines: 1,"), std::string::npos) << cli.Out();
}

// The issue's own case: ser2net with kickolduser closes monitor's connection when a second
// client comes.
TEST_F(CliPortLossTest, MonitorKickedOffBySer2netEndsWithTheSameStatus) {
    if (!Ser2netInstalled()) GTEST_SKIP() << "ser2net is not installed (./velmor.sh test installs it)";
    SimUnit unit;
    unit.SetFault(SimFault::kBusy);  // its own traffic: the trace shows when monitor hears it
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    Ser2netServer server({unit.TerminalPath()}, m_dir.Path().string(), /*kickOldUser=*/true);
    ASSERT_TRUE(server.Ready()) << server.Output();
    BackgroundCli cli({"--trace", "monitor", "--port", server.RawUrl(0), "--seconds", "60"}, m_dir.Path().string());
    ASSERT_TRUE(cli.WaitForErr("<   ")) << cli.Err();
    const Socket second = ConnectToLoopback(server.RawPort(0));
    ASSERT_TRUE(second.valid());
    EXPECT_EQ(cli.Wait(), kExitPortLost) << cli.Err();
    EXPECT_NE(cli.Err().find("lost " + server.RawUrl(0) + ": the server closed the connection after "), std::string::npos)
        << cli.Err();
}

TEST_F(CliPortLossTest, MonitorOfAUnitThatIsKilledEndsWithTheSameStatus) {
    SimUnit unit;
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    const std::string device = unit.TerminalPath();
    BackgroundCli cli({"monitor", "--port", device, "--seconds", "60"}, m_dir.Path().string());
    ASSERT_TRUE(Eventually([&] { return HeldOpen(device); }));
    unit.Stop();
    EXPECT_EQ(cli.Wait(), kExitPortLost) << cli.Err();
    EXPECT_NE(cli.Err().find("lost " + device + ": the device went away after "), std::string::npos) << cli.Err();
}

// read, and a write whose first read is cut off: nothing was sent to be stored, so 2, with the
// loss named instead of a time-out.
TEST_F(CliPortLossTest, AConnectionClosedBeforeTheAnswerFailsWithTwoAndSaysWhy) {
    for (const char* command : {"read", "write"}) {
        SCOPED_TRACE(command);
        PortServer server(PortServer::Mode::kRaw);
        std::thread dropper([&] {
            if (server.WaitForReceived("$PAMC,Q,")) server.Drop();
        });
        std::vector<std::string> args{command, "--port", server.Url(), "--timeout-ms", "20000"};
        if (std::string(command) == "write") args.insert(args.end(), {"--set", "groupId=7"});
        const CliRun run = RunCli(args);
        dropper.join();
        EXPECT_EQ(run.status, kExitTimeout) << run.err;
        EXPECT_LT(run.elapsed, 15s) << "ended by the loss, not by the time-out";
        EXPECT_NE(run.err.find("lost " + server.Url() + ": the server closed the connection after "), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(server.Received().find("$PAMC,C,"), std::string::npos) << "no configuration went out";
    }
}

// write: the unit killed after the configuration went out and before the read-back: 3, and the
// message says the unit may hold it.
TEST_F(CliPortLossTest, WriteOfAUnitKilledAfterTheConfigurationWentOutFailsWithThree) {
    SimUnit unit;
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    const std::string device = unit.TerminalPath();
    std::thread killer([&] {
        // The first read's eight queries, then the seven configuration sentences.
        if (unit.WaitForLines(15, 20s)) unit.Stop();
    });
    const CliRun write = RunCli({"write", "--port", device, "--set", "groupId=7"});
    killer.join();
    EXPECT_EQ(write.status, kExitDiffers) << write.err;
    EXPECT_NE(write.err.find("unverified: the configuration was sent, then lost " + device +
                             ": the device went away after "),
              std::string::npos)
        << write.err;
    EXPECT_NE(write.err.find("; read the unit to see what it holds"), std::string::npos) << write.err;
}

// find: that port's row fails, and the other port's unit is still found.
TEST_F(CliPortLossTest, FindGoesOnPastAPortWhoseConnectionCloses) {
    SimUnit unit;
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    PortServer server(PortServer::Mode::kRaw);
    std::thread dropper([&] {
        if (server.WaitForReceived("$PAMC,Q,")) server.Drop();
    });
    const CliRun find = RunCli({"find", "--port", server.Url(), "--port", unit.TerminalPath()});
    dropper.join();
    EXPECT_EQ(find.status, kExitOk) << find.err;
    EXPECT_NE(find.out.find("lost: the server closed the connection after "), std::string::npos) << find.out;
    EXPECT_NE(find.out.find(unit.TerminalPath()), std::string::npos) << find.out;
}

}  // namespace
