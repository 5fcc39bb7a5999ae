#include "support/cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Inherited entries come first, less those that `extra` replaces. Whole names are compared:
// "LANG=C" drops an inherited "LANG=de_DE" but leaves "LANGUAGE=de" alone.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> all;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) all.push_back(entry);
    }
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

// The pointers lead into `texts`, which must outlive the spawn call and stay unchanged until then.
// The closing null is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

CliRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, std::chrono::seconds limit) {
    CliRun run;
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the pipe's original descriptors out of the child. The copies that dup2
    // makes on 1 and 2 lack the flag and survive.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    if (args.empty()) return run;
    std::vector<std::string> argTexts = args;
    std::vector<std::string> envTexts = MergedEnvironment(env);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = -1;
    const auto start = Clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the reads below would never see end of file, even
    // after the child is gone.
    close(outPipe[1]);
    close(errPipe[1]);

    if (spawned == 0) {
        // Both pipes are watched together: reading one to its end first could block for good while
        // the child is stuck writing to the other, full one.
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&run.out, &run.err};
        const auto deadline = start + limit;
        bool killed = false;
        while (fds[0].fd >= 0 || fds[1].fd >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Killing does not leave the loop: what the child wrote before is still collected, now
            // with polls of 100 ms because no time is left.
            if (left <= 0 && !killed) {
                kill(pid, SIGKILL);  // our own child, gone astray
                killed = true;
            }
            if (poll(fds, 2, left > 0 ? static_cast<int>(left) : 100) < 0 && errno != EINTR) break;
            for (int i = 0; i < 2; ++i) {
                // A hang-up sets revents too, though only POLLIN was asked for; the read then
                // returns 0 and the pipe is closed.
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                char buf[4096];
                const ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    // poll ignores negative descriptors, so -1 retires this pipe while the other
                    // is still read.
                    fds[i].fd = -1;
                }
            }
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Exit status 3 stays 3; a child killed at the limit gives 128 + 9 = 137.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        close(outPipe[0]);
        close(errPipe[0]);
    }
    run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return run;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& args, const std::string& dir,
                                       const ChildStdio& stdio, const std::vector<std::string>& env)
    : m_out(dir + "/background.out"), m_err(dir + "/background.err"), m_start(Clock::now()) {
    std::vector<std::string> argTexts = args;
    std::vector<std::string> envTexts = MergedEnvironment(env);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);
    const auto closed = [&](int fd) {
        for (const int c : stdio.closed) {
            if (c == fd) return true;
        }
        return false;
    };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (closed(0)) {
        posix_spawn_file_actions_addclose(&actions, 0);
    } else if (stdio.inFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdio.inFd, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (closed(1)) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else if (stdio.outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdio.outFd, 1);
    } else {
        const std::string& out = stdio.outPath.empty() ? m_out : stdio.outPath;
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (closed(2)) {
        posix_spawn_file_actions_addclose(&actions, 2);
    } else if (stdio.errFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdio.errFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    if (!args.empty() && posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProgram::~BackgroundProgram() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);  // our own child, left running by a failed test
        Wait();
    }
}

void BackgroundProgram::Signal(int sig) const {
    // The guard matters: kill with -1 would signal every process this one may signal.
    if (m_pid > 0) kill(m_pid, sig);
}

// Gives the status once. After that m_pid is -1 and a further call returns -1 at once, whereas
// after a timeout the child runs on and can be waited for again.
int BackgroundProgram::Wait(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (m_pid > 0) {
        int status = 0;
        // WNOHANG returns at once, which lets the loop keep its limit; the child is asked before
        // the clock, so even a zero limit checks once.
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            m_end = Clock::now();
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

std::chrono::milliseconds BackgroundProgram::Elapsed() const {
    // An unset m_end with no child means the start failed, and time then counts to now. Otherwise
    // the end is the moment Wait noticed it, not the exact exit.
    const auto end = m_pid > 0 || m_end == Clock::time_point{} ? Clock::now() : m_end;
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - m_start);
}

std::string BackgroundProgram::Out() const { return ReadAll(m_out); }

std::string BackgroundProgram::Err() const { return ReadAll(m_err); }

// Reads the whole file again on each pass and does not watch the child, so a program that died
// without writing `text` costs the full limit.
bool BackgroundProgram::WaitForErr(const std::string& text, std::chrono::seconds limit) const {
    const auto end = Clock::now() + limit;
    while (Err().find(text) == std::string::npos) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

