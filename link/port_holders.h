// Which other process has a serial device open, as far as /proc shows (every process for root,
// one's own user's otherwise). A terminal program that opens a port without a lock cannot be told
// from a free port by opening it; it can be seen here.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

struct PortHolder {
    pid_t pid = 0;
    std::string name;  // /proc/<pid>/comm, e.g. "minicom"; empty when it cannot be read
};

struct HolderLook {
    std::optional<PortHolder> holder;  // the first other process seen with the device open
    // Some processes' descriptors could not be looked at (another user's): one of them may hold
    // the device unseen, and only its lock or its exclusive flag can tell.
    bool unseen = false;
};

// Another process with `device` open. Not this one, and not the far side of a pseudo-terminal: a
// process that also holds the terminal's controller end plays the device itself (a simulated
// unit, a serial-over-network bridge), it is not another user of the port.
HolderLook LookForHolder(const std::string& device);

// The program name of process `pid` (its comm), or empty when it cannot be read.
std::string ProgramNameOf(pid_t pid);

// What to do about a program that is known to hold serial adapters on a desktop (a modem
// manager, the GPS daemon's hotplug, a braille driver, another velmor), in one clause; a general
// word for any other.
std::string HolderAdvice(const std::string& program);
