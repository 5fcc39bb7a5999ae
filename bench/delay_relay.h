// A TCP relay that holds every chunk for a while in each direction: a bench's stand-in for a far
// network (50 ms each way is 100 ms of round trip). One thread serves every connection.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback.h"

// Relays bytes through one worker thread that accepts, receives and sends in a single poll loop.
// What is read from one side of a pair is queued on the other with a due time, and is written once
// that time has passed. The end of a stream travels through the same queue, so it cannot overtake
// data. The listeners are complete before the thread starts and stay unchanged, which lets Port()
// read them without a lock; the pairs belong to the thread until the destructor has woken and
// joined it.
class DelayRelay {
public:
    // Relays each of `targets` (loopback ports) from a port of its own, holding chunks `delay`.
    DelayRelay(const std::vector<uint16_t>& targets, std::chrono::milliseconds delay) : m_delay(delay) {
        for (const uint16_t target : targets) {
            Listener l;
            l.target = target;
            l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in a = LoopbackAddress(0);
            socklen_t size = sizeof a;
            ::bind(l.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            ::listen(l.fd, 8);
            ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&a), &size);
            // getsockname has replaced the requested port 0 with the one the kernel picked.
            l.port = ntohs(a.sin_port);
            m_listeners.push_back(l);
        }
        m_wake = ::eventfd(0, EFD_CLOEXEC);
        // Started last, because Run reads the listeners and the wake descriptor without a lock.
        m_thread = std::thread(&DelayRelay::Run, this);
    }
    ~DelayRelay() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        // The join comes before any close: the thread may still be polling or using these
        // descriptors.
        m_thread.join();
        for (const Listener& l : m_listeners) ::close(l.fd);
        for (const auto& p : m_pairs) {
            ::close(p->side[0].fd);
            ::close(p->side[1].fd);
        }
        ::close(m_wake);
    }
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    // The relay's port in front of targets[i].
    uint16_t Port(size_t i) const { return m_listeners[i].port; }

private:
    using Clock = std::chrono::steady_clock;
    struct Listener {
        int fd = -1;
        uint16_t port = 0;
        uint16_t target = 0;
    };
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    struct Side {
        int fd = -1;
        std::deque<Chunk> toSend;  // what the other side sent, held until due
        // Set when reading from this descriptor has ended; queued chunks can still be sent to it.
        bool closed = false;
    };
    struct Pair {
        Side side[2];  // 0: the client, 1: the target
    };

    void Accept(const Listener& l) {
        const int client = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;
        // Left blocking until connect() returns, so that its result is known here and a refused
        // target closes the client at once.
        const int target = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = LoopbackAddress(l.target);
        if (::connect(target, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(target);
            return;
        }
        ::fcntl(target, F_SETFL, ::fcntl(target, F_GETFL) | O_NONBLOCK);
        // Without TCP_NODELAY small chunks could wait for acknowledgements and add to the
        // configured delay.
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(target, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto pair = std::make_unique<Pair>();
        pair->side[0].fd = client;
        pair->side[1].fd = target;
        m_pairs.push_back(std::move(pair));
    }

    void Run() {
        for (;;) {
            // The order is wake, listeners, then two entries per pair; the index `at` below walks
            // the same order. A closed side keeps its entry so that later ones do not shift.
            std::vector<pollfd> fds{{m_wake, POLLIN, 0}};
            for (const Listener& l : m_listeners) fds.push_back({l.fd, POLLIN, 0});
            Clock::time_point next = Clock::time_point::max();
            for (const auto& p : m_pairs) {
                for (const Side& s : p->side) {
                    fds.push_back({s.closed ? -1 : s.fd, POLLIN, 0});  // poll skips a negative descriptor
                    // The front chunk is the earliest of its queue, since each due time is a
                    // steady clock reading plus the same delay.
                    if (!s.toSend.empty()) next = std::min(next, s.toSend.front().due);
                }
            }
            int timeout = -1;
            if (next != Clock::time_point::max()) {
                // Rounded up: with 0.4 ms left, truncating to 0 would spin until the chunk is due.
                // An overdue chunk gives 0, and with nothing queued the -1 waits for a descriptor.
                timeout = static_cast<int>(std::max<int64_t>(
                    0, std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count()));
            }
            ::poll(fds.data(), fds.size(), timeout);
            // Chunks still held are dropped; the destructor closes the sockets.
            if (fds[0].revents & POLLIN) return;
            size_t at = 1;
            for (const Listener& l : m_listeners) {
                if (fds[at++].revents & POLLIN) Accept(l);
            }
            const Clock::time_point now = Clock::now();
            for (const auto& p : m_pairs) {
                for (int s = 0; s < 2; ++s) {
                    Side& from = p->side[s];
                    Side& to = p->side[1 - s];
                    // Accept may just have appended pairs that have no entry in fds; they sit at
                    // the end, so the bounds check skips them until the next round.
                    if (at < fds.size() && (fds[at].revents & (POLLIN | POLLHUP | POLLERR)) && !from.closed) {
                        char buffer[4096];
                        const ssize_t n = ::recv(from.fd, buffer, sizeof buffer, 0);
                        if (n > 0) {
                            // Read at 1000 ms with a delay of 50 ms, a chunk is due at 1050 ms.
                            // Bytes beyond the 4096 are reported again by the next poll.
                            to.toSend.push_back({now + m_delay, std::string(buffer, static_cast<size_t>(n))});
                        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                            from.closed = true;
                            to.toSend.push_back({now + m_delay, std::string()});  // the close, delayed too
                        }
                    }
                    ++at;
                }
            }
            for (const auto& p : m_pairs) {
                for (Side& s : p->side) {
                    while (!s.toSend.empty() && s.toSend.front().due <= Clock::now()) {
                        Chunk& c = s.toSend.front();
                        // Empty can only mean the close, as received chunks hold at least one
                        // byte. Only the write half is shut, so the opposite direction keeps
                        // flowing.
                        if (c.bytes.empty()) {
                            ::shutdown(s.fd, SHUT_WR);
                        } else {
                            const ssize_t n = ::send(s.fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
                            if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
                            if (n > 0 && static_cast<size_t>(n) < c.bytes.size()) {
                                // If 600 of 1000 bytes were taken, the other 400 stay in front
                                // with their old due time, which keeps the stream in order.
                                c.bytes.erase(0, static_cast<size_t>(n));
                                break;
                            }
                        }
                        // Also reached when send fails for good: dropping the chunk lets the queue
                        // empty, which the removal of the pair below waits for.
                        s.toSend.pop_front();
                    }
                }
            }
            // A pair both of whose sides have closed and delivered everything is done.
            std::erase_if(m_pairs, [](const std::unique_ptr<Pair>& p) {
                const bool done = p->side[0].closed && p->side[1].closed && p->side[0].toSend.empty() && p->side[1].toSend.empty();
                if (done) {
                    ::close(p->side[0].fd);
                    ::close(p->side[1].fd);
                }
                return done;
            });
        }
    }

    std::chrono::milliseconds m_delay;
    std::vector<Listener> m_listeners;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    int m_wake = -1;
    std::thread m_thread;
};
