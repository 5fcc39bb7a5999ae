// What velmor-cli writes besides standard output, against hostile targets: a --report FILE that is
// not a regular file of ours, is a file the command reads or the trace, or changes during the run;
// --report -; a --trace into a FIFO nobody reads, a file the command reads, or a pipe whose reader
// never reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

std::string ReadWithoutWaiting(const std::string& path) {
    std::string all;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return all;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return all;
}

// What a path is, and what it holds when it leads to a regular file: equal before and after a run
// means the run left it alone.
std::string Snapshot(const std::string& path) {
    struct stat own{};
    if (::lstat(path.c_str(), &own) != 0) return "nothing";
    std::string text = "mode " + std::to_string(own.st_mode) + " inode " + std::to_string(own.st_ino);
    struct stat target{};
    if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) text += " holding [" + ReadWithoutWaiting(path) + "]";
    return text;
}

class OutputFilesTest : public CliUnitTest {
protected:
    std::string Path(const std::string& name) const { return (m_dir.Path() / name).string(); }
    std::string Plan() { return WriteFile("plan.csv", "port,mmsi\n" + Port() + ",413000001\n"); }
};

TEST_F(OutputFilesTest, AReportTargetThatIsNotARegularFileOfItsOwnIsRefusedAndLeftAlone) {
    const std::string plan = Plan();
    const std::string templateFile = WriteFile("template.json", R"({"shipType": 70})");
    const std::string precious = WriteFile("precious.txt", "keep me\n");
    const std::string trace = WriteFile("trace.txt", "an old trace\n");
    ASSERT_EQ(::symlink(precious.c_str(), Path("link.csv").c_str()), 0);
    ASSERT_EQ(::mkfifo(Path("fifo.csv").c_str(), 0600), 0);
    ASSERT_EQ(::link(plan.c_str(), Path("plan-link.csv").c_str()), 0);
    // A device node: a copy of the null device where we may make one, else the null device itself
    // (which an ordinary user cannot replace in any case).
    std::string device = Path("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) device = "/dev/null";

    struct Case {
        const char* label;
        std::string report;
        std::vector<std::string> extra;
        std::string named;  // on standard error
    };
    const Case cases[] = {
        {"a symbolic link", Path("link.csv"), {}, "is a symbolic link"},
        {"a FIFO", Path("fifo.csv"), {}, "is a FIFO"},
        {"a device node", device, {}, "is a device"},
        {"the plan, spelled another way", m_dir.Path().string() + "/./plan.csv", {}, "same file as PLAN"},
        {"a hard link of the plan", Path("plan-link.csv"), {}, "same file as PLAN"},
        {"the template", m_dir.Path().string() + "/sub/../template.json", {"--from", templateFile}, "same file as --from"},
        {"the trace", trace, {"--trace=" + trace}, "same file as --report"},
        {"the trace, not there yet", Path("new.csv"), {"--trace=" + Path("new.csv")}, "same file as --report"},
    };
    ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::string> watched = {c.report, precious, plan, templateFile, trace};
        std::vector<std::string> before;
        for (const std::string& w : watched) before.push_back(Snapshot(w));
        std::vector<std::string> args = {"provision", plan, "--report", c.report};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = RunCli(args, {}, 30s);
        EXPECT_EQ(run.status, 64) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        for (size_t i = 0; i < watched.size(); ++i) EXPECT_EQ(Snapshot(watched[i]), before[i]) << watched[i];
    }
    EXPECT_EQ(Snapshot(Path("new.csv")), "nothing");
    EXPECT_EQ(m_unit.ReceivedBytes(), "") << "no port opens for a report that cannot be used";
}

