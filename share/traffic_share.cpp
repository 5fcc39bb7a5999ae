#include "share/traffic_share.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "process/signal_free_thread.h"

namespace {

// How much one client may send us in one turn before the others get theirs: all of it is
// thrown away, but a client that floods must not starve the rest.
constexpr size_t kDiscardPerTurn = 64 * 1024;
constexpr int kBacklog = 16;
// How long a stop waits for clients to take the last lines: one that is not reading must not
// hold the command's end.
constexpr int kStopGraceMs = 1000;

std::string ErrorText(int error) { return std::system_category().message(error); }

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The target's numeric address as a socket address; nothing is looked up.
bool Resolve(const ShareTarget& target, sockaddr_storage& address, socklen_t& size) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = target.kind == ShareKind::kUdp ? SOCK_DGRAM : SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(target.address.c_str(), std::to_string(target.port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        return false;
    }
    size = static_cast<socklen_t>(found->ai_addrlen);
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    return true;
}

}  // namespace

TrafficShare::TrafficShare() : TrafficShare(Limits{}) {}

TrafficShare::TrafficShare(Limits limits) : m_limits(limits) {
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0) m_wakeError = errno;
}

TrafficShare::~TrafficShare() {
    Stop();
    CloseFd(m_wake);
}

std::optional<std::string> TrafficShare::Start(const ShareTarget& target) {
    const std::string where = ShareTargetText(target);
    if (m_running.load()) return "already sharing: " + where + " not started";
    if (m_wake < 0) return "cannot share on " + where + ": " + ErrorText(m_wakeError);
    sockaddr_storage address{};
    socklen_t size = 0;
    if (!Resolve(target, address, size)) return "cannot share on " + where + ": not a numeric address";
    std::optional<std::string> problem =
        target.kind == ShareKind::kUdp ? Connect(target, address, size) : Listen(target, address, size);
    if (problem) {
        CloseSockets();
        return problem;
    }
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.clear();
    }
    m_stop.store(false);
    m_running.store(true);
    if (!StartSignalFreeThread(m_thread, [this] { Run(); })) {
        m_running.store(false);
        CloseSockets();
        return "cannot share on " + where + ": no thread could be started";
    }
    return std::nullopt;
}

std::optional<std::string> TrafficShare::Listen(const ShareTarget& target, const sockaddr_storage& address, socklen_t size) {
    const std::string where = ShareTargetText(target);
    m_listener = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0) return "cannot listen on " + where + ": " + ErrorText(errno);
    // A restart right after a stop finds its port in TIME_WAIT; another listener still refuses it.
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        const int error = errno;
        if (error == EADDRINUSE) return where + " is already in use";
        if (error == EADDRNOTAVAIL) return "cannot listen on " + where + ": no such address on this machine";
        return "cannot listen on " + where + ": " + ErrorText(error);
    }
    if (::listen(m_listener, kBacklog) != 0) {
        const int error = errno;
        if (error == EADDRINUSE) return where + " is already in use";
        return "cannot listen on " + where + ": " + ErrorText(error);
    }
    sockaddr_storage bound{};
    socklen_t boundSize = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    m_localPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port)
                                              : ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    return std::nullopt;
}

