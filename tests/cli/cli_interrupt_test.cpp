// SIGINT, SIGTERM and SIGHUP (the terminal closed) in the middle of every command that holds a port, against the simulated unit
// on a pseudo-terminal whose other end this process keeps open, as a device stays open in another
// program: the command ends at once with 130, 143 or 129, the port is released whole (the exclusive
// flag cleared: it would outlive the command and turn the next user away as busy), nothing more
// goes on the line, and configuration already sent is owned up to.
#include <signal.h>

#include <thread>

#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

struct StopCase {
    const char* name;
    std::vector<std::string> args;  // "PORT" and "PLAN" stand for the unit's port and a plan for it
    bool silent;                    // the unit answers nothing
    size_t linesFirst;              // the signal goes once the unit has had this many lines
    std::vector<int> signals;       // sent one after the other
    int status;
    bool sent;  // the configuration went out: standard error says it was not verified
};

// The fixture's own unit is not used: each case has one of its own.
class CliInterruptTest : public CliUnitTest {};

TEST_F(CliInterruptTest, EveryCommandReleasesItsPortAndEndsWith128AndTheSignal) {
    const StopCase cases[] = {
        {"read waiting for its reply", {"read", "--port", "PORT", "--timeout-ms", "60000"}, true, 8, {SIGTERM}, 143, false},
        {"read --json by Ctrl+C", {"read", "--port", "PORT", "--json", "--timeout-ms", "60000"}, true, 8, {SIGINT}, 130, false},
        {"write before anything is sent", {"write", "--port", "PORT", "--set", "groupId=7", "--timeout-ms", "60000"}, true, 8,
         {SIGINT}, 130, false},
        {"write settling after its sentences", {"write", "--port", "PORT", "--set", "groupId=7"}, false, 15, {SIGTERM}, 143, true},
        {"find", {"find", "--port", "PORT", "--timeout-ms", "60000"}, true, 8, {SIGTERM}, 143, false},
        // Traced, so that the port's note of its open says when it listens.
        {"monitor", {"--trace", "monitor", "--port", "PORT", "--seconds", "60"}, false, 0, {SIGINT}, 130, false},
        {"send listening", {"send", "--port", "PORT", "PAMC,Q,VER,", "--listen-ms", "60000"}, true, 1, {SIGINT}, 130, false},
        {"provision by SIGTERM", {"provision", "PLAN"}, false, 15, {SIGTERM}, 143, true},
        {"provision by a second Ctrl+C", {"provision", "PLAN"}, false, 15, {SIGINT, SIGINT}, 130, true},
        // Its terminal closed: as SIGTERM, at once, and never gently.
        {"write settling, by SIGHUP", {"write", "--port", "PORT", "--set", "groupId=7"}, false, 15, {SIGHUP}, 129, true},
        {"provision by SIGHUP", {"provision", "PLAN"}, false, 15, {SIGHUP}, 129, true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A unit of its own for each case, so that its lines count from zero.
        SimUnit unit;
        ASSERT_TRUE(unit.Start()) << unit.LastError();
        unit.SetFault(SimFault::kSilent, c.silent);
        const std::string plan = WriteFile("plan.csv", "port,groupId\n" + unit.TerminalPath() + ",7\n");
        std::vector<std::string> argv{VELMOR_CLI_PATH};
        for (const std::string& a : c.args) argv.push_back(a == "PORT" ? unit.TerminalPath() : a == "PLAN" ? plan : a);
        BackgroundProgram cli(argv, m_dir.Path().string());
        ASSERT_TRUE(cli.Started());

        if (c.linesFirst > 0) {
            ASSERT_TRUE(unit.WaitForLines(c.linesFirst, 30s)) << cli.Err();
        } else {
            ASSERT_TRUE(cli.WaitForErr(" success: ")) << cli.Err();  // the port is open and listened to
        }
        for (size_t i = 0; i < c.signals.size(); ++i) {
            // provision takes the first Ctrl+C gently: the second follows once it has said so.
            if (i > 0) {
                ASSERT_TRUE(cli.WaitForErr("no new row starts")) << cli.Err();
            }
            cli.Signal(c.signals[i]);
        }
        EXPECT_EQ(cli.Wait(), c.status) << cli.Err();
        EXPECT_LT(cli.Elapsed(), 20s) << "the command's own time-outs are a minute";
        const std::string err = cli.Err();
        EXPECT_NE(err.find("velmor-cli: interrupted\n"), std::string::npos) << err;
        const std::string owned = "velmor-cli: the configuration sentences were sent to " + unit.TerminalPath() +
                                  " and not verified";
        if (c.sent) {
            EXPECT_NE(err.find(owned), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("configuration"), std::string::npos) << err;
        }
        const std::string command = c.args.front() == "--trace" ? c.args[1] : c.args.front();
        if (command == "monitor") {
            // What was heard is summed up as at the end; the stop is reported after it.
            EXPECT_NE(cli.Out().find("\nlines: "), std::string::npos) << cli.Out();
        } else if (command != "provision") {
            EXPECT_EQ(cli.Out(), "");
        }
        EXPECT_TRUE(ExclusiveFlagCleared(unit.TerminalPath()));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(unit.ReceivedLines().size(), c.linesFirst) << "nothing goes on the line after the stop";
        unit.Stop();
    }
}

}  // namespace
