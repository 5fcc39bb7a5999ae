/*
 * Turns a host and port into a connected, non-blocking TCP socket, or into an errno and a message.
 * Resolve first tries the host as a numeric address; otherwise it passes the name to a detached
 * thread and waits on an event in the Lookup they share. ConnectBefore then tries the addresses in
 * order, while ResolveBefore only lists them as text. One deadline and one cancel descriptor serve
 * both waits, so time spent on the name is taken from the time left to connect.
 */
#include "link/net_connect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "text/escaped_text.h"

namespace {

using Clock = IoClock;

struct AddrInfoFree {
    void operator()(addrinfo* a) const {
        if (a != nullptr) ::freeaddrinfo(a);
    }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoFree>;

// One lookup handed to a resolver thread. Whoever is last (the thread, or the caller who waited)
// frees it; an answer nobody waits for any more is freed by the thread.
struct Lookup {
    // Guards `rc` and `result`, which the resolver thread writes and the waiting caller reads.
    std::mutex mutex;
    AddrList result;
    int rc = EAI_SYSTEM;
    int event = -1;
    // Runs when the last shared_ptr goes. Closing the event any earlier, when the caller gives up,
    // could let the late thread write to a descriptor number that has been reused.
    ~Lookup() {
        if (event >= 0) ::close(event);
    }
};

std::string GaiProblem(const std::string& host, int rc) {
    const std::string shown = EscapeControls(host);
    switch (rc) {
        case EAI_NONAME:
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
            return "no host is called " + shown;
        case EAI_AGAIN: return shown + " could not be looked up now (the name server did not answer)";
        default: return shown + " could not be looked up: " + ::gai_strerror(rc);
    }
}

struct Resolved {
    AddrList list;
    int error = 0;
    std::string problem;
};

Resolved Resolve(const std::string& host, uint16_t port, Clock::time_point deadline, int cancelFd) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // With AI_NUMERICHOST a name fails at once instead of starting a lookup, so this call can run
    // on the caller's thread.
    hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    // An address needs no name server: answered here and now.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) return {AddrList(found), 0, {}};

    // Now names are allowed; AI_ADDRCONFIG leaves out address families for which this machine has
    // no address configured.
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    auto lookup = std::make_shared<Lookup>();
    lookup->event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (lookup->event < 0) return {nullptr, errno, "no event for the name lookup: " + std::string(std::strerror(errno))};
    // Everything is captured by value, because the thread may outlive this call and its
    // parameters.
    std::thread([lookup, host, service, hints] {
        addrinfo* answer = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &answer);
        std::lock_guard lock(lookup->mutex);
        lookup->rc = rc;
        lookup->result.reset(answer);
        // An eventfd takes exactly eight bytes, and a non-zero count makes it readable. The result
        // is stored before this write, and the lock is still held, so a caller woken by it waits
        // on the mutex until the thread is done.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(lookup->event, &one, sizeof one);
    }).detach();
    const TimedIoResult waited = WaitBefore(lookup->event, POLLIN, deadline, cancelFd);
    // Returning here only drops the caller's share of the Lookup; the thread keeps its own until
    // getaddrinfo returns.
    if (waited.cancelled) return {nullptr, ECANCELED, "stopped while looking up " + EscapeControls(host)};
    if (waited.timedOut) return {nullptr, ETIMEDOUT, EscapeControls(host) + " was not looked up in time"};
    if (waited.failed) return {nullptr, errno, "the name lookup failed: " + std::string(std::strerror(errno))};
    std::lock_guard lock(lookup->mutex);
    if (lookup->rc != 0) return {nullptr, lookup->rc == EAI_SYSTEM ? errno : ENOENT, GaiProblem(host, lookup->rc)};
    return {std::move(lookup->result), 0, {}};
}

// An address of another family gives an empty text, which ResolveBefore leaves out.
std::string AddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

std::string Where(const PortUrl& url) {
    // A colon in the host means an IPv6 address, which needs brackets to keep its own colons apart
    // from the port's: "::1" with port 4000 is shown as "[::1]:4000".
    const bool v6 = url.host.find(':') != std::string::npos;
    return (v6 ? "[" + EscapeControls(url.host) + "]" : EscapeControls(url.host)) + ":" + std::to_string(url.port);
}

}  // namespace

HostAddresses ResolveBefore(const std::string& host, IoClock::time_point deadline, int cancelFd) {
    // The port is only there to fill the parameter; it does not appear in the texts returned.
    Resolved r = Resolve(host, 1, deadline, cancelFd);
    HostAddresses out{{}, r.error, std::move(r.problem)};
    for (const addrinfo* a = r.list.get(); a != nullptr; a = a->ai_next) {
        std::string text = AddressText(a->ai_addr);
        // Keeps the first occurrence of each text, so the resolver's order is preserved without
        // repeats.
        if (!text.empty() && std::find(out.numeric.begin(), out.numeric.end(), text) == out.numeric.end()) {
            out.numeric.push_back(std::move(text));
        }
    }
    return out;
}

NetConnectResult ConnectBefore(const PortUrl& url, IoClock::time_point deadline, int cancelFd) {
    Resolved r = Resolve(url.host, url.port, deadline, cancelFd);
    if (r.list == nullptr) return {-1, r.error, std::move(r.problem)};
    NetConnectResult last{-1, EHOSTUNREACH, "no address of " + Where(url) + " could be reached"};
    // Each address in turn, as long as time is left: a host with an IPv6 address that the network
    // does not route still has its IPv4 one.
    for (const addrinfo* a = r.list.get(); a != nullptr; a = a->ai_next) {
        // Non-blocking from the start, so that connect() returns at once and the waiting is done
        // by WaitBefore, which knows the deadline and the cancel event.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            last = {-1, errno, "no socket for " + Where(url) + ": " + std::strerror(errno)};
            continue;
        }
        // Stays 0 when connect() succeeds immediately, which skips the wait and goes straight to
        // the success branch.
        int error = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                const TimedIoResult waited = WaitBefore(fd, POLLOUT, deadline, cancelFd);
                if (waited.cancelled) {
                    ::close(fd);
                    return {-1, ECANCELED, "stopped while connecting to " + Where(url)};
                }
                // A time-out ends the whole call, not just this address, since the deadline is
                // shared by them all.
                if (waited.timedOut) {
                    ::close(fd);
                    return {-1, ETIMEDOUT, Where(url) + " did not take the connection in time"};
                }
                // Ready, or the socket reported an error: its own status says which.
                socklen_t size = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            }
        }
        if (error == 0) {
            // Sentences are short and a reply is awaited after each burst: no waiting for more to send.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
            // The caller owns the descriptor from here on; each failing path closes it before
            // leaving or trying the next address.
            return {fd, 0, {}};
        }
        ::close(fd);
        last = {-1, error,
                error == ECONNREFUSED ? Where(url) + " refused the connection (nothing listens there)"
                                      : "cannot connect to " + Where(url) + ": " + std::strerror(error)};
        // Checked after a failed attempt, so a quick refusal moves on to the next address only
        // while time is left. The last failure is the one reported.
        if (Clock::now() >= deadline) break;
    }
    return last;
}