// FILE is replaced while the read-back waits for a slow unit: the report is not put over what
// came in its place, but kept under its temporary name, and the status says so.
TEST_F(OutputFilesTest, AReportWhosePlaceChangesDuringTheRunStaysAtItsTemporaryName) {
    const std::string plan = Plan();
    const std::string precious = WriteFile("precious.txt", "keep me\n");
    struct Case {
        const char* label;
        std::function<void(const std::string&)> replace;
    };
    const Case cases[] = {
        {"by a symbolic link", [&](const std::string& report) {
             ASSERT_EQ(::unlink(report.c_str()), 0);
             ASSERT_EQ(::symlink(precious.c_str(), report.c_str()), 0);
         }},
        {"by another file, as an editor saves", [&](const std::string& report) {
             const std::string saved = WriteFile("saved.csv", "edited meanwhile\n");
             ASSERT_EQ(::rename(saved.c_str(), report.c_str()), 0);
         }},
    };
    m_unit.SetFault(SimFault::kSlow);  // each reply waits: the read-back takes seconds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string report = WriteFile("report.csv", "an old report\n");
        const size_t sent = m_unit.ReceivedLines().size();
        BackgroundCli cli({"provision", plan, "--report", report, "--timeout-ms", "20000"}, m_dir.Path().string());
        ASSERT_TRUE(cli.Started());
        // The first query of the read-back: the run cannot end before the unit answers it.
        ASSERT_TRUE(m_unit.WaitForLines(sent + 16, 60s));
        c.replace(report);
        const std::string after = Snapshot(report);
        EXPECT_EQ(cli.Wait(), 74) << cli.Err();

        EXPECT_EQ(Snapshot(report), after) << "what came in the report's place is left alone";
        EXPECT_EQ(ReadWithoutWaiting(precious), "keep me\n");
        std::filesystem::remove(report);
        const std::string err = cli.Err();
        const size_t at = err.find("the report is left at ");
        if (at == std::string::npos) {
            ADD_FAILURE() << "the temporary name is not said: " << err;
            continue;
        }
        const std::string temp = err.substr(at + 22, err.find('\n', at) - at - 22);
        EXPECT_EQ(std::filesystem::path(temp).parent_path(), m_dir.Path()) << temp;
        EXPECT_TRUE(ReadWithoutWaiting(temp).starts_with("row,port,device,result,fields,")) << temp;
        EXPECT_NE(ReadWithoutWaiting(temp).find("\r\n1," + Port() + ","), std::string::npos) << ReadWithoutWaiting(temp);
        std::filesystem::remove(temp);
    }
}

