// The share over real sockets on loopback: lines reach every client in order as they come, a
// client that stops reading is dropped while the others and the publisher go on, what clients
// send is thrown away, what was published before a stop still goes out, the number of clients
// is bounded, an address in use is refused by name, and UDP gets one datagram a line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "share/traffic_share.h"
#include "support/loopback.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ShareTarget Loopback(ShareKind kind = ShareKind::kTcp, uint16_t port = 0, std::string address = "127.0.0.1") {
    return {kind, std::move(address), port};
}

// A TCP client of the share; `receiveBuffer` > 0 makes its socket's buffer that small, so that
// one that stops reading fills up soon.
Socket Connect(uint16_t port, int receiveBuffer = 0) {
    Socket fd = ConnectToLoopback(port, receiveBuffer);
    EXPECT_TRUE(fd.valid()) << "no connection to port " << port;
    return fd;
}

// Reads until `text` holds `size` bytes, the peer closes, or `limit` passes. False on a close.
bool ReadBytes(int fd, std::string& text, size_t size, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (text.size() < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left <= 0ms) return true;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, size - text.size()), 0);
        if (n <= 0) return false;
        text.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// True once the peer has closed the connection (whatever it still had to read is skipped).
bool ClosedByPeer(int fd, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    }
    return false;
}

// Waits until `pred` holds: the share's thread changes its counters as it goes.
template <class Pred>
bool Eventually(Pred pred, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::string Numbered(int i) { return "!AIVDM,1,1,,A,line " + std::to_string(i) + ",0*00"; }

class TrafficShareTest : public ::testing::Test {
protected:
    void StartShare(TrafficShare::Limits limits = {}) {
        m_share = std::make_unique<TrafficShare>(limits);
        const std::optional<std::string> problem = m_share->Start(Loopback());
        ASSERT_FALSE(problem) << *problem;
        ASSERT_NE(m_share->LocalPort(), 0);
    }
    Socket Client(int receiveBuffer = 0) { return Connect(m_share->LocalPort(), receiveBuffer); }
    bool ClientsAre(size_t n) {
        return Eventually([&] { return m_share->ClientsNow() == n; });
    }

    std::unique_ptr<TrafficShare> m_share;
};

TEST_F(TrafficShareTest, EveryClientGetsEachLineInOrderAsItComesWithItsEndMadeCrLf) {
    StartShare();
    Socket a = Client();
    Socket b = Client();
    ASSERT_TRUE(ClientsAre(2));

    // Each line is read before the next is published: it goes out on its own, not once more
    // have gathered. What it came with (CR, LF, nothing) becomes one "\r\n".
    const std::pair<std::string, std::string> lines[] = {
        {"!AIVDO,1,1,,A,B5NJ;PP005l4ot5Isbl03wsUkP06,0*76\r", "!AIVDO,1,1,,A,B5NJ;PP005l4ot5Isbl03wsUkP06,0*76\r\n"},
        {"$AIALR,000000.00,002,A,V,AIS: Antenna VSWR exceeds limit*4A", "$AIALR,000000.00,002,A,V,AIS: Antenna VSWR exceeds limit*4A\r\n"},
        {"$AITXT,01,01,91,Frequency mismatch*55\r\n", "$AITXT,01,01,91,Frequency mismatch*55\r\n"},
        {"half\rline", "halfline\r\n"},
    };
    for (const auto& [published, expected] : lines) {
        m_share->Publish(published);
        for (const Socket* client : {&a, &b}) {
            std::string got;
            ASSERT_TRUE(ReadBytes(client->get(), got, expected.size()));
            EXPECT_EQ(got, expected);
        }
    }
    // Nothing of a line that is empty once its end is gone, nor of one far too long.
    m_share->Publish("\r");
    m_share->Publish(std::string(TrafficShare::kMaxLine + 1, 'x'));
    m_share->Publish("last");
    std::string got;
    ASSERT_TRUE(ReadBytes(a.get(), got, 6));
    EXPECT_EQ(got, "last\r\n");
    EXPECT_EQ(m_share->LinesPublished(), 5u);
}

TEST_F(TrafficShareTest, AClientThatStopsReadingIsDroppedWhileTheOtherGetsEveryLineAndPublishingNeverWaits) {
    StartShare({.maxClients = 8, .clientBuffer = 16 * 1024});
    Socket stalled = Client(4096);  // never read until the end
    Socket reader = Client();
    ASSERT_TRUE(ClientsAre(2));

    // The reader keeps up, as chart software does.
    std::mutex mutex;
    std::condition_variable changed;
    std::string received;
    std::atomic<bool> readerClosed{false};
    std::thread readerThread([&] {
        char buffer[8192];
        while (true) {
            const ssize_t n = ::recv(reader.get(), buffer, sizeof buffer, 0);
            if (n <= 0) break;
            std::lock_guard lock(mutex);
            received.append(buffer, static_cast<size_t>(n));
            changed.notify_all();
        }
        readerClosed.store(true);
        changed.notify_all();
    });

    std::string expected;
    Clock::duration slowest{0};
    int published = 0;
    // Batches of lines, each waited for by the reader: until the stalled client is dropped, then
    // as many again.
    int after = -1;
    while (after != 0 && published < 200000) {
        for (int i = 0; i < 50; ++i, ++published) {
            const std::string line = Numbered(published);
            const auto start = Clock::now();
            m_share->Publish(line);
            slowest = std::max(slowest, Clock::now() - start);
            expected += line + "\r\n";
        }
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return received.size() >= expected.size() || readerClosed.load(); }))
            << "the reader got " << received.size() << " of " << expected.size() << " bytes";
        ASSERT_FALSE(readerClosed.load()) << "the reader was dropped";
        if (after < 0 && m_share->ClientsDropped() == 1) after = 20;
        if (after > 0) --after;
    }
    EXPECT_EQ(m_share->ClientsDropped(), 1u) << "after " << published << " lines";
    EXPECT_EQ(m_share->ClientsNow(), 1u);
    ::shutdown(reader.get(), SHUT_RDWR);
    readerThread.join();
    EXPECT_EQ(m_share->LinesLost(), 0u);
    EXPECT_EQ(received, expected) << "the reader missed or reordered lines";
    // Bounded as generously as a loaded machine needs: one that waited on the stalled client
    // would hang here, or take its send's time-out.
    EXPECT_LT(slowest, 500ms);
    // The stalled client was cut off: after what it had taken, the connection ends.
    EXPECT_TRUE(ClosedByPeer(stalled.get()));
}

