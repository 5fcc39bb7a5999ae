// velmor-cli provision over the network: N simulated units behind Debian's ser2net (RFC 2217
// accepters on loopback), against N local ones, side by side in one run (the plans alternate, so
// both see the same machine); then the same network plan through a relay that holds every chunk
// `--delay-ms` in each direction (50 ms: 100 ms of round trip).
//
//   network_provision_bench [--units 20] [--rounds 3] [--delay-ms 50]
//
// Prints one Markdown table row per setting (medians over the rounds). A figure, never pass or fail.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "delay_relay.h"
#include "sim/sim_unit.h"
#include "support/scratch_dir.h"
#include "support/ser2net_server.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    int status = -1;
    double seconds = 0;
};

Run RunProvision(const std::string& plan) {
    std::vector<std::string> args{VELMOR_CLI_PATH, "provision", plan, "--json"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Setting {
    const char* name;
    std::string plan;
    std::vector<double> seconds;
    int ok = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int units = 20;
    int rounds = 3;
    int delayMs = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--units") == 0) units = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--delay-ms") == 0) delayMs = std::max(0, std::atoi(argv[i + 1]));
    }
    if (!Ser2netInstalled()) {
        std::fprintf(stderr, "ser2net is not installed (sudo apt-get install ser2net)\n");
        return 1;
    }
    ScratchDir dir("velmor-network-bench");
    // The local units, and as many again behind ser2net.
    std::vector<std::unique_ptr<SimUnit>> local, remote;
    std::vector<std::string> remoteDevices;
    for (int i = 0; i < units; ++i) {
        for (auto* set : {&local, &remote}) {
            set->push_back(std::make_unique<SimUnit>(SimOptions{.instant = false, .keepLog = false}));
            if (!set->back()->Start()) {
                std::fprintf(stderr, "a unit did not start: %s\n", set->back()->LastError().c_str());
                return 1;
            }
        }
        remoteDevices.push_back(remote.back()->TerminalPath());
    }
    Ser2netServer server(remoteDevices, dir.Path().string());
    if (!server.Ready()) {
        std::fprintf(stderr, "ser2net did not start: %s\n", server.Output().c_str());
        return 1;
    }
    std::vector<uint16_t> targets;
    for (int i = 0; i < units; ++i) {
        const std::string url = server.Rfc2217Url(static_cast<size_t>(i));
        targets.push_back(static_cast<uint16_t>(std::atoi(url.substr(url.rfind(':') + 1).c_str())));
    }
    DelayRelay relay(targets, std::chrono::milliseconds(delayMs));

    const std::string delayed = "ser2net, " + std::to_string(2 * delayMs) + " ms round trip";
    std::vector<Setting> settings = {{"local pseudo-terminals", "port,mmsi,name\n", {}, 0},
                                     {"ser2net on loopback", "port,mmsi,name\n", {}, 0},
                                     {delayed.c_str(), "port,mmsi,name\n", {}, 0}};
    for (int i = 0; i < units; ++i) {
        const std::string values = "," + std::to_string(413000000 + i) + ",UNIT " + std::to_string(i) + "\n";
        settings[0].plan += local[static_cast<size_t>(i)]->TerminalPath() + values;
        settings[1].plan += server.Rfc2217Url(static_cast<size_t>(i)) + values;
        settings[2].plan += "rfc2217://127.0.0.1:" + std::to_string(relay.Port(static_cast<size_t>(i))) + values;
    }
    for (size_t s = 0; s < settings.size(); ++s) {
        const std::string path = (dir.Path() / ("plan" + std::to_string(s) + ".csv")).string();
        std::ofstream(path) << settings[s].plan;
        settings[s].plan = path;
    }

    std::printf("units: %d, rounds: %d, units paced at 38400 baud\n\n", units, rounds);
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        for (Setting& s : settings) {
            const Run run = RunProvision(s.plan);
            if (run.status != 0) {
                std::fprintf(stderr, "%s, round %d: provision exited %d\n", s.name, r, run.status);
                ++failures;
            }
            s.ok += run.status == 0;
            s.seconds.push_back(run.seconds);
        }
    }
    const double base = Median(settings[0].seconds);
    std::printf("| units on | whole plan (s) | to local | rows ok |\n|---|---|---|---|\n");
    for (const Setting& s : settings) {
        std::printf("| %s | %.2f | %.2f | %d of %d runs |\n", s.name, Median(s.seconds), Median(s.seconds) / base, s.ok, rounds);
    }
    return failures == 0 ? 0 : 1;
}
