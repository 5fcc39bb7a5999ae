// velmor-cli on network ports: Debian's ser2net in front of simulated units (RFC 2217 and raw TCP
// accepters), and servers of the test's own for what ser2net cannot be made to do.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "protocol/cycle_timing.h"
#include "sim/sim_unit.h"
#include "support/output_lines.h"
#include "support/port_server.h"
#include "support/scratch_dir.h"
#include "support/ser2net_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class CliNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Ser2netInstalled()) GTEST_SKIP() << "ser2net is not installed (./velmor.sh test installs it)";
        ASSERT_FALSE(m_dir.Path().empty());
    }

    // `count` simulated units (`busy`: with their own traffic on the air), and ser2net in front of each.
    void StartUnits(size_t count, SimOptions options = {}, bool busy = false) {
        std::vector<std::string> devices;
        for (size_t i = 0; i < count; ++i) {
            m_units.push_back(std::make_unique<SimUnit>(options));
            if (busy) m_units.back()->SetFault(SimFault::kBusy);
            ASSERT_TRUE(m_units.back()->Start()) << m_units.back()->LastError();
            devices.push_back(m_units.back()->TerminalPath());
        }
        m_server = std::make_unique<Ser2netServer>(devices, m_dir.Path().string());
        ASSERT_TRUE(m_server->Ready()) << m_server->Output();
    }

    std::string File(const std::string& name, const std::string& text) {
        const std::string path = (m_dir.Path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    ScratchDir m_dir{"velmor-network-test"};
    std::vector<std::unique_ptr<SimUnit>> m_units;
    std::unique_ptr<Ser2netServer> m_server;
};

// A port is text until it opens, and what it is is told from its first characters: a scheme
// that is not ours is refused as the arguments are read, naming it, and so is a name that is
// neither a COM number nor a path from /, ./ or ../. No port is touched.
TEST(CliPortNames, AForeignSchemeOrABareNameIsRefusedBeforeAnyPortOpens) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"read", "--port", "ftp://unit:21"}, "'ftp://unit:21': ftp:// is no port scheme"},
        {{"write", "--port", "Telnet://unit:23", "--set", "mmsi=1"}, "'Telnet://unit:23': Telnet:// is no port scheme"},
        {{"find", "--port", "tcp://127.0.0.1:1"}, "tcp:// is no port scheme"},
        {{"monitor", "--port", "dev/ttyUSB0"}, "a device path beginning with /, ./ or ../"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2]);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, 64) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// The same record, the same bytes on the unit's line and the same status as on the local port,
// over each of ser2net's accepters (one unit each: ser2net lets a device go a moment after its
// client has).
TEST_F(CliNetworkTest, ReadAndWriteThroughSer2netAreThoseOfTheLocalPort) {
    StartUnits(2);
    SimUnit local;
    ASSERT_TRUE(local.Start()) << local.LastError();
    const CliRun localRead = RunCli({"read", "--port", local.TerminalPath(), "--json"});
    ASSERT_EQ(localRead.status, 0) << localRead.err;
    const CliRun localWrite = RunCli({"write", "--port", local.TerminalPath(), "--set", "groupId=7", "--set", "name=NET"});
    ASSERT_EQ(localWrite.status, 0) << localWrite.err;
    const std::vector<std::string> localLines = local.ReceivedLines();

    for (size_t i = 0; i < 2; ++i) {
        const std::string url = i == 0 ? m_server->Rfc2217Url(i) : m_server->RawUrl(i);
        SCOPED_TRACE(url);
        SimUnit& unit = *m_units[i];
        const size_t before = unit.ReceivedLines().size();
        const CliRun read = RunCli({"read", "--port", url, "--json"});
        ASSERT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.out, localRead.out);
        const CliRun write = RunCli({"write", "--port", url, "--set", "groupId=7", "--set", "name=NET"});
        EXPECT_EQ(write.status, 0) << write.err;
        EXPECT_EQ(write.out, localWrite.out);
        EXPECT_EQ(unit.Config().groupId, 7u);
        const std::vector<std::string> lines = unit.ReceivedLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), localLines);
    }
}

