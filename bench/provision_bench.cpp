// velmor-cli provision at scale: N simulated units on N pseudo-terminals, each paced at 38400 baud,
// one plan row each. For every N the whole plan is run side by side with a single `write` of one
// of the same units, alternating, so that both see the same machine; the tool's peak resident
// memory (from wait4) and its peak thread count (sampled from /proc) are taken on every run.
//
//   provision_bench [--units 1,5,20,50] [--rounds 3]
//
// Prints one Markdown table row per N (medians over the rounds). A figure, never pass or fail.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/sim_unit.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Measures the tool by spawning it, sampling its thread count while it runs and reaping it for its
// exit status and resource usage. For each unit count, main starts the units, writes a plan with
// one row for each, then alternates a single write with the whole plan. Each run yields one
// RunFigures, whose values are collected per round and reduced to one table row. The units live
// only for their own count's pass. A failed run is reported and makes the program exit with 1.
struct RunFigures {
    // Stays -1 when the tool could not be spawned.
    int status = -1;
    double seconds = 0;
    long peakRssKiB = 0;
    int peakThreads = 0;
    double cpuSeconds = 0;  // user and system time of the tool
};

// Returns 0 when the process or the line is not there, which leaves a running maximum unchanged.
int ThreadsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // "Threads:" is 8 characters long, and atoi skips the white space after it: "Threads:", a
        // tab and "7" give 7.
        if (line.starts_with("Threads:")) return std::atoi(line.c_str() + 8);
    }
    return 0;
}

// Runs velmor-cli with its output thrown away, watching its threads until it ends.
RunFigures RunTool(std::vector<std::string> args) {
    // Inserted before argv is built, because argv points into these strings and they must not move
    // afterwards.
    args.insert(args.begin(), VELMOR_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    RunFigures figures;
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly; the untouched figures then carry status -1.
    if (spawned != 0) return figures;
    for (;;) {
        // The child stays unreaped until wait4 below returns its pid, so the number cannot pass to
        // another process while /proc is read.
        figures.peakThreads = std::max(figures.peakThreads, ThreadsOf(pid));
        int status = 0;
        rusage usage{};
        // WNOHANG returns at once, so the loop can go on sampling. The usage covers this child
        // alone, whereas RUSAGE_CHILDREN would give the largest peak of all children reaped so
        // far.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // Follows the shell's convention: a tool killed by signal 9 gives 137.
            figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            figures.peakRssKiB = usage.ru_maxrss;
            const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
            figures.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
            return figures;
        }
        // Sets the resolution: a thread peak shorter than the pause can be missed, and the
        // measured time can run over by about as much.
        std::this_thread::sleep_for(2ms);
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values: with 4 values, the third.
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<int> ParseCounts(const char* text) {
    std::vector<int> out;
    std::stringstream in(text);
    // "1,5,20" gives 1, 5 and 20.
    for (std::string item; std::getline(in, item, ',');) out.push_back(std::atoi(item.c_str()));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {1, 5, 20, 50};
    int rounds = 3;
    // Options are taken in pairs; a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--units") == 0) counts = ParseCounts(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    // An array and not a pointer to a literal, since mkdtemp overwrites the X characters in place.
    char dirTemplate[] = "/tmp/velmor-provision-bench-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) return 1;
    const std::filesystem::path dir = dirTemplate;
    unsigned cores = std::thread::hardware_concurrency();

    std::printf("cores: %u, rounds: %d, units paced at 38400 baud\n\n", cores, rounds);
    std::printf("| units | one write (s) | whole plan (s) | plan / write | peak RSS write (MiB) | "
                "peak RSS plan (MiB) | peak threads plan | CPU plan (s) | rows ok |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    int failures = 0;
    for (const int n : counts) {
        std::vector<std::unique_ptr<SimUnit>> units;
        std::string plan = "port,mmsi,name\n";
        for (int i = 0; i < n; ++i) {
            units.push_back(std::make_unique<SimUnit>(SimOptions{.instant = false, .keepLog = false}));
            if (!units.back()->Start()) {
                std::fprintf(stderr, "unit %d did not start: %s\n", i, units.back()->LastError().c_str());
                return 1;
            }
            // Unit 3 gets the number 413000003 and the name "UNIT 3", so no two rows are alike.
            plan += units.back()->TerminalPath() + "," + std::to_string(413000000 + i) + ",UNIT " + std::to_string(i) + "\n";
        }
        const std::string planPath = (dir / ("plan" + std::to_string(n) + ".csv")).string();
        // The temporary stream closes at the end of this statement, so the plan is on disk before
        // the tool opens it.
        std::ofstream(planPath) << plan;

        std::vector<double> single, whole, ratio, rssSingle, rssWhole, threads, cpu;
        int ok = 0;
        for (int r = 0; r < rounds; ++r) {
            // The unit is also the plan's first row; RunTool returns only after the tool has
            // ended, so the two runs do not share the port. The value changes with the round.
            const RunFigures one = RunTool({"write", "--port", units[0]->TerminalPath(), "--set", "groupId=" + std::to_string(r)});
            const RunFigures all = RunTool({"provision", planPath, "--json"});
            if (one.status != 0 || all.status != 0) {
                std::fprintf(stderr, "N=%d round %d: write exited %d, provision exited %d\n", n, r, one.status, all.status);
                ++failures;
            }
            ok += all.status == 0;
            single.push_back(one.seconds);
            whole.push_back(all.seconds);
            // Taken within a round, from two neighbouring runs; the table shows the median of
            // these ratios, not the ratio of the medians.
            ratio.push_back(all.seconds / one.seconds);
            rssSingle.push_back(one.peakRssKiB / 1024.0);
            rssWhole.push_back(all.peakRssKiB / 1024.0);
            threads.push_back(all.peakThreads);
            cpu.push_back(all.cpuSeconds);
        }
        // Threads are the exception among the figures: the highest peak over the rounds is
        // printed, not the median.
        std::printf("| %d | %.2f | %.2f | %.2f | %.1f | %.1f | %.0f | %.2f | %d of %d runs |\n", n, Median(single),
                    Median(whole), Median(ratio), Median(rssSingle), Median(rssWhole),
                    *std::max_element(threads.begin(), threads.end()), Median(cpu), ok, rounds);
        std::fflush(stdout);
    }
    // With an error code remove_all reports a failure without throwing, so a failed clean-up does
    // not affect the exit status.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return failures == 0 ? 0 : 1;
}