TEST_F(TrafficShareTest, WhatAClientSendsIsReadAndThrownAway) {
    StartShare();
    Socket talker = Client();
    Socket listener = Client();
    ASSERT_TRUE(ClientsAre(2));

    // Far more than the socket buffers hold: if nobody read it, the talker's sends would stop.
    const std::string chatter = std::string("$AIAIQ,VSD*hh\r\n") + std::string(64 * 1024, 'x');
    size_t sent = 0;
    const auto end = Clock::now() + 20s;
    while (sent < 8 * 1024 * 1024 && Clock::now() < end) {
        const ssize_t n = ::send(talker.get(), chatter.data(), chatter.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else {
            pollfd p{talker.get(), POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    EXPECT_GE(sent, 8u * 1024 * 1024) << "the share stopped reading what the client sent";

    // The talker is still served, and neither it nor the other hears anything of the chatter.
    m_share->Publish("after");
    for (const Socket* client : {&talker, &listener}) {
        std::string got;
        ASSERT_TRUE(ReadBytes(client->get(), got, 7));
        EXPECT_EQ(got, "after\r\n");
    }
    EXPECT_EQ(m_share->ClientsNow(), 2u);
}

TEST_F(TrafficShareTest, ClientsBeyondTheLimitAreClosedAtOnceAndAPlaceFreedIsTakenAgain) {
    StartShare({.maxClients = 2});
    Socket first = Client();
    Socket second = Client();
    ASSERT_TRUE(ClientsAre(2));
    Socket third = Client();
    EXPECT_TRUE(ClosedByPeer(third.get()));
    EXPECT_EQ(m_share->ClientsRefused(), 1u);

    m_share->Publish("kept");
    std::string got;
    ASSERT_TRUE(ReadBytes(second.get(), got, 6));
    EXPECT_EQ(got, "kept\r\n");

    // One leaves: the next one is served.
    { Socket gone = std::move(first); }
    ASSERT_TRUE(ClientsAre(1));
    Socket fourth = Client();
    ASSERT_TRUE(ClientsAre(2));
    m_share->Publish("next");
    got.clear();
    ASSERT_TRUE(ReadBytes(fourth.get(), got, 6));
    EXPECT_EQ(got, "next\r\n");
    EXPECT_EQ(m_share->ClientsRefused(), 1u);
}

TEST_F(TrafficShareTest, AnAddressInUseIsRefusedByNameAndStopFreesIt) {
    StartShare();
    const uint16_t port = m_share->LocalPort();
    Socket client = Client();
    ASSERT_TRUE(ClientsAre(1));

    TrafficShare second;
    const std::optional<std::string> problem = second.Start(Loopback(ShareKind::kTcp, port));
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, "127.0.0.1:" + std::to_string(port) + " is already in use");
    EXPECT_FALSE(second.Running());
    second.Publish("nowhere");  // not started: nothing, and no harm

    // Stop closes the clients; the port is free again at once.
    m_share->Stop();
    EXPECT_TRUE(ClosedByPeer(client.get()));
    m_share->Publish("after the stop");
    EXPECT_EQ(m_share->LinesPublished(), 0u);
    EXPECT_FALSE(second.Start(Loopback(ShareKind::kTcp, port)));
    EXPECT_TRUE(second.Running());
}

TEST_F(TrafficShareTest, WhatWasPublishedBeforeAStopStillReachesEveryReaderAndOneNotReadingDoesNotHoldTheStop) {
    StartShare();
    Socket reader = Client();
    Socket stalled = Client(4096);  // never reads
    ASSERT_TRUE(ClientsAre(2));
    std::string received;
    std::thread readerThread([&] { ReadBytes(reader.get(), received, SIZE_MAX, 30s); });

    // A command's last line (the answer it ended on) is published right before it stops sharing.
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        m_share->Publish(Numbered(i));
        expected += Numbered(i) + "\r\n";
    }
    const auto start = Clock::now();
    m_share->Stop();
    const auto stopping = Clock::now() - start;
    readerThread.join();
    EXPECT_EQ(received, expected) << "the reader got " << received.size() << " of " << expected.size() << " bytes";
    // The stalled client had its bounded wait and was closed; generous for a loaded machine.
    EXPECT_LT(stopping, 10s);
    EXPECT_TRUE(ClosedByPeer(stalled.get()));
}

TEST_F(TrafficShareTest, ListensOnIpv6Loopback) {
    TrafficShare share;
    if (std::optional<std::string> problem = share.Start(Loopback(ShareKind::kTcp, 0, "::1"))) {
        GTEST_SKIP() << "no IPv6 loopback here: " << *problem;
    }
    Socket fd(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(share.LocalPort());
    ASSERT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << errno;
    ASSERT_TRUE(Eventually([&] { return share.ClientsNow() == 1; }));
    share.Publish("six");
    std::string got;
    ASSERT_TRUE(ReadBytes(fd.get(), got, 5));
    EXPECT_EQ(got, "six\r\n");
}

TEST(TrafficShareUdp, SendsOneDatagramALine) {
    Socket receiver(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(receiver.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(receiver.get(), reinterpret_cast<sockaddr*>(&address), &size);

    TrafficShare share;
    const std::optional<std::string> problem = share.Start(Loopback(ShareKind::kUdp, ntohs(address.sin_port)));
    ASSERT_FALSE(problem) << *problem;
    const std::vector<std::string> lines{"!AIVDO,1,1,,A,first,0*00\r\n", "", "$GPRMC,second", "third\r"};
    for (const std::string& line : lines) share.Publish(line);

    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
        pollfd p{receiver.get(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << "datagram " << i;
        char buffer[2048];
        const ssize_t n = ::recv(receiver.get(), buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        got.emplace_back(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"!AIVDO,1,1,,A,first,0*00\r\n", "$GPRMC,second\r\n", "third\r\n"}));
    // Nothing else came: the empty line was not sent.
    share.Stop();
    pollfd p{receiver.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);
}

}  // namespace
