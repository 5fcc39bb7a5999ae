// The velmor-sim program as the demo runs it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ais/ais_decoder.h"
#include "sim/sim_fault.h"
#include "tool_side.h"

namespace {

// A started program. A pid of -1 means that it could not be started. The caller closes out and
// collects the process through ExitCode.
struct Spawned {
    pid_t pid = -1;
    int out = -1;  // the program's standard output
};

// Starts the simulator with its standard output on a pipe. The arguments are taken by value
// because argv points into these strings, which must stay put until posix_spawn returns.
Spawned Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), VELMOR_SIM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child only: its standard output becomes the pipe's write end, and
    // it gives up the read end, which belongs to the test.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Spawned s;
    // posix_spawn returns an error number and leaves the pid unspecified on failure, so the pid is
    // put back to -1 for callers to test.
    if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the test held this end open, FirstLine could never see end of file and would hang if
    // the program quit without printing.
    close(pipeFds[1]);
    s.out = pipeFds[0];
    return s;
}

// Reads byte by byte, so nothing after the line feed is consumed. It blocks until a line feed, end
// of file or an error, and returns what it has by then.
std::string FirstLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

// Blocks until the process ends. Death by a signal gives -1, so a program that SIGTERM simply
// kills does not pass for one that shuts down with 0.
int ExitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SimProgram, PrintsThePortLinksItAnswersAndCleansUpOnSigterm) {
    const std::string link = testing::TempDir() + "velmor_sim_program_unit";
    // Clears what an earlier run may have left, so the link checked below is this run's own.
    std::filesystem::remove(link);
    Spawned sim = Spawn({"--link", link, "--instant"});
    ASSERT_GT(sim.pid, 0);
    const std::string path = FirstLine(sim.out);
    EXPECT_TRUE(path.starts_with("/dev/pts/")) << path;
    // Read without waiting: the link has to exist by the time the path is printed.
    EXPECT_EQ(std::filesystem::read_symlink(link), path);
    {
        ToolSide tool(link);
        ASSERT_TRUE(tool.IsOpen());
        tool.SendBurst();
        const std::vector<std::string> lines = tool.Lines(8);
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_TRUE(lines.back().starts_with("$AIVSD,"));
    }
    kill(sim.pid, SIGTERM);
    EXPECT_EQ(ExitCode(sim.pid), 0);
    // symlink_status looks at the link itself. Following it would report a dangling link as gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link goes with the unit";
    close(sim.out);
}

TEST(SimProgram, OnTheAirWithoutAPositionFromTheCommandLine) {
    Spawned sim = Spawn({"--instant", "--fault", "busy", "--traffic-rate", "60", "--seed", "9", "--no-gps"});
    ASSERT_GT(sim.pid, 0);
    const std::string path = FirstLine(sim.out);
    {
        ToolSide tool(path);
        ASSERT_TRUE(tool.IsOpen());
        // One own report every three seconds (the first may have gone before the port was open).
        const std::vector<std::string> lines = tool.Lines(SIZE_MAX, std::chrono::milliseconds(3500));
        // At 60 lines a second, 3.5 seconds bring about 210 lines, so 100 leaves ample room for a
        // slow machine.
        ASSERT_GE(lines.size(), 100u);
        AisDecoder decoder;
        size_t own = 0;
        for (const std::string& line : lines) {
            AisMessage m;
            if (decoder.Decode(line, m) != AisResult::kMessage || m.origin != AisOrigin::kOwn || m.type != 18) continue;
            ++own;
            EXPECT_EQ(m.Mmsi(), DefaultSimConfig().mmsi);
            EXPECT_FALSE(m.Available(AisField::kLat));
        }
        EXPECT_GT(own, 0u);
    }
    kill(sim.pid, SIGTERM);
    EXPECT_EQ(ExitCode(sim.pid), 0);
    close(sim.out);
}

// Started with standard input and output closed, the program would hand their numbers to what it
// opens first, its pseudo-terminal among them, and print the port's path onto the line. Closed
// standard descriptors are /dev/null before anything else is opened.
TEST(SimProgram, AClosedStandardOutputNeverBecomesTheLine) {
    const std::string link = testing::TempDir() + "velmor_sim_program_closed";
    std::filesystem::remove(link);
    // Spawn is not used here, since it would give the program a pipe as its standard output.
    std::vector<std::string> args{VELMOR_SIM_PROGRAM, "--link", link, "--instant"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With no output to read the path from, the appearance of the link is the sign that the unit
    // is up.
    while (!std::filesystem::exists(link) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
        std::error_code error;
        const std::string proc = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
        // Each entry in /proc/<pid>/fd is a link to what that descriptor has open. The error
        // overload returns an empty path instead of throwing, so a missing descriptor shows up as
        // a mismatch.
        EXPECT_EQ(std::filesystem::read_symlink(proc, error), "/dev/null") << proc;
    }
    {
        ToolSide tool(link);
        ASSERT_TRUE(tool.IsOpen());
        tool.SendBurst();
        const std::vector<std::string> lines = tool.Lines(8);
        ASSERT_EQ(lines.size(), 8u);
        // A port path printed onto the line would come ahead of the first reply and be caught
        // here.
        EXPECT_TRUE(lines.front().starts_with("$PAMC,R,")) << lines.front();
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(ExitCode(pid), 0);
}

TEST(SimProgram, RefusesWhatItDoesNotKnow) {
    // Covers an unknown fault, an unknown option, a missing value, numbers out of range and a word
    // where a number belongs. Each refusal must exit with 64, while asking for help exits with 0.
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--help"}, 0},
        {{"--fault", "no-such-fault"}, 64},
        {{"--bogus"}, 64},
        {{"--link"}, 64},
        {{"--slow-ms", "-5"}, 64},
        {{"--traffic-rate", "0"}, 64},
        {{"--traffic-rate", "fast"}, 64},
        {{"--seed", "-1"}, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        Spawned sim = Spawn(c.args);
        ASSERT_GT(sim.pid, 0);
        EXPECT_EQ(ExitCode(sim.pid), c.code);
        close(sim.out);
    }
}

// What --fault takes, the help names.
TEST(SimProgram, TheHelpNamesEveryFault) {
    Spawned sim = Spawn({"--help"});
    ASSERT_GT(sim.pid, 0);
    std::string help;
    char buf[4096];
    for (ssize_t n; (n = read(sim.out, buf, sizeof buf)) > 0;) help.append(buf, static_cast<size_t>(n));
    close(sim.out);
    EXPECT_EQ(ExitCode(sim.pid), 0);
    for (const SimFaultName& f : kSimFaultNames) EXPECT_NE(help.find(f.name), std::string::npos) << f.name;
}

}  // namespace
