// velmor-cli as a person at a terminal and a script meet it, in real time: monitor's live status
// line on a terminal as standard error, the summary a stop still prints, inputs and network opens
// that a signal ends at once, one message for a device the user may not open, and velmor.sh on
// a machine without sudo. The logic beneath (the status text, the reader's cancel, the open that
// a stop ends, a denied device's words) is tested in process in every preset.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/pty_pair.h"
#include "sim/sim_unit.h"
#include "support/cli_process.h"
#include "support/port_server.h"
#include "support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Everything the terminal has been given so far.
std::string Drain(int controller) {
    std::string all;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(controller, buf, sizeof buf);
        if (n <= 0) return all;
        all.append(buf, static_cast<size_t>(n));
    }
}

// Waits, in short looks, until `done` holds; false after a generous limit.
template <typename Done>
bool WaitUntil(Done&& done, std::chrono::seconds limit = 30s) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A value from /proc/PID/FILE's "key: value" lines (rchar in io, VmHWM in status); 0 when none.
uint64_t ProcValue(int pid, const char* file, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1));
    }
    return 0;
}

// Whether the process has `path` open.
bool HasOpen(int pid, const std::string& path) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        if (std::filesystem::read_symlink(fd.path(), ec) == path) return true;
    }
    return false;
}

SimUnit StreamingUnit() {
    return SimUnit({.trafficRate = 20, .trafficSeed = 5, .ownReportPeriod = 300ms});
}

