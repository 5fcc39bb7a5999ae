// The unit's traffic shared with chart software: every line received goes, ended with "\r\n", to
// each TCP client, or as one datagram to a UDP address. The receive thread only queues a line and
// signals; a thread of the share's own accepts clients, writes without blocking, reads and
// discards whatever a client sends (nothing a client says reaches the unit), and drops a client
// that stops reading once its buffer is full, so neither the port nor the other clients wait.
//
//   TrafficShare share;
//   if (auto problem = share.Start(target)) ...   // before the unit's port is opened
//   share.Publish(line);                            // on the receive thread, for every line
//   share.Stop();                                   // or the destructor
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "share/share_target.h"

class TrafficShare {
public:
    struct Limits {
        size_t maxClients = 8;             // the next one is accepted and closed at once
        size_t clientBuffer = 64 * 1024;   // bytes a client may have waiting; more drops it
        size_t queueBytes = 1024 * 1024;   // published and not yet taken by the share's thread
    };
    // The longest line shared: the unit's lines are far shorter, and one line must never be
    // able to fill a client's buffer on its own.
    static constexpr size_t kMaxLine = 1024;

    TrafficShare();
    explicit TrafficShare(Limits limits);
    ~TrafficShare();
    TrafficShare(const TrafficShare&) = delete;
    TrafficShare& operator=(const TrafficShare&) = delete;

    // Listens (TCP) or makes the socket (UDP) and starts the share's thread. On failure, the
    // words of why, naming the address: "127.0.0.1:10110 is already in use".
    std::optional<std::string> Start(const ShareTarget& target);
    // Queues one line for every client, its CR and LF taken off; never blocks. An empty line,
    // one longer than kMaxLine, and anything while not started are not shared.
    void Publish(std::string_view line);
    // Sends what was published before it (waiting at most a second for clients to take it),
    // then closes every client and the listener and ends the thread. Twice is fine.
    void Stop();

    bool Running() const { return m_running.load(); }
    // The port listened on (TCP), as bound: the one asked for, or the one given for port 0.
    uint16_t LocalPort() const { return m_localPort; }

    // For tests and the curious.
    size_t ClientsNow() const { return m_clientsNow.load(); }
    uint64_t ClientsDropped() const { return m_clientsDropped.load(); }  // stopped reading
    uint64_t ClientsRefused() const { return m_clientsRefused.load(); }  // over the limit
    uint64_t LinesPublished() const { return m_linesPublished.load(); }
    uint64_t LinesLost() const { return m_linesLost.load(); }  // the queue was full

private:
    struct Client {
        int fd = -1;
        std::string pending;  // bytes not yet taken by the socket, from `sent` on
        size_t sent = 0;
        bool closed = false;
        bool dropped = false;
    };

    std::optional<std::string> Listen(const ShareTarget& target, const sockaddr_storage& address, socklen_t size);
    std::optional<std::string> Connect(const ShareTarget& target, const sockaddr_storage& address, socklen_t size);
    void Run();
    void TakeQueue();
    // After a stop: what is queued goes out, waiting a bounded while for clients to take it.
    void FinishLines();
    void AcceptClients();
    void Discard(Client& client);
    // Writes what the client has waiting until the socket takes no more.
    void Flush(Client& client);
    void CloseSockets();

    const Limits m_limits;
    int m_wake = -1;      // eventfd: lines queued, or stop; lives as long as the object
    int m_wakeError = 0;  // why it could not be made
    int m_listener = -1;  // TCP
    int m_datagram = -1;  // UDP, connected to the target
    uint16_t m_localPort = 0;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};

    std::mutex m_queueMutex;
    std::string m_queue;  // lines, each ended with "\r\n"; none holds a CR or LF of its own

    std::vector<Client> m_clients;  // the share's thread's alone

    std::atomic<size_t> m_clientsNow{0};
    std::atomic<uint64_t> m_clientsDropped{0};
    std::atomic<uint64_t> m_clientsRefused{0};
    std::atomic<uint64_t> m_linesPublished{0};
    std::atomic<uint64_t> m_linesLost{0};
};
