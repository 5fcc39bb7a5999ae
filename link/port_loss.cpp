#include "link/port_loss.h"

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "text/escaped_text.h"

namespace {

// The terminal itself says it has gone: it reports a hang-up now, or its node no longer names it.
bool TerminalConfirmsLoss(int fd, const std::string& devicePath) {
    pollfd p{fd, 0, 0};  // POLLHUP is reported whatever is asked for
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP)) return true;
    struct stat open{};
    struct stat node{};
    if (::fstat(fd, &open) != 0) return false;
    if (::stat(devicePath.c_str(), &node) != 0) return errno == ENOENT || errno == ENOTDIR;
    return node.st_rdev != open.st_rdev;
}

}  // namespace

PortLoss JudgeFailure(const TimedIoResult& r, bool network, int fd, const std::string& devicePath) {
    if (!r.failed || r.cancelled) return PortLoss::kNone;
    if (network) {
        if (r.error == ECONNRESET) return PortLoss::kServerReset;
        if (r.error == EPIPE || (r.error == 0 && r.hungUp)) return PortLoss::kServerClosed;
        return PortLoss::kNone;
    }
    if (r.error == ENODEV) return PortLoss::kDeviceGone;
    if (r.error == EIO || (r.error == 0 && r.hungUp)) {
        return TerminalConfirmsLoss(fd, devicePath) ? PortLoss::kDeviceGone : PortLoss::kNone;
    }
    return PortLoss::kNone;
}

std::string PortLossWords(PortLoss loss, std::chrono::milliseconds afterOpen) {
    char after[40];
    std::snprintf(after, sizeof after, "after %.1f s", static_cast<double>(afterOpen.count()) / 1000.0);
    switch (loss) {
        case PortLoss::kNone: return {};
        case PortLoss::kDeviceGone:
            return std::string("the device went away ") + after + " (removed, or its other end closed)";
        case PortLoss::kServerClosed: return std::string("the server closed the connection ") + after;
        case PortLoss::kServerReset: return std::string("the server reset the connection ") + after;
    }
    return {};
}

std::string PortLabel(const std::string& name, const std::string& device) {
    std::string label = EscapeControls(name);
    if (name != device) label += " (" + EscapeControls(device) + ")";
    return label;
}