// On a terminal, monitor keeps a status line: drawn at most once a second, never wider than the
// terminal, cleared before a message and at the end. A trace on the same terminal keeps it off.
TEST(CliMonitorLive, AStatusLineOnATerminalIsRedrawnEachSecondCutToItsWidthAndCleared) {
    SimUnit unit = StreamingUnit();
    unit.SetFault(SimFault::kBusy);
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    ScratchDir dir("velmor-cli-live");
    PtyPair terminal;
    ASSERT_TRUE(terminal.Open());
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 24;
    ASSERT_EQ(::ioctl(terminal.Controller(), TIOCSWINSZ, &size), 0);

    ChildStdio stdio;
    stdio.errFd = terminal.Terminal();
    BackgroundCli cli({"monitor", "--port", unit.TerminalPath(), "--seconds", "2", "--expect-mmsi", "999999999"},
                      dir.Path().string(), stdio);
    ASSERT_TRUE(cli.Started());
    std::string shown;
    ASSERT_NE(cli.Wait(), -1);
    shown = Drain(terminal.Controller());
    EXPECT_EQ(cli.Err(), "");

    const std::string clear = "\r\033[K";
    std::vector<std::string> draws;
    for (size_t at = shown.find(clear); at != std::string::npos;) {
        const size_t next = shown.find(clear, at + clear.size());
        const std::string text = shown.substr(at + clear.size(), next == std::string::npos ? std::string::npos : next - at - clear.size());
        if (next != std::string::npos && !text.empty()) draws.push_back(text);
        if (next == std::string::npos) {
            // After the last clear: only the command's own message, which the clear made room for.
            EXPECT_EQ(text, "velmor-cli: no own report carried MMSI 999999999 in 2 s\n") << shown;
        }
        at = next;
    }
    ASSERT_GE(draws.size(), 2u) << shown;
    EXPECT_LE(draws.size(), 4u) << "two seconds, at most one draw a second: " << shown;
    EXPECT_EQ(draws.front().rfind("listened 0:00:0", 0), 0u) << draws.front();
    for (const std::string& d : draws) EXPECT_LE(d.size(), 39u) << d;
    EXPECT_NE(draws.back().find("..."), std::string::npos) << "the line is longer than 39 columns: " << draws.back();
    // Standard output is no terminal: the summary alone.
    EXPECT_NE(cli.Out().find("own station: MMSI "), std::string::npos) << cli.Out();
    EXPECT_EQ(cli.Out().find('\033'), std::string::npos);

    // The trace writes to the same terminal: no status line.
    BackgroundCli traced({"--trace", "monitor", "--port", unit.TerminalPath(), "--seconds", "1"}, dir.Path().string(), stdio);
    ASSERT_EQ(traced.Wait(), 0);
    shown = Drain(terminal.Controller());
    EXPECT_NE(shown.find(" success: "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("listened"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\033[K"), std::string::npos) << shown;
}

// SIGINT and SIGTERM end a monitor with the summary of what was heard, then 130 or 143; with
// --messages that summary is the last JSON line.
TEST(CliMonitorLive, AStopPrintsTheSummaryOfWhatWasHeard) {
    const struct {
        int signal;
        int status;
        bool messages;
    } cases[] = {{SIGINT, 130, false}, {SIGTERM, 143, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        SimUnit unit = StreamingUnit();
        unit.SetFault(SimFault::kBusy);
        ASSERT_TRUE(unit.Start()) << unit.LastError();
        ScratchDir dir("velmor-cli-live");
        const std::string trace = (dir.Path() / "trace.txt").string();
        std::vector<std::string> args{"--trace=" + trace, "monitor", "--port", unit.TerminalPath(), "--seconds", "60"};
        if (c.messages) args.push_back("--messages");
        BackgroundCli cli(args, dir.Path().string());
        ASSERT_TRUE(cli.Started());
        // Listening, and something heard.
        ASSERT_TRUE(WaitUntil([&] { return ReadAll(trace).find(" < ") != std::string::npos; })) << cli.Err();
        cli.Signal(c.signal);
        EXPECT_EQ(cli.Wait(), c.status) << cli.Err();
        EXPECT_LT(cli.Elapsed(), 30s);
        EXPECT_NE(cli.Err().find("velmor-cli: interrupted\n"), std::string::npos) << cli.Err();
        const std::string out = cli.Out();
        if (c.messages) {
            ASSERT_FALSE(out.empty());
            const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
            const nlohmann::json summary = nlohmann::json::parse(last, nullptr, false);
            ASSERT_TRUE(summary.is_object()) << last;
            EXPECT_GT(summary["summary"]["lines"].get<int>(), 0) << last;
        } else {
            EXPECT_NE(out.find("\nlines: "), std::string::npos) << out;
            EXPECT_EQ(out.find("\nlines: 0,"), std::string::npos) << out;
        }
    }
}

// A replay of a FIFO nobody writes to, or of zeros for ever, ends on a signal with the summary of
// what was played; the endless line keeps its memory bounded.
TEST(CliReplayStop, InputsThatNeverEndStopOnASignal) {
    ScratchDir dir("velmor-cli-replay-stop");
    const std::string fifo = (dir.Path() / "feed").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string input;
        int signal;
        int status;
    } cases[] = {{fifo, SIGINT, 130}, {"/dev/zero", SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        BackgroundCli cli({"monitor", "--replay", c.input}, dir.Path().string());
        ASSERT_TRUE(cli.Started());
        ASSERT_TRUE(WaitUntil([&] { return HasOpen(cli.Pid(), c.input); })) << cli.Err();
        if (c.input == "/dev/zero") {
            // Well into the line that never ends, its memory no more than a few buffers.
            ASSERT_TRUE(WaitUntil([&] { return ProcValue(cli.Pid(), "io", "rchar") > 256u * 1024 * 1024; }));
            EXPECT_LT(ProcValue(cli.Pid(), "status", "VmHWM"), 64u * 1024) << "kB at its peak";
        }
        cli.Signal(c.signal);
        EXPECT_EQ(cli.Wait(20s), c.status) << cli.Err();
        EXPECT_NE(cli.Out().find("\nReplay: "), std::string::npos) << cli.Out();
        EXPECT_NE(cli.Err().find("velmor-cli: interrupted\n"), std::string::npos) << cli.Err();
    }
}

// A network port whose server never answers the negotiation: find ends on the signal, not when
// the open's five seconds are spent.
TEST(CliFindStop, ASilentNetworkPortDoesNotHoldUpASignal) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        PortServer server(PortServer::Mode::kSilent);
        ScratchDir dir("velmor-cli-find-stop");
        BackgroundCli cli({"find", "--port", server.Url(), "--timeout-ms", "60000"}, dir.Path().string());
        ASSERT_TRUE(WaitUntil([&] { return server.Accepted() > 0; })) << cli.Err();
        const auto signalled = Clock::now();
        cli.Signal(sig);
        EXPECT_EQ(cli.Wait(), 128 + sig) << cli.Err();
        EXPECT_LT(Clock::now() - signalled, 2500ms) << "half the open's budget, which it would have waited out";
    }
}

// Runs `args` as the user nobody, in no group.
CliRun AsNobody(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    return RunProgram(args, env);
}

// A device the user may not open gives one message, and names the group only when users join it.
TEST(CliDenied, OneMessageNamingOnlyAGroupUsersJoin) {
    PtyPair pty;
    ASSERT_TRUE(pty.Open());
    const std::string device = pty.TerminalPath();
    const struct group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    const struct {
        gid_t group;
        mode_t mode;
        const char* says;
    } cases[] = {
        {0, 0600, "its permissions are unusual (owner root, group root, mode 0600"},
        {dialout->gr_gid, 0660, "your user is not in the group dialout that owns it: 'sudo usermod -aG dialout $USER'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        ASSERT_EQ(::chown(device.c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(device.c_str(), c.mode), 0);
        const CliRun run = AsNobody({VELMOR_CLI_PATH, "read", "--port", device});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("velmor-cli: cannot open " + device + ": permission denied: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("-aG root"), std::string::npos) << run.err;
    }
}

// velmor.sh run by an ordinary user where there is no sudo: it says what root must run, and stops.
TEST(VelmorScript, WithoutSudoItSaysTheAptGetCommandForRoot) {
    ScratchDir dir("velmor-no-sudo");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::filesystem::path bin = dir.Path();
    // A PATH with what the script needs and no sudo; every package looks missing, and apt-get,
    // if it were run, says so.
    for (const char* tool : {"dirname", "id", "grep"}) {
        std::filesystem::create_symlink(std::filesystem::path("/usr/bin") / tool, bin / tool);
    }
    std::ofstream(bin / "dpkg-query") << "#!/bin/sh\nexit 1\n";
    std::ofstream(bin / "apt-get") << "#!/bin/sh\necho apt-get was run >&2\n";
    for (const char* fake : {"dpkg-query", "apt-get"}) ASSERT_EQ(::chmod((bin / fake).c_str(), 0755), 0);

    const CliRun run = AsNobody({"/bin/bash", VELMOR_SOURCE_DIR "/velmor.sh", "deps"}, {"PATH=" + bin.string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("velmor: there is no sudo here; as root, run:\n"
                           "  apt-get update && apt-get install -y --no-install-recommends cmake "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("apt-get was run"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("command not found"), std::string::npos) << run.err;
}

}  // namespace
