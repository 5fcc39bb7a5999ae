// Whether a serial device is ours to open: every front end asks before it opens a port, so that
// no query burst reaches a port that another program is using. A port counts as held when
//   - another process has it open (as /proc shows; see port_holders.h),
//   - a live UUCP lock names it (see port_lock.h), or
//   - it is held exclusively (TIOCEXCL): the open itself finds that out, root included.
// The words say who holds it and, for the usual holders on a desktop, what to do.
#pragma once

#include <optional>
#include <string>

#include "link/port_lock.h"

// Before opening `device`: nullopt when no other program holds it, and then `lock` holds our
// UUCP lock on it if one can be taken there; else why it is busy ("open in minicom (pid 4242);
// close the port in that program first"), and `lock` holds nothing.
std::optional<std::string> ClaimPort(const std::string& device, PortLock& lock);

// Why a port that turned out to be held exclusively is busy, in the same words.
std::string ExclusiveHoldReason(const std::string& device);
