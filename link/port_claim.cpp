/*
 * Decides before an open whether a serial device is free, and puts the answer into words.
 * ClaimPort asks /proc first and the lock file second, so a program that wrote no lock is still
 * found, and our own lock is created only once nobody was seen. ExclusiveHoldReason does the /proc
 * look alone, for an open that already found the port held.
 */
#include "link/port_claim.h"

#include <sys/stat.h>

#include "text/escaped_text.h"
#include "link/port_holders.h"

namespace {

// "minicom (pid 4242)": a program's name is whatever it called itself, shown escaped.
std::string Named(const std::string& program, pid_t pid) {
    const std::string who = program.empty() ? "a process we cannot see" : EscapeControls(program);
    return who + " (pid " + std::to_string(pid) + ")";
}

}  // namespace

std::optional<std::string> ClaimPort(const std::string& device, PortLock& lock) {
    lock.Release();
    // Only a device node can be held; anything else fails the open in its own words.
    struct stat st{};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;

    const HolderLook seen = LookForHolder(device);
    if (seen.holder) {
        return "open in " + Named(seen.holder->name, seen.holder->pid) + "; " + HolderAdvice(seen.holder->name);
    }
    LockLook look;
    // kNoLock passes as free just like kTaken: a machine without a writable lock folder can still
    // open its ports.
    if (lock.Take(device, look) != PortLock::Outcome::kHeld) return std::nullopt;
    const std::string path = EscapeControls(LockFilePath(device));
    // An unreadable lock leaves the pid at 0, so it must be dealt with before the pid is turned
    // into a name.
    if (look.state == LockLook::kUnreadable) {
        return "a lock file that names no process, " + path + ", is in the way: remove it if no program uses the port";
    }
    const std::string program = ProgramNameOf(look.pid);
    return "locked by " + Named(program, look.pid) + " in " + path + "; " + HolderAdvice(program);
}

std::string ExclusiveHoldReason(const std::string& device) {
    const HolderLook seen = LookForHolder(device);
    std::string reason = "another program holds it exclusively";
    if (seen.holder) {
        reason += ": " + Named(seen.holder->name, seen.holder->pid) + "; " + HolderAdvice(seen.holder->name);
    } else if (seen.unseen) {
        reason += "; it may be a process we cannot see (another user's)";
    }
    return reason;
}
