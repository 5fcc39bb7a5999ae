// velmor-sim: a simulated AIS unit on a pseudo-terminal, for the demo and for trying the tool
// without hardware. Prints the port to open as its first line, then answers until SIGINT/SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "process/standard_descriptors.h"
#include "sim/sim_unit.h"

namespace {

constexpr const char* kUsage =
    "usage: velmor-sim [--link PATH] [--device PATH] [--instant] [--fault NAME]... [--slow-ms N]\n"
    "                  [--split-ms N] [--traffic-rate N] [--seed N] [--no-gps] [--fresh-mmsi-every N]\n"
    "                  [--far-stations] [--sart-active]\n"
    "\n"
    "A simulated AIS unit at 38400 baud. It prints the path of the port to open on its first line\n"
    "and runs until interrupted.\n"
    "\n"
    "  --link PATH     also make PATH a symbolic link to that port (removed on exit)\n"
    "  --device PATH   serve a real serial device instead of a new pseudo-terminal\n"
    "  --instant       answer at once instead of at the line's real rate\n"
    "  --fault NAME    misbehave; repeatable. NAME is one of:\n"
    "                  silent, no-vsd, ignore-config, corrupt-write, split, noise, slow,\n"
    "                  long-line, vanish, busy (its own AIS traffic between replies, from\n"
    "                  start to stop), cut (half a sentence and no line feed after the reply\n"
    "                  to the VSD query that ends a burst), refuse-tx (the transmit switch\n"
    "                  keeps its value whatever it is told), stray-byte (a stray byte before\n"
    "                  the \"$\" of each MID reply), bad-checksum (each SSD reply's checksum is\n"
    "                  wrong), mute-after-config (once configured, answers the VSD query alone),\n"
    "                  early-report (one own position report right behind the first VSD reply,\n"
    "                  in the same write, and none after), no-utc (own position reports carry\n"
    "                  time stamp 60), low-accuracy (own position reports say low accuracy and\n"
    "                  no RAIM), stale-name (after a Write the own static report keeps the old\n"
    "                  name for a minute), no-heading (own position reports carry heading 511:\n"
    "                  no heading sensor)\n"
    "  --slow-ms N     the pause before each reply under 'slow' (default 400)\n"
    "  --split-ms N    the pause inside each reply under 'split' and before 'vanish' (default 150)\n"
    "  --traffic-rate N  lines a second of traffic under 'busy', 1 to 5000 (default 20;\n"
    "                    more than 38,400 baud carries, about 70, only with --instant)\n"
    "  --seed N        the traffic's sequence: the same seed gives the same lines (default 1)\n"
    "  --no-gps        the unit has no position: its own reports say \"not available\"\n"
    "  --far-stations  under 'busy', also stations farther round at fixed places: a base station,\n"
    "                  an aid to navigation, a SAR aircraft, a SART (testing), a ship heard only in\n"
    "                  long-range reports, and one whose position is 250 nm off; the harbour's\n"
    "                  ships ride at anchor and the own position holds still\n"
    "  --sart-active   as --far-stations, and the SART says \"SART ACTIVE\" (an alarm)\n"
    "  --fresh-mmsi-every N  under 'busy', every N ships' messages one comes from a ship never\n"
    "                  heard before (default 0: the same fleet throughout)\n"
    "  --help          this text\n";

// Returns the exit status so that main can write "return Usage(...)"; 64 tells a bad command line
// from the 1 that main returns when the unit cannot start.
int Usage(const char* problem) {
    std::fprintf(stderr, "velmor-sim: %s\n%s", problem, kUsage);
    return 64;
}

// The whole text has to be one decimal number: "20x" fails because parsing stops at the x, and ""
// fails because nothing was parsed. strtol clamps an overflowing value to LONG_MAX or LONG_MIN, so
// the range check refuses it as long as the limits lie inside those two. On failure `out` keeps
// its value.
bool Number(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Same parsing as Number, with a fixed range of 0 to 600000 (ten minutes). `out` is the option
// field itself, so it changes only once the text has been accepted.
bool Milliseconds(const char* text, std::chrono::milliseconds& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 600000) return false;
    out = std::chrono::milliseconds(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: the pseudo-terminal must never take the number of a closed
    // standard output, or the port's path would be printed onto the line.
    if (!OpenStandardDescriptors()) return 1;
    SimOptions options;
    // With the log on, the unit stores each byte and line it receives, which would grow without
    // end in a process that runs until interrupted.
    options.keepLog = false;
    // Gathered as bits because the unit is built only after the whole command line has been read;
    // naming a fault twice changes nothing.
    uint32_t faults = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that lacks its value matches no branch below and ends in the final else, hence
        // the double wording of that message. Whatever follows counts as the value, even another
        // option: "--link --instant" asks for a link named "--instant".
        const bool hasValue = i + 1 < argc;
        // Acts as soon as it is reached: a bad option before it still wins, and those after it are
        // not looked at.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--instant") {
            options.instant = true;
        } else if (arg == "--link" && hasValue) {
            options.linkPath = argv[++i];
        } else if (arg == "--device" && hasValue) {
            options.devicePath = argv[++i];
        } else if (arg == "--fault" && hasValue) {
            const std::optional<SimFault> f = SimFaultByName(argv[++i]);
            if (!f) return Usage("unknown fault");
            faults |= static_cast<uint32_t>(*f);
        } else if (arg == "--slow-ms" && hasValue) {
            if (!Milliseconds(argv[++i], options.slowDelay)) return Usage("--slow-ms wants 0 to 600000");
        } else if (arg == "--split-ms" && hasValue) {
            if (!Milliseconds(argv[++i], options.splitPause)) return Usage("--split-ms wants 0 to 600000");
        } else if (arg == "--traffic-rate" && hasValue) {
            long rate = 0;
            if (!Number(argv[++i], 1, static_cast<long>(kMaxTrafficRate), rate)) return Usage("--traffic-rate wants 1 to 5000");
            options.trafficRate = static_cast<int>(rate);
        } else if (arg == "--seed" && hasValue) {
            long seed = 0;
            // The upper limit fits both a 32-bit long and the uint32_t it is cast to.
            if (!Number(argv[++i], 0, 2147483647, seed)) return Usage("--seed wants 0 to 2147483647");
            options.trafficSeed = static_cast<uint32_t>(seed);
        } else if (arg == "--fresh-mmsi-every" && hasValue) {
            long every = 0;
            if (!Number(argv[++i], 0, 1000000, every)) return Usage("--fresh-mmsi-every wants 0 to 1000000");
            options.freshMmsiEvery = static_cast<uint32_t>(every);
        } else if (arg == "--no-gps") {
            options.noGps = true;
        } else if (arg == "--far-stations") {
            options.farStations = true;
        } else if (arg == "--sart-active") {
            // Enough without --far-stations, since the unit turns the far stations on whenever
            // this is set.
            options.sartActive = true;
        } else {
            return Usage("unknown option or missing value");
        }
    }

