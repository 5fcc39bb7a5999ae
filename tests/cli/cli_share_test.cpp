// velmor-cli --share end to end: the simulated unit on a pseudo-terminal, real sockets on
// loopback as the chart software's side, and a real position daemon decoding the shared feed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ais/ais_encoder.h"
#include "protocol/sentences.h"
#include "replay/recording_format.h"
#include "support/ais_test_messages.h"
#include "sim/sim_unit.h"
#include "support/cli_process.h"
#include "support/loopback.h"
#include "support/scratch_dir.h"
#include "support/ser2net_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kGpsdPath = "/usr/sbin/gpsd";
constexpr const char* kGpspipePath = "/usr/bin/gpspipe";
// What a client says, as chart software might: if any of it reached the unit, the unit's log
// would show it (it logs every line it receives).
constexpr std::string_view kChatter = "$PAMC,Q,MID,0,*3E\r\n$ECAIQ,VSD*32\r\n$PAMC,S,SHARE,9*00\r\n";

// A client of the share, once it listens; an invalid socket when it never does within `limit`.
Socket ConnectWhenListening(uint16_t port, std::chrono::seconds limit = 20s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (Socket fd = ConnectToLoopback(port); fd.valid()) return fd;
        std::this_thread::sleep_for(5ms);
    }
    return Socket();
}

// Everything the share sends `fd` until it closes the connection (the command's end).
std::string ReadUntilClosed(int fd, std::chrono::seconds limit = 60s) {
    std::string text;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// The lines of a feed: each must end with "\r\n" and hold no other CR or LF.
std::vector<std::string> FeedLines(const std::string& feed) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < feed.size()) {
        const size_t end = feed.find("\r\n", from);
        EXPECT_NE(end, std::string::npos) << "an unfinished line at the end: " << feed.substr(from);
        if (end == std::string::npos) break;
        lines.push_back(feed.substr(from, end - from));
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
        from = end + 2;
    }
    return lines;
}

size_t CountStarting(const std::vector<std::string>& lines, std::string_view start) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.starts_with(start) ? 1 : 0;
    return n;
}

// A unit with its own traffic on the air (own reports twice a second), optionally slow to answer
// so that a client has connected long before a read ends.
class CliShareTest : public ::testing::Test {
protected:
    void StartUnit(bool slow = false) {
        m_unit = std::make_unique<SimUnit>(
            SimOptions{.slowDelay = 150ms, .trafficRate = 20, .trafficSeed = 3, .ownReportPeriod = 500ms});
        m_unit->SetFault(SimFault::kBusy);
        if (slow) m_unit->SetFault(SimFault::kSlow);
        ASSERT_TRUE(m_unit->Start()) << m_unit->LastError();
    }
    std::string Dir() const { return m_dir.Path().string(); }

    ScratchDir m_dir{"velmor-share"};
    std::unique_ptr<SimUnit> m_unit;
};

TEST_F(CliShareTest, MonitorSharesEachLineWithEveryClientInOrderAsItComesAndNoClientReachesTheUnit) {
    StartUnit();
    const uint16_t port = FreeLoopbackPort();
    BackgroundCli cli({"monitor", "--port", m_unit->TerminalPath(), "--seconds", "3", "--share=" + std::to_string(port)}, Dir());
    Socket first = ConnectWhenListening(port);
    ASSERT_GE(first.get(), 0) << cli.Err();
    Socket second = ConnectWhenListening(port);
    ASSERT_GE(second.get(), 0);
    ASSERT_EQ(::send(first.get(), kChatter.data(), kChatter.size(), MSG_NOSIGNAL), static_cast<ssize_t>(kChatter.size()));

    // A line comes while the command still listens: each goes on as it arrives.
    std::string feed;
    while (feed.find("\r\n") == std::string::npos) {
        pollfd p{first.get(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 20000), 1) << "no line within 20 s";
        char buffer[512];
        const ssize_t n = ::recv(first.get(), buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        feed.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(cli.Wait(0s), -1) << "the command had ended before its first line was shared";

    feed += ReadUntilClosed(first.get());
    const std::string later = ReadUntilClosed(second.get());
    ASSERT_EQ(cli.Wait(), 0) << cli.Err();
    EXPECT_EQ(cli.Err().find("warning"), std::string::npos) << cli.Err();

    const std::vector<std::string> lines = FeedLines(feed);
    EXPECT_GE(lines.size(), 20u);
    EXPECT_GE(CountStarting(lines, "!AIVDO,"), 3u) << feed;
    // Whole sentences, as the unit sent them; only the first may be the tail of one that was on
    // the line when the port opened (shared as it came, as everything received is).
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("!") || lines[i].starts_with("$")) << i << ": " << lines[i];
    }
    // The second client, connected a moment later, got the same lines from where it came in.
    ASSERT_FALSE(later.empty());
    EXPECT_TRUE(feed.ends_with(later)) << "the clients' feeds differ";
    // Monitor sends nothing, and nothing of the client's reached the unit.
    EXPECT_EQ(m_unit->ReceivedBytes(), "");
}

