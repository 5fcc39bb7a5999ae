// A port that takes no output, as when another program has stopped the terminal's output
// (tcflow TCOOFF, which no set-up of ours undoes) or the other end no longer reads and the line's
// buffer is full. Every command ends within its own time-out with an error naming the port, find
// calls the port failed, and a signal ends a stalled send at once.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <future>

#include <nlohmann/json.hpp>

#include "link/timed_io.h"
#include "sim/pty_pair.h"
#include "sim/unit_sentences.h"
#include "support/stalled_line.h"
#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

class CliStallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_TRUE(m_pty.Open());
    }
    const std::string& Port() const { return m_pty.TerminalPath(); }
    // Output stopped through a descriptor of another holder: it stays stopped for whoever opens the port.
    void StopOutput() { ASSERT_EQ(::tcflow(m_pty.Terminal(), TCOOFF), 0); }

    PtyPair m_pty;
    ScratchDir m_dir{"velmor-stall-test"};
};

TEST_F(CliStallTest, EachCommandEndsWithinItsTimeoutNamingThePort) {
    StopOutput();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::chrono::milliseconds timeout;
    };
    const Case cases[] = {
        {"read", {"read", "--port", Port(), "--timeout-ms", "1000"}, 1000ms},
        {"write", {"write", "--port", Port(), "--set", "groupId=7", "--timeout-ms", "1000"}, 1000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args, {}, 30s);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("cannot send to " + Port() + ": it took no output within 1000 ms"), std::string::npos)
            << run.err;
        EXPECT_GE(run.elapsed, c.timeout) << "it waited its time-out for the port";
        EXPECT_TRUE(ExclusiveFlagCleared(Port()));
    }

    const CliRun find = RunCli({"find", "--port", Port(), "--timeout-ms", "1500", "--json"}, {}, 30s);
    EXPECT_EQ(find.status, 2) << find.err;
    const nlohmann::json j = nlohmann::json::parse(find.out, nullptr, false);
    ASSERT_TRUE(j.is_array() && j.size() == 1) << find.out;
    EXPECT_EQ(j[0]["status"], "failed");
    EXPECT_EQ(j[0]["reason"], "it took no output within 1500 ms");
}

TEST_F(CliStallTest, ASignalEndsAStalledSendAtOnce) {
    StopOutput();
    // The trace says the first query is on its way: the command is in its send, with a minute to go.
    BackgroundCli cli({"--trace", "read", "--port", Port(), "--timeout-ms", "60000"}, m_dir.Path().string());
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(cli.WaitForErr("$PAMC,Q,DBG")) << cli.Err();
    cli.Signal(SIGTERM);
    EXPECT_EQ(cli.Wait(30s), 143) << cli.Err();
    EXPECT_LT(cli.Elapsed(), 30s) << "not the minute of its time-out";
    EXPECT_NE(cli.Err().find("velmor-cli: interrupted\n"), std::string::npos) << cli.Err();
    EXPECT_TRUE(ExclusiveFlagCleared(Port()));
}

// The unit answers the first read, then reads no more; the line's buffer fills, and the
// configuration sentences find no room.
TEST_F(CliStallTest, AWriteWhoseConfigurationFindsTheBufferFullEndsNamingThePort) {
    auto unit = std::async(std::launch::async, [this] {
        std::string got;
        char buf[512];
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (got.find("$ECAIQ,VSD") == std::string::npos || got.back() != '\n') {
            if (std::chrono::steady_clock::now() > end) return false;
            const TimedIoResult r = ReadWithin(m_pty.Controller(), reinterpret_cast<uint8_t*>(buf), sizeof buf, 100);
            got.append(buf, r.bytes);
        }
        FillTerminalOutput(m_pty);
        std::string replies;
        for (const std::string_view query : kQueryBurst) replies += BuildReply(query.substr(0, query.size() - 1), DefaultSimConfig());
        return WriteWithin(m_pty.Controller(), reinterpret_cast<const uint8_t*>(replies.data()), replies.size(), 5000).bytes ==
               replies.size();
    });
    const CliRun run = RunCli({"write", "--port", Port(), "--set", "groupId=7", "--timeout-ms", "5000"}, {}, 60s);
    ASSERT_TRUE(unit.get());
    // The port took part of the configuration, or none of it: what the unit holds is not known.
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("unverified: the configuration went out in part"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cannot send to " + Port() + ": it took no output within 5000 ms"), std::string::npos) << run.err;
    EXPECT_TRUE(ExclusiveFlagCleared(Port()));
}

}  // namespace
