/*
 * Plays a serial device server on loopback for one client at a time, with a thread of its own.
 * That thread accepts a connection, then reads it until the client goes, keeping the line's bytes
 * and the COM port requests and answering Telnet negotiation as the mode demands. Test threads
 * read those records under one mutex and use the client's descriptor under another, so a slow
 * reader of the first does not hold up a send. An eventfd watched in both the accept and the read
 * loop ends the thread.
 */
#include "support/port_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/telnet_codec.h"

using namespace telnet;

PortServer::PortServer(Mode mode) : m_mode(mode) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 in the zeroed address lets the kernel choose a free port, and getsockname tells
    // which. If a step fails, m_port stays 0.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_listen, 4) == 0 &&
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        m_port = ntohs(address.sin_port);
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    // Started last: the thread polls both descriptors from its first step.
    m_thread = std::thread(&PortServer::Run, this);
}

PortServer::~PortServer() {
    // Nobody reads the eventfd, so this one write stays visible to both loops: Serve returns
    // first, then Run closes the client and returns at its next poll. The join must come before
    // the closes, as the thread still polls these descriptors.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake);
}

std::string PortServer::Url() const {
    return std::string(m_mode == Mode::kRaw ? "socket" : "rfc2217") + "://127.0.0.1:" + std::to_string(m_port);
}

void PortServer::Send(const std::string& bytes) {
    std::string wire;
    if (m_mode == Mode::kRaw) {
        wire = bytes;
    } else {
        TelnetCodec::EncodeData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wire);
    }
    std::lock_guard lock(m_clientMutex);  // the server closes the client's descriptor under it
    const int fd = m_client.load();
    // Without a client the bytes are dropped. MSG_NOSIGNAL turns a write to a vanished client into
    // an error instead of a SIGPIPE that would end the test program.
    if (fd >= 0) [[maybe_unused]] const ssize_t n = ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
}

std::string PortServer::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::string PortServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Looks at a fresh copy every 5 ms, so the mutex is free between looks. A limit of zero gives
// false without looking.
bool PortServer::WaitForReceived(const std::string& part, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (Received().find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void PortServer::Drop() {
    // A client's connection is made before the server has taken it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_client.load() < 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int fd = -1;
    {
        // The lock must end with this block: Run needs it to clear m_client, which the wait below
        // looks for. The shutdown makes the server's recv return 0, and so Serve return.
        std::lock_guard lock(m_clientMutex);
        fd = m_client.load();
        if (fd < 0) return;
        ::shutdown(fd, SHUT_RDWR);
    }
    // Gone once the server has closed it: anything sent after that is reset.
    while (m_client.load() == fd && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void PortServer::Run() {
    for (;;) {
        pollfd p[2] = {{m_wake, POLLIN, 0}, {m_listen, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        // Checked before the listener, so a waiting connection cannot delay the end.
        if (p[0].revents & POLLIN) return;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before m_client is set: whoever sees the client finds it in Accepted() too.
        ++m_accepted;
        m_client.store(fd);
        Serve(fd);
        // Held over both the store and the close, so that Send cannot use a number the kernel has
        // already given to another descriptor.
        std::lock_guard lock(m_clientMutex);
        m_client.store(-1);
        ::close(fd);
    }
}

// The server's half of the protocol, just enough to play each mode.
void PortServer::Serve(int fd) {
    // Kept outside the read loop, as a Telnet sequence may be split between two reads.
    enum class State { kData, kIac, kVerb, kSub, kSubIac } state = State::kData;
    uint8_t verb = 0;
    std::string sub;
    const auto say = [fd](std::string bytes) { [[maybe_unused]] const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); };
    const auto three = [](uint8_t a, uint8_t b, uint8_t c) { return std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)}; };
    for (;;) {
        pollfd p[2] = {{m_wake, POLLIN, 0}, {fd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        if (p[0].revents & POLLIN) return;
        uint8_t buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        std::lock_guard lock(m_mutex);
        if (m_mode == Mode::kRaw) {
            m_received.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const uint8_t b = buffer[i];
            switch (state) {
                case State::kData:
                    if (b == kIac) state = State::kIac; else m_received.push_back(static_cast<char>(b));
                    break;
                case State::kIac:
                    if (b == kIac) {
                        m_received.push_back(static_cast<char>(kIac));
                        state = State::kData;
                    } else if (b == kSb) {
                        sub.clear();
                        state = State::kSub;
                    } else if (b >= kWill) {
                        verb = b;
                        state = State::kVerb;
                    } else {
                        state = State::kData;
                    }
                    break;
                case State::kVerb:
                    // Set before the silent mode leaves, or the next data byte would be taken for
                    // an option.
                    state = State::kData;
                    if (m_mode == Mode::kSilent) break;
                    if (verb == kWill && b == kOptionComPort) {
                        say(three(kIac, m_mode == Mode::kRefusesComPort ? kDont : kDo, kOptionComPort));
                    } else if (verb == kWill) {
                        say(three(kIac, kDo, b));
                    } else if (verb == kDo) {
                        say(three(kIac, kWill, b));
                    }
                    break;
                case State::kSub:
                    if (b == kIac) state = State::kSubIac; else sub.push_back(static_cast<char>(b));
                    break;
                case State::kSubIac:
                    if (b == kIac) {
                        sub.push_back(static_cast<char>(kIac));
                        state = State::kSub;
                        break;
                    }
                    state = State::kData;
                    // sub holds the option, the command, then the value.
                    if (sub.size() < 2 || static_cast<uint8_t>(sub[0]) != kOptionComPort) break;
                    // Recorded before any answer goes out, and also in the modes that give none.
                    m_requests.push_back(sub[1]);
                    if (m_mode == Mode::kSilent || m_mode == Mode::kRefusesComPort) break;
                    {
                        std::string value = sub.substr(2);
                        // 0x2580 is 9600, high byte first. The length 4 is needed because the text
                        // starts with NULs.
                        if (sub[1] == 1 && m_mode == Mode::kOtherBaudRate) value = std::string("\0\0\x25\x80", 4);
                        // An answer carries the request's code plus 100: request 1 is answered by
                        // 101.
                        std::string answer = {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kOptionComPort),
                                              static_cast<char>(sub[1] + 100)};
                        // Doubles a 0xFF inside the value, which the client would otherwise read
                        // as the start of the closing IAC SE.
                        TelnetCodec::EncodeData(reinterpret_cast<const uint8_t*>(value.data()), value.size(), answer);
                        answer += std::string{static_cast<char>(kIac), static_cast<char>(kSe)};
                        say(answer);
                    }
                    break;
            }
        }
    }
}