    // Block the stop signals before the unit's thread starts, so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Left unblocked, a hang-up would end the process by default, skipping Stop and leaving the
    // --link symbolic link behind.
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SimUnit unit(options);
    // Set before Start, so that the faults already hold for the first line the unit receives.
    for (const SimFaultName& f : kSimFaultNames) {
        if (faults & static_cast<uint32_t>(f.fault)) unit.SetFault(f.fault);
    }
    if (!unit.Start()) {
        std::fprintf(stderr, "velmor-sim: %s\n", unit.LastError().c_str());
        return 1;
    }
    // Printed only after Start has succeeded, so a script can open the port as soon as it reads
    // the line. Without the flush, a piped stdout would hold the path back in its buffer while the
    // loop below runs.
    std::printf("%s\n", unit.TerminalPath().c_str());
    std::fflush(stdout);

    // Wake now and then to notice a unit that has vanished: then there is nothing left to serve.
    const timespec tick{0, 200'000'000};
    // A timeout or an interrupted wait returns -1, which matches no signal and leads back to the
    // Vanished check, so a vanished unit is noticed within about 0.2 s. Both ways out of the loop
    // lead to exit status 0.
    while (!unit.Vanished()) {
        const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
        if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) break;
    }
    // Joins the unit's thread, so the counts read below are final.
    unit.Stop();
    // What a long run compares with what the tool counted.
    if (unit.HasFault(SimFault::kBusy)) {
        // Goes to stderr, which leaves the port's path as the only line on stdout.
        std::fprintf(stderr, "velmor-sim: %llu traffic lines sent, %llu dropped (nobody read them)\n",
                     static_cast<unsigned long long>(unit.TrafficLinesSent()),
                     static_cast<unsigned long long>(unit.TrafficLinesDropped()));
    }
    return 0;
}
