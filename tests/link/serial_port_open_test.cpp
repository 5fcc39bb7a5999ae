#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "link/open_failure.h"
#include "pty_port_fixture.h"

namespace {

// Sets a variable for the length of a scope. The destructor removes it and does not bring back an
// earlier value. The name is kept as a bare pointer, so it must outlive the object, as a string
// literal does; setenv copies the value, so that may be a temporary.
struct ScopedEnv {
    ScopedEnv(const char* name, const std::string& value) : m_name(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(m_name); }
    const char* m_name;
};

// A null `printed` stands for the line built at run time from the temporary file's path, which a
// constant table cannot hold.
struct MissingCase {
    const char* label;
    int port;            // used when path is null
    const char* path;
    const char* printed;
};

TEST(SerialPortOpen, FailsWithTheFailLineWhenThereIsNoDevice) {
    // This path exists and can be opened, so only a check that it is a terminal can turn it down.
    const std::string regular = testing::TempDir() + "velmor_not_a_tty";
    std::FILE* f = std::fopen(regular.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const ScopedEnv com7("VELMOR_COM7", "/dev/velmor-no-such-device");

    const MissingCase cases[] = {
        {"mapped device missing", 7, nullptr, "open COM7 fail\n"},
        {"port 0: nothing selected", 0, nullptr, "open COM0 fail\n"},
        {"beyond the map", 21, nullptr, "open COM21 fail\n"},
        {"path missing", 0, "/dev/velmor-no-such-device", "open /dev/velmor-no-such-device fail\n"},
        {"a plain file is no port", 0, regular.c_str(), nullptr},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto port = c.path ? std::make_unique<CxSerialPort>(std::string(c.path))
                           : std::make_unique<CxSerialPort>(c.port);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(port->Open());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.printed ? std::string(c.printed) : "open " + regular + " fail\n");
        // A port that failed to open must still accept the other calls: each returns 0, and Close
        // has nothing to give back.
        uint8_t byte = 0;
        EXPECT_EQ(port->Read(&byte, 1, 100), 0);
        EXPECT_EQ(port->Write(&byte, 1, 100), 0);
        EXPECT_EQ(port->Setup(nullptr), 0);
        port->Close();
    }
    EXPECT_FALSE(std::filesystem::exists("/dev/velmor-no-such-device")) << "Open must never create";
    std::remove(regular.c_str());
}

TEST_F(PtyPortTest, OpenResolvesTheComNumberAndPrintsTheDescriptor) {
    const ScopedEnv com3("VELMOR_COM3", m_pty.TerminalPath());
    ExposedPort port(3);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(port.Open());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(port.DevicePath(), m_pty.TerminalPath());
    EXPECT_EQ(out, "open COM3 success: " + std::to_string(port.Descriptor()) + "\n");
    EXPECT_TRUE(isatty(port.Descriptor()));
    EXPECT_TRUE(fcntl(port.Descriptor(), F_GETFD) & FD_CLOEXEC) << "a child process must not inherit the port";
}

TEST_F(PtyPortTest, ASecondOpenerIsTurnedAwayUntilTheFirstCloses) {
    const std::string link = testing::TempDir() + "velmor_unit_link";
    // A link left by an interrupted run would make symlink fail, since it does not replace an
    // existing name.
    std::remove(link.c_str());
    ASSERT_EQ(symlink(m_pty.TerminalPath().c_str(), link.c_str()), 0);
    const ScopedEnv com1("VELMOR_COM1", link);

    auto first = OpenPort();
    // Three names for one device: its path, a link to it, and COM1 mapped to that link. Refusing
    // all three shows that the claim is on the device and not on the spelling of its name.
    CxSerialPort byPath(m_pty.TerminalPath()), byLink(link), byNumber(1);
    for (CxSerialPort* second : {&byPath, &byLink, &byNumber}) {
        SCOPED_TRACE(second->DisplayName());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(second->Open());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "open " + second->DisplayName() + " fail\n");
    }

    first->Close();
    first->Close();  // the second call does nothing
    CxSerialPort again(1);
    EXPECT_TRUE(again.Open()) << "closing releases the lock and the exclusive flag";
    std::remove(link.c_str());
}

TEST_F(PtyPortTest, DeletingAnOpenPortReleasesTheDevice) {
    auto first = OpenAndSetUp();
    first.reset();
    CxSerialPort next(m_pty.TerminalPath());
    EXPECT_TRUE(next.Open());
    // No Setup has run on this port: the rate is the one set at construction.
    EXPECT_EQ(next.GetBaudRate(), 38400);
    EXPECT_TRUE(next.IsReady());
}

// A refused open says nothing itself beyond its fail line: why is the open failure's one reason,
// which the front ends show. It needs an opener without the right to the device: as root, drop to
// nobody in a child, which writes the reason where the port wrote nothing.
TEST_F(PtyPortTest, PermissionDeniedIsSaidOnlyByTheOpenFailure) {
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    const std::string path = m_pty.TerminalPath();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        } else if (chmod(path.c_str(), 0) != 0) {
            _exit(3);
        }
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        CxSerialPort port(path);
        const bool opened = port.Open();
        const OpenFailure failure = DescribeOpenFailure(port);
        std::fputs((failure.reason + "\n").c_str(), stderr);
        std::fflush(stderr);
        _exit(opened ? 1 : failure.kind == OpenFailureKind::kDenied ? 0 : 4);
    }
    close(out[1]);
    close(err[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    auto drain = [](int fd) {
        std::string s;
        char buf[512];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
        close(fd);
        return s;
    };
    const std::string printed = drain(out[0]);
    const std::string hint = drain(err[0]);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the open should have been refused";
    EXPECT_EQ(printed, "open " + path + " fail\n");
    // A pseudo-terminal is its owner's and group tty's: no group for a user to join.
    EXPECT_EQ(hint.rfind("permission denied: its permissions are unusual (owner ", 0), 0u) << hint;
    EXPECT_EQ(std::count(hint.begin(), hint.end(), '\n'), 1) << hint;
}

}  // namespace
