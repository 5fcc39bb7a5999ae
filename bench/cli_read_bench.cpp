// velmor-cli read from start to exit against the simulated unit paced at 38400 baud, measured
// side by side with the time its bytes need on the line and with the program's own start-up
// (velmor-cli --version), in one run. Prints one table; it never passes or fails.
//
//   cli_read_bench [ROUNDS]     (default 20)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "protocol/sentences.h"
#include "sim/sim_unit.h"
#include "sim/unit_sentences.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the tool with its output thrown away; the wall time in milliseconds, or -1.
double TimeRun(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    SimUnit unit(SimOptions{.instant = false, .keepLog = false});
    if (!unit.Start()) {
        std::fprintf(stderr, "cli_read_bench: %s\n", unit.LastError().c_str());
        return 1;
    }
    // The bytes of one Read: the eight queries and the unit's eight replies.
    size_t bytes = 0;
    for (std::string_view q : kQueryBurst) bytes += q.size() + BuildReply(q.substr(0, q.size() - 1), unit.Config()).size();
    const double lineMs = static_cast<double>(bytes) * 10.0 / 38400.0 * 1000.0;

    std::vector<double> reads, starts;
    for (int i = 0; i < rounds; ++i) {
        const double start = TimeRun({VELMOR_CLI_PATH, "--version"});
        const double read = TimeRun({VELMOR_CLI_PATH, "read", "--port", unit.TerminalPath()});
        if (start < 0 || read < 0) {
            std::fprintf(stderr, "cli_read_bench: a run failed\n");
            return 1;
        }
        starts.push_back(start);
        reads.push_back(read);
    }
    const double read = Median(reads), start = Median(starts);
    std::printf("| rounds | bytes on the line | line time (ms) | program start (ms) | read, start to exit (ms) | "
                "read - start - line (ms) |\n|---|---|---|---|---|---|\n");
    std::printf("| %d | %zu | %.1f | %.1f | %.1f | %.1f |\n", rounds, bytes, lineMs, start, read, read - start - lineMs);
    return 0;
}