// A replay shares what it plays when --share asks for it: the received lines, not the sent ones.
TEST_F(CliShareTest, AReplayWithShareSharesTheLinesItPlays) {
    const std::string path = Dir() + "/session.txt";
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.Write(0, TrafficDirection::kNote, "Connected");  // the clock starts here
    for (int i = 0; i < 3; ++i) {
        for (const std::string& s : EncodeAisSentences(Position(1, 413000001 + i, 31.2, 121.4))) {
            writer.Write(1500 + i * 100, TrafficDirection::kReceived, s);
        }
        writer.Write(1500 + i * 100, TrafficDirection::kSent, "$PAMC,Q,MID*2A\r\n");
    }
    ASSERT_TRUE(writer.Close());
    const uint16_t port = FreeLoopbackPort();
    BackgroundCli cli({"monitor", "--replay", path, "--speed", "1", "--share=" + std::to_string(port)}, Dir());
    Socket client = ConnectWhenListening(port);
    ASSERT_GE(client.get(), 0) << cli.Err();
    const std::vector<std::string> lines = FeedLines(ReadUntilClosed(client.get()));
    ASSERT_EQ(cli.Wait(), 0) << cli.Err();
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(CountStarting(lines, "!AIVDM,"), 3u);
}

TEST_F(CliShareTest, ReadAndWriteShareTheirWholeRunAndTheUnitHearsOnlyTheirOwnSentences) {
    StartUnit(/*slow=*/true);
    {
        SCOPED_TRACE("read");
        const uint16_t port = FreeLoopbackPort();
        BackgroundCli cli({"read", "--port", m_unit->TerminalPath(), "--share=127.0.0.1:" + std::to_string(port)}, Dir());
        Socket client = ConnectWhenListening(port);
        ASSERT_GE(client.get(), 0) << cli.Err();
        ::send(client.get(), kChatter.data(), kChatter.size(), MSG_NOSIGNAL);
        const std::vector<std::string> lines = FeedLines(ReadUntilClosed(client.get()));
        ASSERT_EQ(cli.Wait(), 0) << cli.Err();
        // The unit's replies and its traffic between them; what velmor-cli sent is not shared.
        EXPECT_EQ(CountStarting(lines, "$AIVSD,"), 1u);
        EXPECT_GE(CountStarting(lines, "$PAMC,R,"), 1u);
        EXPECT_EQ(CountStarting(lines, "$PAMC,Q,"), 0u);
        EXPECT_GE(CountStarting(lines, "!AIVDO,"), 1u);
        std::vector<std::string> burst;
        for (std::string_view query : kQueryBurst) burst.emplace_back(query.substr(0, query.size() - 1));
        EXPECT_EQ(m_unit->ReceivedLines(), burst);
    }
    {
        SCOPED_TRACE("write");
        const size_t before = m_unit->ReceivedLines().size();
        const uint16_t port = FreeLoopbackPort();
        BackgroundCli cli({"write", "--port", m_unit->TerminalPath(), "--set", "groupId=9", "--share=" + std::to_string(port)},
                          Dir());
        Socket client = ConnectWhenListening(port);
        ASSERT_GE(client.get(), 0) << cli.Err();
        ::send(client.get(), kChatter.data(), kChatter.size(), MSG_NOSIGNAL);
        const std::vector<std::string> lines = FeedLines(ReadUntilClosed(client.get()));
        ASSERT_EQ(cli.Wait(), 0) << cli.Err();
        // Both reads' replies: the share listened across the configuration's cycle.
        EXPECT_EQ(CountStarting(lines, "$AIVSD,"), 2u);
        EXPECT_EQ(m_unit->Config().groupId, 9u);
        // The queries, the configuration and the read-back's queries: none of the client's lines.
        const std::vector<std::string> received = m_unit->ReceivedLines();
        EXPECT_EQ(received.size() - before, 2 * kQueryBurst.size() + 7) << received.size();
        for (const std::string& line : received) EXPECT_EQ(line.find("SHARE"), std::string::npos) << line;
    }
}