std::optional<std::string> TrafficShare::Connect(const ShareTarget& target, const sockaddr_storage& address, socklen_t size) {
    const std::string where = ShareTargetText(target);
    m_datagram = ::socket(address.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_datagram < 0) return "cannot send to " + where + ": " + ErrorText(errno);
    // A plotter often listens on the network's broadcast address.
    const int on = 1;
    if (address.ss_family == AF_INET) ::setsockopt(m_datagram, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Connected, so that a network that cannot be reached is said now, not lost line by line.
    if (::connect(m_datagram, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        return "cannot send to " + where + ": " + ErrorText(errno);
    }
    m_localPort = 0;
    return std::nullopt;
}

void TrafficShare::Publish(std::string_view line) {
    if (!m_running.load() || line.size() > kMaxLine + 2) return;
    // The line's own CR and LF go (one inside would end it early for a reader); "\r\n" ends it.
    std::string shared;
    shared.reserve(line.size() + 2);
    for (char c : line) {
        if (c != '\r' && c != '\n') shared += c;
    }
    if (shared.empty() || shared.size() > kMaxLine) return;
    shared += "\r\n";
    bool wasEmpty = false;
    {
        std::lock_guard lock(m_queueMutex);
        if (m_queue.size() + shared.size() > m_limits.queueBytes) {
            m_linesLost.fetch_add(1);
            return;
        }
        wasEmpty = m_queue.empty();
        m_queue += shared;
    }
    m_linesPublished.fetch_add(1);
    // Only the first line of a batch wakes the thread: it takes the whole queue at once.
    if (wasEmpty) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

void TrafficShare::Stop() {
    if (m_thread.joinable()) {
        m_running.store(false);
        m_stop.store(true);
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    m_running.store(false);
    CloseSockets();
}

void TrafficShare::CloseSockets() {
    for (Client& client : m_clients) CloseFd(client.fd);
    m_clients.clear();
    m_clientsNow.store(0);
    CloseFd(m_listener);
    CloseFd(m_datagram);
}

void TrafficShare::Run() {
    std::vector<pollfd> fds;
    while (true) {
        if (m_stop.load()) {
            FinishLines();
            return;
        }
        fds.clear();
        fds.push_back({m_wake, POLLIN, 0});
        fds.push_back({m_listener >= 0 ? m_listener : m_datagram, POLLIN, 0});
        for (const Client& client : m_clients) {
            const bool waiting = client.pending.size() > client.sent;
            fds.push_back({client.fd, static_cast<short>(POLLIN | (waiting ? POLLOUT : 0)), 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;  // only a broken descriptor set gets here: nothing more can be shared
        }
        if (fds[0].revents != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
            if (m_stop.load()) continue;
            // A client whose connection is complete before a line is taken gets that line, even
            // when both woke this one poll.
            if (m_listener >= 0) AcceptClients();
            TakeQueue();
        }
        // The clients polled are the first ones of m_clients: any accepted below come after.
        for (size_t i = 0; i + 2 < fds.size(); ++i) {
            Client& client = m_clients[i];
            const short events = fds[i + 2].revents;
            if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) Discard(client);
            if ((events & POLLOUT) != 0 && !client.closed) Flush(client);
        }
        if (fds[1].revents != 0) {
            if (m_listener >= 0) {
                AcceptClients();
            } else {
                // Nothing is taken from whoever answers on the datagram socket.
                char scrap[2048];
                while (::recv(m_datagram, scrap, sizeof scrap, MSG_DONTWAIT) >= 0) {
                }
            }
        }
        for (Client& client : m_clients) {
            if (!client.closed) continue;
            if (client.dropped) m_clientsDropped.fetch_add(1);
            CloseFd(client.fd);
        }
        std::erase_if(m_clients, [](const Client& client) { return client.fd < 0; });
        m_clientsNow.store(m_clients.size());
    }
}

void TrafficShare::FinishLines() {
    // The lines published before the stop still go: the last ones are often the answer a
    // command ended on.
    TakeQueue();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMs);
    std::vector<pollfd> fds;
    std::vector<Client*> waiting;
    while (true) {
        fds.clear();
        waiting.clear();
        for (Client& client : m_clients) {
            if (client.closed || client.sent == client.pending.size()) continue;
            fds.push_back({client.fd, POLLOUT, 0});
            waiting.push_back(&client);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (fds.empty() || left.count() <= 0) return;
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) return;
        for (size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) waiting[i]->closed = true;
            else if ((fds[i].revents & POLLOUT) != 0) Flush(*waiting[i]);
        }
    }
}

void TrafficShare::TakeQueue() {
    std::string lines;
    {
        std::lock_guard lock(m_queueMutex);
        lines.swap(m_queue);
    }
    if (lines.empty()) return;
    if (m_datagram >= 0) {
        // One datagram a line: a lost one is a lost line, as UDP goes.
        size_t from = 0;
        while (from < lines.size()) {
            const size_t end = lines.find("\r\n", from) + 2;
            ::send(m_datagram, lines.data() + from, end - from, MSG_DONTWAIT | MSG_NOSIGNAL);
            from = end;
        }
        return;
    }
    for (Client& client : m_clients) {
        if (client.closed) continue;
        if (client.pending.size() - client.sent + lines.size() > m_limits.clientBuffer) Flush(client);
        if (client.closed) continue;
        if (client.pending.size() - client.sent + lines.size() > m_limits.clientBuffer) {
            // It has stopped reading: it goes, and the others and the port go on.
            client.closed = true;
            client.dropped = true;
            continue;
        }
        if (client.sent == client.pending.size()) {
            client.pending.clear();
            client.sent = 0;
        } else if (client.sent > m_limits.clientBuffer / 2) {
            client.pending.erase(0, client.sent);
            client.sent = 0;
        }
        client.pending += lines;
        Flush(client);
    }
}

void TrafficShare::AcceptClients() {
    while (true) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // none left (EAGAIN), or one that gave up before it was taken
        if (m_clients.size() >= m_limits.maxClients) {
            m_clientsRefused.fetch_add(1);  // counted before the client can see it
            ::close(fd);
            continue;
        }
        // Each line as it comes, not when enough have gathered.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_clients.push_back(Client{fd, {}, 0, false, false});
        m_clientsNow.store(m_clients.size());
    }
}

void TrafficShare::Discard(Client& client) {
    char scrap[4096];
    size_t taken = 0;
    while (taken < kDiscardPerTurn) {
        const ssize_t n = ::recv(client.fd, scrap, sizeof scrap, MSG_DONTWAIT);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) client.closed = true;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

void TrafficShare::Flush(Client& client) {
    while (client.sent < client.pending.size()) {
        const ssize_t n = ::send(client.fd, client.pending.data() + client.sent, client.pending.size() - client.sent,
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            client.sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        client.closed = true;  // gone
        return;
    }
}
