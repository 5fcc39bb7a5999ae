// What velmor-cli does with its own standard descriptors and with text from outside: output that
// cannot be written is an error (74), never a silent success or a death half way through a
// write; a closed standard descriptor never becomes the port; paths and names from the command
// line or the environment reach the terminal with their control characters escaped.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

class CliOutputTest : public CliUnitTest {
protected:
    // Standard output and the trace on a full disk.
    CliRun RunOnFullDisk(const std::vector<std::string>& args) {
        std::vector<std::string> argv{VELMOR_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildStdio stdio;
        stdio.outPath = "/dev/full";
        BackgroundProgram cli(argv, m_dir.Path().string(), stdio);
        CliRun run;
        run.status = cli.Wait();
        run.err = cli.Err();
        return run;
    }
};

// A control character other than the line feeds and tabs that the output itself is made of.
bool HasRawControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\n' && c != '\t') || u == 0x7F;
    });
}

TEST_F(CliOutputTest, OutputOnAFullDiskEndsWith74AndSaysWhy) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"ports", {"ports"}, "velmor-cli: cannot write standard output: No space left on device\n"},
        {"read", {"read", "--port", Port()}, "velmor-cli: cannot write standard output: No space left on device\n"},
        {"read --json", {"read", "--port", Port(), "--json"}, "velmor-cli: cannot write standard output: No space left on device\n"},
        {"write", {"write", "--port", Port(), "--set", "groupId=7"}, "velmor-cli: cannot write standard output: No space left on device\n"},
        {"help", {"--help"}, "velmor-cli: cannot write standard output: No space left on device\n"},
        {"the trace", {"--trace=/dev/full", "ports", "--json"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunOnFullDisk(c.args);
        EXPECT_EQ(run.status, 74) << run.err;
        if (c.message != nullptr) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
    }
    EXPECT_EQ(m_unit.Config().groupId, 7u) << "the write itself was done";

    // The trace alone on a full disk: standard output is fine, the trace is not.
    const CliRun traced = RunCli({"--trace=/dev/full", "read", "--port", Port()});
    EXPECT_EQ(traced.status, 74) << traced.err;
    EXPECT_NE(traced.out.find("mmsi: "), std::string::npos);
    EXPECT_NE(traced.err.find("velmor-cli: cannot write the trace to /dev/full: No space left on device"), std::string::npos)
        << traced.err;
}

// `write ... | head -0`: the reader has gone before the record is printed. The write runs its
// whole cycle, the port is released, and the status says the output was lost.
TEST_F(CliOutputTest, AClosedPipeEndsWith74AfterTheWholeCycle) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    ::close(pipeFds[0]);
    ChildStdio stdio;
    stdio.outFd = pipeFds[1];
    BackgroundProgram cli({VELMOR_CLI_PATH, "write", "--port", Port(), "--set", "groupId=9"}, m_dir.Path().string(), stdio);
    ::close(pipeFds[1]);
    ASSERT_TRUE(cli.Started());
    EXPECT_EQ(cli.Wait(), 74) << cli.Err();
    EXPECT_NE(cli.Err().find("velmor-cli: cannot write standard output: Broken pipe"), std::string::npos) << cli.Err();
    EXPECT_EQ(m_unit.ReceivedLines().size(), 23u) << "queries, the seven sentences, the read-back";
    EXPECT_EQ(m_unit.Config().groupId, 9u);
    EXPECT_TRUE(ExclusiveFlagCleared(Port()));
}

// Started with standard descriptors closed, the tool would hand their numbers to what it opens
// first, the port among them, and print the record onto the serial line.
TEST_F(CliOutputTest, AClosedStandardDescriptorNeverBecomesThePort) {
    const std::vector<int> closings[] = {{0, 1, 2}, {0, 1}, {1}, {1, 2}};
    for (const std::vector<int>& closed : closings) {
        SCOPED_TRACE(::testing::PrintToString(closed));
        SimUnit unit;
        ASSERT_TRUE(unit.Start()) << unit.LastError();
        ChildStdio stdio;
        stdio.closed = closed;
        BackgroundProgram cli({VELMOR_CLI_PATH, "read", "--port", unit.TerminalPath(), "--json"}, m_dir.Path().string(),
                               stdio);
        ASSERT_TRUE(cli.Started());
        EXPECT_EQ(cli.Wait(), 0) << cli.Err();
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(unit.ReceivedBytes(), QueryBurst());
    }
}

TEST_F(CliOutputTest, OutsideTextReachesTheTerminalEscaped) {
    const std::string forged = "/dev/pts/99\nCOM2\tforged\x1B[2J";
    const std::string odd = "/nonexistent/unit\x1B]0;owned\x07\nvelmor-cli: all fine";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        int status;
        std::vector<std::string> inOut;
        std::vector<std::string> inErr;
    } cases[] = {
        {"a refused override in the list of ports",
         {"ports"},
         {"VELMOR_COM1=" + forged},
         0,
         {"COM1\t/dev/ttyUSB0\nCOM2\t/dev/ttyUSB1\n"},
         {"velmor-cli: warning: VELMOR_COM1='/dev/pts/99\\x0ACOM2\\x09forged\\x1B[2J' is ignored: it holds a control "
          "character or a byte that is not UTF-8; COM1 is /dev/ttyUSB0\n"}},
        {"a refused override is not opened", {"read", "--port", "COM1"}, {"VELMOR_COM1=" + forged}, 1, {},
         {"velmor-cli: cannot open COM1 (/dev/ttyUSB0): "}},
        {"a path given to read",
         {"read", "--port", odd},
         {},
         1,
         {},
         {"velmor-cli: cannot open /nonexistent/unit\\x1B]0;owned\\x07\\x0Avelmor-cli: all fine: No such file or directory\n"}},
        {"a path given to find", {"find", "--port", odd, "--timeout-ms", "100"}, {}, 2,
         {"-\t/nonexistent/unit\\x1B]0;owned\\x07\\x0Avelmor-cli: all fine\tfailed\t"}, {}},
        {"a word that names no command", {"\x1B[31mread"}, {}, 64, {}, {"velmor-cli: unknown command '\\x1B[31mread'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args, c.env);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& text : c.inOut) EXPECT_NE(run.out.find(text), std::string::npos) << run.out;
        for (const std::string& text : c.inErr) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_FALSE(HasRawControl(run.out)) << run.out;
        EXPECT_FALSE(HasRawControl(run.err)) << run.err;
        if (c.args.front() == "ports") {
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 20);
        }
    }
}

}  // namespace