TEST_F(CliShareTest, AnAddressInUseFailsWithStatusOneBeforeThePortOpens) {
    StartUnit();
    // Something else listens there already.
    Socket holder(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    ASSERT_EQ(::bind(holder.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder.get(), 1), 0);
    socklen_t size = sizeof address;
    ::getsockname(holder.get(), reinterpret_cast<sockaddr*>(&address), &size);
    const std::string port = std::to_string(ntohs(address.sin_port));

    const std::vector<std::vector<std::string>> commands{
        {"read"}, {"write", "--set", "groupId=9"}, {"monitor", "--seconds", "1"}};
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args.front());
        args.insert(args.end(), {"--port", m_unit->TerminalPath(), "--share=" + port});
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("127.0.0.1:" + port + " is already in use"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(m_unit->ReceivedBytes(), "");

    // Before the port is even looked at: a port that cannot open is not what is reported.
    const CliRun run = RunCli({"read", "--port", "/dev/velmor-no-such-port", "--share=" + port});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("is already in use"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("velmor-no-such-port"), std::string::npos) << run.err;
}

TEST_F(CliShareTest, AShareThatCannotBeReadIsAUsageErrorAndTouchesNothing) {
    StartUnit();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--share=abc"}, "'abc' wants PORT or ADDR:PORT"},
        {{"--share=70000"}, "from 1 to 65535"},
        {{"--share=::1:10110"}, "in brackets"},
        {{"--share=udp://10110"}, "ADDR:PORT"},
        {{"--share", "10110"}, "'10110'"},  // a value only ever comes after "="
    };
    for (const auto& [share, words] : cases) {
        SCOPED_TRACE(share.front());
        std::vector<std::string> args{"read", "--port", m_unit->TerminalPath()};
        args.insert(args.end(), share.begin(), share.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 64) << run.err;
        EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
        // Refused as the line is read, as every malformed option is: with the way to the help.
        EXPECT_NE(run.err.find("(try velmor-cli read --help)"), std::string::npos) << run.err;
    }
    EXPECT_EQ(m_unit->ReceivedBytes(), "");
}

TEST_F(CliShareTest, UdpGetsOneDatagramALine) {
    StartUnit();
    Socket receiver(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    ASSERT_EQ(::bind(receiver.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(receiver.get(), reinterpret_cast<sockaddr*>(&address), &size);

    BackgroundCli cli({"monitor", "--port", m_unit->TerminalPath(), "--seconds", "2",
                       "--share=udp://127.0.0.1:" + std::to_string(ntohs(address.sin_port))},
                      Dir());
    std::vector<std::string> datagrams;
    // Until the command has ended and nothing more is on the way.
    int status = -1;
    for (bool ended = false;;) {
        pollfd p{receiver.get(), POLLIN, 0};
        if (::poll(&p, 1, 200) == 1) {
            char buffer[2048];
            const ssize_t n = ::recv(receiver.get(), buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0);
            datagrams.emplace_back(buffer, static_cast<size_t>(n));
            continue;
        }
        if (ended) break;
        status = cli.Wait(0s);
        ended = status != -1;
        ASSERT_LT(cli.Elapsed(), 60s);
    }
    ASSERT_EQ(status, 0) << cli.Err();
    EXPECT_GE(datagrams.size(), 10u);
    size_t own = 0;
    for (const std::string& d : datagrams) {
        EXPECT_TRUE(d.ends_with("\r\n")) << d;
        EXPECT_EQ(d.find_first_of("\r\n"), d.size() - 2) << "one line a datagram: " << d;
        own += d.starts_with("!AIVDO,") ? 1 : 0;
    }
    EXPECT_GE(own, 2u);
}

TEST_F(CliShareTest, SharingBeyondThisMachineIsWarnedOf) {
    StartUnit();
    const std::string where = "0.0.0.0:" + std::to_string(FreeLoopbackPort());
    const CliRun run = RunCli({"monitor", "--port", m_unit->TerminalPath(), "--seconds", "1", "--share=" + where});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: sharing the traffic on " + where), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("identity and position"), std::string::npos) << run.err;
}

// The proof against a real program: the position daemon reads the shared feed as it reads any
// NMEA-over-TCP source, and its own AIS decoding reports the unit's MMSI.
TEST_F(CliShareTest, APositionDaemonDecodesTheUnitsOwnReportsFromTheFeed) {
    if (::access(kGpsdPath, X_OK) != 0 || ::access(kGpspipePath, X_OK) != 0) GTEST_SKIP() << "gpsd is not installed";
    StartUnit();
    const uint16_t port = FreeLoopbackPort();
    BackgroundCli cli({"monitor", "--port", m_unit->TerminalPath(), "--seconds", "60", "--share=" + std::to_string(port)}, Dir());
    ASSERT_GE(ConnectWhenListening(port).get(), 0) << cli.Err();

    const uint16_t daemonPort = FreeLoopbackPort();
    BackgroundProgram gpsd({kGpsdPath, "-N", "-n", "-S", std::to_string(daemonPort), "tcp://127.0.0.1:" + std::to_string(port)},
                           Dir());
    ASSERT_TRUE(gpsd.Started());
    const std::string own = "\"mmsi\":" + std::to_string(DefaultSimConfig().mmsi);
    std::string seen;
    const auto end = Clock::now() + 40s;
    while (seen.find(own) == std::string::npos && Clock::now() < end) {
        // Until the daemon takes clients, its watcher fails at once; then 40 of its reports.
        const CliRun pipe = RunProgram({kGpspipePath, "-w", "-n", "40", "127.0.0.1:" + std::to_string(daemonPort)}, {}, 20s);
        seen += pipe.out;
        if (pipe.status != 0) std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(seen.find("\"class\":\"AIS\""), std::string::npos) << seen.substr(0, 2000) << gpsd.Err();
    EXPECT_NE(seen.find(own), std::string::npos) << seen.substr(0, 2000) << gpsd.Err();
    cli.Signal(SIGINT);
    EXPECT_EQ(cli.Wait(), 130) << cli.Err();
}

}  // namespace
