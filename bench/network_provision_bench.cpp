// velmor-cli provision over the network: N simulated units behind Debian's ser2net (RFC 2217
// accepters on loopback), against N local ones, side by side in one run (the plans alternate, so
// both see the same machine); then the same network plan through a relay that holds every chunk
// `--delay-ms` in each direction (50 ms: 100 ms of round trip).
//
//   network_provision_bench [--units 20] [--rounds 3] [--delay-ms 50]
//
// Prints one Markdown table row per setting (medians over the rounds). A figure, never pass or fail.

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
#include "support/cli_process.h"
#include "support/scratch_dir.h"
#include "support/ser2net_server.h"

namespace {

// The whole plan, as a real process; its output is kept and not looked at.
CliRun RunProvision(const std::string& plan) { return RunProgram({VELMOR_CLI_PATH, "provision", plan, "--json"}); }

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
            const CliRun run = RunProvision(s.plan);
            if (run.status != 0) {
                std::fprintf(stderr, "%s, round %d: provision exited %d\n", s.name, r, run.status);
                ++failures;
            }
            s.ok += run.status == 0;
            s.seconds.push_back(std::chrono::duration<double>(run.elapsed).count());
        }
    }
    const double base = Median(settings[0].seconds);
    std::printf("| units on | whole plan (s) | to local | rows ok |\n|---|---|---|---|\n");
    for (const Setting& s : settings) {
        std::printf("| %s | %.2f | %.2f | %d of %d runs |\n", s.name, Median(s.seconds), Median(s.seconds) / base, s.ok, rounds);
    }
    return failures == 0 ? 0 : 1;
}
