// Runs a real program (velmor-cli above all) and collects what it says, with a generous limit so a
// hung run fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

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

#ifdef VELMOR_CLI_PATH
inline CliRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                     std::chrono::seconds limit = std::chrono::seconds(120)) {
    std::vector<std::string> argv{VELMOR_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, env, limit);
}
#endif