TEST_F(OutputFilesTest, ReportDashIsTheCsvAloneOnStandardOutput) {
    const std::string plan = Plan();
    const CliRun run = RunCli({"provision", plan, "--report", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("row,port,device,result,fields,mmsi,")) << run.out;
    EXPECT_NE(run.out.find("\r\n1," + Port() + ","), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(",ok,,413000001,"), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << "a header and one row: " << run.out;
    EXPECT_NE(run.err.find("row 1\t"), std::string::npos) << "the result lines go to standard error: " << run.err;
    EXPECT_FALSE(std::filesystem::exists("-")) << "no file named '-'";

    const size_t sent = m_unit.ReceivedBytes().size();
    const CliRun json = RunCli({"provision", plan, "--report", "-", "--json"});
    EXPECT_EQ(json.status, 64) << json.err;
    EXPECT_NE(json.err.find("--report - and --json"), std::string::npos) << json.err;
    EXPECT_EQ(json.out, "");
    EXPECT_EQ(m_unit.ReceivedBytes().size(), sent) << "nothing sent";
}

TEST_F(OutputFilesTest, ATraceThatCannotBeUsedIsRefusedAtOnceAndEmptiesNothing) {
    const std::string from = WriteFile("unit.json", R"({"mmsi": 413000001})");
    const std::string fifo = Path("trace.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string named;
    };
    const Case cases[] = {
        {"a FIFO that nobody reads", {"--trace=" + fifo, "read", "--port", Port()}, "no program is reading the FIFO"},
        {"the file write reads", {"write", "--port", Port(), "--from", from, "--trace=" + from}, "same file as --from"},
        {"the file write reads, spelled another way",
         {"write", "--port", Port(), "--from", from, "--trace=" + m_dir.Path().string() + "/./unit.json"},
         "same file as --from"},
        {"the port itself", {"read", "--port", Port(), "--trace=" + Port()}, "same file as --port"},
        {"a folder", {"read", "--port", Port(), "--trace=" + m_dir.Path().string()}, "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CliRun run = RunCli(c.args, {}, 20s);
        EXPECT_EQ(run.status, 64) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadWithoutWaiting(from), R"({"mmsi": 413000001})");
    EXPECT_EQ(m_unit.ReceivedBytes(), "") << "nothing is sent when the trace cannot be used";
}

// velmor-cli with standard error on `errFd`, standard output on a file.
class ChildWithStderr {
public:
    ChildWithStderr(const std::vector<std::string>& args, int errFd, const std::string& outPath) {
        std::vector<std::string> texts{VELMOR_CLI_PATH};
        texts.insert(texts.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& t : texts) argv.push_back(t.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildWithStderr() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Wait(10s);
        }
    }
    ChildWithStderr(const ChildWithStderr&) = delete;
    ChildWithStderr& operator=(const ChildWithStderr&) = delete;

    bool Started() const { return m_pid > 0; }
    void Signal(int sig) const { ::kill(m_pid, sig); }
    // The exit status; -1 when it has not ended within `limit`.
    int Wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
};

// A pipe of 64 KiB whose reader (ours) reads nothing until the command has ended.
struct StalledPipe {
    int read = -1;
    int write = -1;
    StalledPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        read = fds[0];
        write = fds[1];
        ::fcntl(write, F_SETPIPE_SZ, 65536);
    }
    ~StalledPipe() {
        for (const int fd : {read, write}) {
            if (fd >= 0) ::close(fd);
        }
    }
    // Fills it with whole pages, leaving `room` bytes.
    void Fill(size_t room) const {
        const std::string page(4096, '.');
        for (size_t n = 0; n + room < 65536; n += page.size()) {
            if (::write(write, page.data(), page.size()) != static_cast<ssize_t>(page.size())) return;
        }
    }
    std::string Drain() const {
        ::fcntl(read, F_SETFL, O_NONBLOCK);
        std::string all;
        char buf[4096];
        for (ssize_t n; (n = ::read(read, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
        return all;
    }
};

// Fills a FIFO that a reader holds open until it takes no more.
void FillFifo(const std::string& fifo) {
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    const std::string page(4096, '.');
    while (::write(filler, page.data(), page.size()) > 0) {
    }
    ::close(filler);
}

// Standard error piped into a pager that has stopped reading, and a FIFO whose reader has: the
// command ends with its own status, and says how many trace lines it dropped.
TEST_F(OutputFilesTest, ATraceWhoseReaderStopsIsDroppedAndCountedNotWaitedFor) {
    {
        SCOPED_TRACE("standard error, a pipe with some room left");
        const StalledPipe pipe;
        ASSERT_GE(pipe.write, 0);
        pipe.Fill(8192);
        ChildWithStderr cli({"--trace", "read", "--port", Port()}, pipe.write, Path("out.txt"));
        ASSERT_TRUE(cli.Started());
        EXPECT_EQ(cli.Wait(60s), 0);
        const std::string err = pipe.Drain();
        EXPECT_NE(err.find("trace lines were dropped"), std::string::npos) << err.substr(err.find_first_not_of('.'));
        EXPECT_NE(ReadWithoutWaiting(Path("out.txt")).find("mmsi: 412345678"), std::string::npos) << ReadWithoutWaiting(Path("out.txt"));
    }
    {
        SCOPED_TRACE("a FIFO, full");
        const std::string fifo = Path("trace.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        FillFifo(fifo);
        const CliRun run = RunCli({"--trace=" + fifo, "read", "--port", Port()}, {}, 60s);
        ::close(reader);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("trace lines were dropped"), std::string::npos) << run.err;
    }
}

// A FIFO whose reader has stopped with the pipe full, and a unit that never answers: Ctrl+C and
// SIGTERM still end the command at once, and it says how many trace lines it dropped.
TEST_F(OutputFilesTest, SignalsEndACommandWhoseTraceReaderHasStopped) {
    m_unit.SetFault(SimFault::kSilent);
    const std::string fifo = Path("trace.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    FillFifo(fifo);
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(status);
        const size_t sent = m_unit.ReceivedLines().size();
        BackgroundCli cli({"--trace=" + fifo, "read", "--port", Port(), "--timeout-ms", "600000"}, m_dir.Path().string());
        ASSERT_TRUE(cli.Started());
        ASSERT_TRUE(m_unit.WaitForLines(sent + 8, 30s)) << "the queries went out, traced or not";
        cli.Signal(signal);
        EXPECT_EQ(cli.Wait(30s), status) << cli.Err();
        EXPECT_NE(cli.Err().find("velmor-cli: interrupted"), std::string::npos) << cli.Err();
        EXPECT_NE(cli.Err().find("trace lines were dropped"), std::string::npos) << cli.Err();
    }
    ::close(reader);
}

}  // namespace
