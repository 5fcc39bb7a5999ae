/*
 * Finds another process with a device open by comparing the descriptor links under /proc with the
 * device's resolved path. LookForHolder walks the process folders and has LookAt judge each one;
 * the first real holder ends the walk, while a process that may not be looked at only sets
 * `unseen`. For a pseudo-terminal the index found by PtyIndexOf is matched with ControllerIndex,
 * so that the process playing the device is passed over. ProgramNameOf then gives the raw name
 * that HolderAdvice matches.
 */
#include "link/port_holders.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>

#include "link/device_identity.h"

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// Digits only: a process's folder under /proc, a descriptor's entry under fd/.
bool IsNumber(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// N for "/dev/pts/N", else -1.
long PtyIndexOf(std::string_view path) {
    constexpr std::string_view kPts = "/dev/pts/";
    // "/dev/pts/ptmx" fails the digits test and gives -1, which switches off the controller check
    // in LookAt.
    if (!path.starts_with(kPts) || !IsNumber(path.substr(kPts.size()))) return -1;
    long n = -1;
    const std::string_view digits = path.substr(kPts.size());
    if (std::from_chars(digits.data(), digits.data() + digits.size(), n).ec != std::errc()) return -1;
    return n;
}

// The pseudo-terminal that a controller-end descriptor serves: "tty-index:" in its fdinfo.
long ControllerIndex(const std::string& procDir, const char* fd) {
    std::ifstream info(procDir + "/fdinfo/" + fd);
    std::string line;
    while (std::getline(info, line)) {
        constexpr std::string_view kKey = "tty-index:";
        if (!std::string_view(line).starts_with(kKey)) continue;
        std::string_view value = std::string_view(line).substr(kKey.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        long n = -1;
        if (std::from_chars(value.data(), value.data() + value.size(), n).ec != std::errc()) return -1;
        return n;
    }
    return -1;
}

// kFarSide needs both ends open in one process; kHidden means the descriptors may not be listed,
// so nothing is known about that process.
enum class Sight { kNone, kHolds, kFarSide, kHidden };

// How process `procDir` stands to `target`: holds it, is its far side, cannot be looked at.
Sight LookAt(const std::string& procDir, const std::string& target, long ptyIndex) {
    DirPtr fds(::opendir((procDir + "/fd").c_str()));
    if (!fds) return errno == EACCES || errno == EPERM ? Sight::kHidden : Sight::kNone;  // else gone already
    bool holds = false;
    bool controller = false;
    while (const dirent* e = ::readdir(fds.get())) {
        if (!IsNumber(e->d_name)) continue;  // "." and ".."
        char link[PATH_MAX];
        // readlink adds no terminating zero, so n is the only length there is. A descriptor closed
        // since readdir gives -1 and is skipped.
        const ssize_t n = ::readlink((procDir + "/fd/" + e->d_name).c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        const std::string_view opened(link, static_cast<size_t>(n));
        if (opened == target) {
            // No early return here: a later descriptor may turn out to be the controller end,
            // which changes the answer from kHolds to kFarSide.
            holds = true;
        } else if (ptyIndex >= 0 && (opened == "/dev/ptmx" || opened == "/dev/pts/ptmx") &&
                   ControllerIndex(procDir, e->d_name) == ptyIndex) {
            controller = true;
        }
    }
    if (!holds) return Sight::kNone;
    return controller ? Sight::kFarSide : Sight::kHolds;
}

}  // namespace

std::string ProgramNameOf(pid_t pid) {
    // The kernel cuts comm to 15 characters, so a name compared in HolderAdvice must fit in that.
    // A process that has gone fails the open and gives an empty name.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

HolderLook LookForHolder(const std::string& device) {
    HolderLook look;
    const std::string target = DeviceIdentity(device);
    const long ptyIndex = PtyIndexOf(target);
    DirPtr proc(::opendir("/proc"));
    if (!proc) {
        look.unseen = true;
        return look;
    }
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(proc.get())) {
        if (!IsNumber(e->d_name)) continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(e->d_name, nullptr, 10));
        // Our own descriptors would otherwise report this process as the other program.
        if (pid == self) continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        switch (LookAt(dir, target, ptyIndex)) {
            // A hidden process doesn't end the walk: a later one may be a holder we can name.
            case Sight::kHidden: look.unseen = true; break;
            case Sight::kHolds:
                look.holder = PortHolder{pid, ProgramNameOf(pid)};
                return look;
            case Sight::kNone:
            case Sight::kFarSide: break;
        }
    }
    return look;
}

std::string HolderAdvice(const std::string& program) {
    if (program == "ModemManager") {
        return "a modem manager tries out serial adapters for a while after they are plugged in: try again in a "
               "minute, or tell it to leave this adapter alone (a udev rule setting ID_MM_DEVICE_IGNORE=\"1\")";
    }
    if (program == "gpsd" || program == "gpsdctl") {
        return "the GPS daemon's hotplug took the adapter for a GPS receiver: set USBAUTO=\"false\" in "
               "/etc/default/gpsd, or stop it (sudo systemctl stop gpsd.socket gpsd)";
    }
    if (program.starts_with("brltty")) {
        return "the braille display driver claims some USB serial adapters: with no braille display attached, "
               "stop it (sudo systemctl stop brltty-udev.service brltty.service) or remove the brltty package";
    }
    if (program == "velmor" || program == "velmor-cli") return "another velmor uses the port: disconnect it there first";
    return "close the port in that program first";
}
