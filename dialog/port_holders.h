// Which other process has a device open, as far as /proc shows (all processes for root, one's own
// otherwise). A terminal program that opens a port without a lock cannot be told from a free port
// by opening it; it can be seen here, so Find leaves its port alone.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

struct PortHolder {
    pid_t pid = 0;
    std::string name;  // /proc/<pid>/comm, e.g. "minicom"
};

// Another process (not this one) with `device` open, or nullopt when none can be seen.
std::optional<PortHolder> OtherHolderOf(const std::string& device);
