// Runs a real program (velmor-cli above all) and collects what it says, with a generous limit so a
// hung run fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/read_all.h"

struct CliRun {
    int status = -1;  // the exit status; 128 + n when killed by signal n; -1 when it did not start
    std::string out;
    std::string err;
    std::chrono::milliseconds elapsed{0};
};

// argv[0] is the program's path. `env` entries ("NAME=value") are added to, or replace, this
// process's environment. Standard input is /dev/null.
CliRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                  std::chrono::seconds limit = std::chrono::seconds(120));

// What a background program's standard descriptors are. By default standard input is /dev/null
// and standard output and error go to files of their own.
struct ChildStdio {
    std::vector<int> closed;  // started without these (of 0, 1, 2)
    std::string outPath;      // standard output on this file (/dev/full) instead
    int outFd = -1;           // or on this descriptor (a pipe's end), which the caller keeps
    int inFd = -1;            // standard input from this descriptor (a terminal), else /dev/null
    int errFd = -1;           // standard error on this descriptor (a terminal), which the caller keeps
};

// A program running in the background, for what RunProgram cannot do: a signal half way, odd
// standard descriptors. Killed and reaped if it still runs when the object goes.
class BackgroundProgram {
public:
    // `dir` holds the files its output goes to.
    BackgroundProgram(const std::vector<std::string>& argv, const std::string& dir, const ChildStdio& stdio = {},
                       const std::vector<std::string>& env = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    // While it runs (for what /proc tells of it); -1 once reaped.
    int Pid() const { return m_pid; }
    void Signal(int sig) const;
    // The exit status, or 128 + the signal that ended it; -1 when it has not ended within `limit`.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(60));
    // From its start to its end (or to now).
    std::chrono::milliseconds Elapsed() const;
    std::string Out() const;
    std::string Err() const;
    // Waits until standard error holds `text`.
    bool WaitForErr(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30)) const;

private:
    int m_pid = -1;
    std::string m_out;
    std::string m_err;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_end{};
};

#ifdef VELMOR_CLI_PATH
inline CliRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                     std::chrono::seconds limit = std::chrono::seconds(120)) {
    std::vector<std::string> argv{VELMOR_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, env, limit);
}

// velmor-cli started in the background, its output going to files in `dir`.
class BackgroundCli : public BackgroundProgram {
public:
    BackgroundCli(const std::vector<std::string>& args, const std::string& dir, const ChildStdio& stdio = {})
        : BackgroundProgram(CliArgv(args), dir, stdio) {}

private:
    static std::vector<std::string> CliArgv(const std::vector<std::string>& args) {
        std::vector<std::string> argv{VELMOR_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
};
#endif
