// Reaching a network port: the host's name resolved and a TCP connection made, both within one
// deadline and ended at once by a cancel event. Nothing here blocks past the deadline: the
// resolver, which has no time-out of its own, runs on a thread of its own that is left to finish
// alone when the deadline passes.
#pragma once

#include <string>
#include <vector>

#include "link/port_url.h"
#include "link/timed_io.h"

struct NetConnectResult {
    int fd = -1;       // a connected, non-blocking TCP socket; -1 on failure
    int error = 0;     // errno of the failure (ECONNREFUSED, ETIMEDOUT, ENOENT for no such host, ECANCELED)
    std::string problem;  // the failure in a few words, naming the host and port
};

// `cancelFd` is an eventfd (-1 for none); when it is readable the attempt ends with ECANCELED.
NetConnectResult ConnectBefore(const PortUrl& url, IoClock::time_point deadline, int cancelFd);

struct HostAddresses {
    std::vector<std::string> numeric;  // each address as text ("127.0.0.1", "::1"), in the resolver's order
    int error = 0;
    std::string problem;
};
// The host's addresses, resolved within the deadline.
HostAddresses ResolveBefore(const std::string& host, IoClock::time_point deadline, int cancelFd);