// find --port takes a network port like any other and says what answered there.
TEST_F(CliNetworkTest, FindProbesANetworkPort) {
    StartUnits(1);
    const CliRun run = RunCli({"find", "--port", m_server->Rfc2217Url(0), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json list = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(list.is_array() && list.size() == 1) << run.out;
    const Json& found = list[0];
    EXPECT_EQ(found.value("device", ""), m_server->Rfc2217Url(0)) << run.out;
    EXPECT_EQ(found.value("status", ""), "unit") << run.out;
    EXPECT_EQ(found.value("mmsi", 0u), DefaultSimConfig().mmsi) << run.out;
}

// The on-air check and the trace over a network port: the unit's own reports are heard through
// ser2net amid its traffic, and the trace holds what went each way.
TEST_F(CliNetworkTest, TheOnAirCheckAndTheTraceWorkThroughSer2net) {
    StartUnits(1, {.trafficRate = 20, .trafficSeed = 7, .ownReportPeriod = 500ms}, true);
    const std::string trace = (m_dir.Path() / "trace.txt").string();
    const CliRun run = RunCli({"--trace=" + trace, "write", "--port", m_server->Rfc2217Url(0), "--set", "mmsi=413999999",
                               "--verify-on-air=20", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json j = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.out;
    EXPECT_EQ(j["onAir"]["heard"], true) << run.out;
    const std::string traced = ReadAll(trace);
    EXPECT_NE(traced.find("$PAMC,C,MID,413999999,"), std::string::npos) << traced;
    EXPECT_NE(traced.find("!AIVDO"), std::string::npos) << traced;
}

// Three units behind ser2net, one plan: every row done, each unit holding its own values.
TEST_F(CliNetworkTest, ProvisionRunsAPlanOverThreeSer2netPorts) {
    StartUnits(3);
    std::string plan = "port,groupId\n";
    for (size_t i = 0; i < 3; ++i) plan += m_server->Rfc2217Url(i) + "," + std::to_string(200 + i) + "\n";
    const CliRun run = RunCli({"provision", File("plan.csv", plan), "--json"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    int ok = 0;
    for (const Json& j : JsonLines(run.out)) ok += j.contains("row") && j.value("result", "") == "ok";
    EXPECT_EQ(ok, 3) << run.out;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(m_units[i]->Config().groupId, 200 + i);
}

// Rows that name one unit in two ways (its host's name and its address) run one after the other,
// never at once. (Two accepters that VELMOR_SAME_UNIT joins are grouped the same way; ser2net
// lets a device go only a moment after its client has, so that pair is checked in the link's
// tests.)
TEST_F(CliNetworkTest, RowsOnOneUnitUnderTwoNamesRunInTurn) {
    StartUnits(1);
    const std::string port = m_server->Rfc2217Url(0).substr(std::string("rfc2217://127.0.0.1").size());
    const std::string plan = "port,groupId\nrfc2217://localhost" + port + ",301\nrfc2217://127.0.0.1" + port + ",302\n";
    const CliRun run = RunCli({"provision", File("plan.csv", plan), "--json"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> written;
    for (const std::string& line : m_units[0]->ReceivedLines()) {
        if (line.starts_with("$PAMC,C,NET,")) written.push_back(line.substr(12, 5));
    }
    EXPECT_EQ(written, (std::vector<std::string>{"00301", "00302"})) << "in plan order, one row at a time";
    EXPECT_EQ(m_units[0]->Config().groupId, 302u);
}

// ser2net killed once the configuration has reached the unit: never a success, and the command
// says the configuration went out unverified.
TEST_F(CliNetworkTest, Ser2netKilledMidWriteIsNeverASuccess) {
    StartUnits(1);
    SimUnit& unit = *m_units[0];
    BackgroundCli write({"write", "--port", m_server->Rfc2217Url(0), "--set", "groupId=9"}, m_dir.Path().string());
    ASSERT_TRUE(write.Started());
    // The query burst (8 lines) and then the seven configuration sentences.
    ASSERT_TRUE(unit.WaitForLines(15, 30s));
    m_server->Kill();
    const int status = write.Wait(60s);
    EXPECT_EQ(status, 3) << write.Err();
    EXPECT_NE(write.Err().find("unverified"), std::string::npos) << write.Err();
}

// A server that refuses the connection, one that never answers the negotiation, and one that sets
// another baud rate: each a failure to open (status 1) naming what happened, within the open's
// time-out, and nothing sent to any unit.
TEST_F(CliNetworkTest, RefusedSilentAndRefusingServersFailToOpen) {
    const struct {
        const char* name;
        PortServer::Mode mode;
        bool listening;
        const char* words;
    } cases[] = {
        {"nothing listens", PortServer::Mode::kRaw, false, "refused the connection"},
        {"a silent server", PortServer::Mode::kSilent, true, "did not answer"},
        {"another baud rate", PortServer::Mode::kOtherBaudRate, true, "refused the baud rate: it set 9600, not 38400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortServer server(c.mode);
        const std::string url = c.listening ? server.Url() : "rfc2217://127.0.0.1:" + std::to_string(FreeLoopbackPort());
        const CliRun run = RunCli({"read", "--port", url});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("cannot open " + url + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        EXPECT_LT(run.elapsed, cycle_timing::kNetworkOpenTimeout + 10s);
        EXPECT_EQ(server.Received(), "") << "no query reached the server";
    }
}

// A stop while a silent server keeps the open waiting ends the command at once.
TEST_F(CliNetworkTest, CtrlCEndsAnOpenThatWaitsOnTheServer) {
    PortServer server(PortServer::Mode::kSilent);
    BackgroundCli read({"read", "--port", server.Url()}, m_dir.Path().string());
    const auto start = Clock::now();
    while (server.Accepted() == 0 && Clock::now() - start < 20s) std::this_thread::sleep_for(5ms);
    read.Signal(SIGINT);
    EXPECT_EQ(read.Wait(30s), 130) << read.Err();
    EXPECT_LT(read.Elapsed(), cycle_timing::kNetworkOpenTimeout) << "ended by the stop";
}

}  // namespace
