// The UUCP lock file that serial programs on Linux agree on: /var/lock/LCK..<name> (on Debian
// /var/lock is /run/lock) holds the pid of the program using the port, in ASCII, ten characters
// wide, and a line feed:
//
//   /var/lock/LCK..ttyUSB0   "      4242\n"
//
// The name is the device node's path below /dev, links followed, with '/' as '_' (ttyUSB0,
// pts_3). A lock whose process no longer exists is stale: anyone may remove it.
#pragma once

#include <mutex>
#include <string>
#include <sys/types.h>

// The lock file for `device`; empty for a path that no lock can name.
std::string LockFilePath(const std::string& device);

struct LockLook {
    enum State {
        kNone,        // no lock file
        kStale,       // it names a process that is gone
        kLive,        // it names a process that exists (pid)
        kUnreadable,  // it exists but names no process: nobody can tell whether it is in use
    } state = kNone;
    pid_t pid = 0;
};

// What the lock file at `lockPath` says. A lock that names this process counts as live only while
// a PortLock of this process holds it (else a former process with the same pid left it).
LockLook LookAtLock(const std::string& lockPath);

// A UUCP lock held by this process; released (the file removed) by Release or the destructor.
class PortLock {
public:
    enum class Outcome {
        kTaken,   // the lock file is ours
        kHeld,    // a live or unreadable lock names the device (`look` says which)
        kNoLock,  // no lock can be taken here (no lock folder, no right to write it): go on without
    };

    PortLock() = default;
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;
    ~PortLock() { Release(); }

    // Removes a stale lock, then creates ours in one step (a link of a finished file, so that
    // nobody ever reads it half written).
    Outcome Take(const std::string& device, LockLook& look);
    // Removes the lock file if it still names this process. Does nothing when none is held.
    void Release();

private:
    std::mutex m_mutex;
    std::string m_path;  // the lock file held; empty when none
};
