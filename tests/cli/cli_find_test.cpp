// velmor-cli find over several simulated units on pseudo-terminals at once: units, a silent one,
// one that another program holds, a device that is not there, and the COM map in force.
#include <gtest/gtest.h>

#include <cstring>


#include "support/output_lines.h"
#include "support/sample_texts.h"
#include "support/cli_process.h"
#include "support/holding_process.h"
#include "support/serial_scan_lock.h"
#include "link/serial_port.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;

class CliFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < std::size(m_units); ++i) {
            ASSERT_TRUE(m_units[i].Start()) << m_units[i].LastError();
            DeviceConfig c = DefaultSimConfig();
            c.mmsi = 413000001 + static_cast<uint32_t>(i);
            m_units[i].SetConfig(c);
        }
    }
    const std::string& Path(size_t i) const { return m_units[i].TerminalPath(); }

    SimUnit m_units[5];
};

TEST_F(CliFindTest, ThreeUnitsASilentOneABusyOneAndAMissingDeviceInOneTimeOut) {
    DeviceConfig named = m_units[1].Config();
    std::strcpy(named.name, kSeaStarGbk);
    m_units[1].SetConfig(named);
    m_units[3].SetFault(SimFault::kSilent);
    CxSerialPort holder(Path(4));  // another program has the fifth unit's port
    ASSERT_TRUE(holder.Open());

    // Listed with the silent and missing ones first: the units still come first in the output.
    const CliRun run = RunCli({"find", "--json", "--timeout-ms", "1500", "--port", Path(3), "--port",
                               "/nonexistent/ttyVELMOR", "--port=" + Path(0), "--port", Path(1), "--port", Path(2),
                               "--port", Path(4)});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json list = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(list.is_array()) << run.out;
    ASSERT_EQ(list.size(), 6u) << run.out;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i], (Json{{"port", nullptr},
                                 {"device", Path(i)},
                                 {"byId", nullptr},
                                 {"status", "unit"},
                                 {"mmsi", 413000001 + i},
                                 {"name", i == 1 ? "海星" : "SEA STAR"},
                                 {"version", "0140"},
                                 {"missing", Json::array()}}));
    }
    EXPECT_EQ(list[3].value("device", ""), Path(3));
    EXPECT_EQ(list[3].value("status", ""), "silent");
    EXPECT_EQ(list[4].value("device", ""), "/nonexistent/ttyVELMOR");
    EXPECT_EQ(list[4].value("status", ""), "failed");
    EXPECT_EQ(list[5].value("device", ""), Path(4));
    EXPECT_EQ(list[5].value("status", ""), "busy");
    EXPECT_EQ(m_units[4].ReceivedBytes(), "") << "a port another program holds is never written to";
    // Concurrent probes: one time-out for the silent unit, not one per device. Waiting a time-out
    // out for each of the four devices probed takes at least four; the rest is slack for the
    // program's start and a loaded machine.
    EXPECT_LT(run.elapsed, 1500ms * 4);
}

TEST_F(CliFindTest, TextHasOneLinePerDeviceUnitsFirst) {
    m_units[0].SetFault(SimFault::kSilent);
    const CliRun run = RunCli({"find", "--timeout-ms", "1000", "--port", Path(0), "--port", Path(1)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "-\t" + Path(1) + "\tunit\tmmsi 413000002, name SEA STAR, version 0140\n"
                       "-\t" + Path(0) + "\tsilent\tno answer within 1000 ms\n");
}

// The candidates are Find's (tasks/find_candidates.h): the COM map's present devices, and a port
// that a program holds open without any lock is busy here as in the dialog.
TEST_F(CliFindTest, WithoutPortItProbesTheComMapsDevicesThatExist) {
    const SerialScanLock scanLock;  // it opens every serial node of the machine
    const std::vector<std::string> env = {"VELMOR_COM2=" + Path(2), "VELMOR_COM5=/nonexistent/com5",
                                          "VELMOR_COM7=" + Path(3), "VELMOR_COM9=" + Path(4)};
    m_units[3].SetFault(SimFault::kSilent);
    SleepingHolder holder(Path(4));  // a terminal program, say: open, unlocked, never read
    ASSERT_TRUE(holder.Ready());
    const CliRun run = RunCli({"find", "--json", "--timeout-ms", "1000"}, env);
    ASSERT_EQ(run.status, 0) << run.err;
    const Json list = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(list.is_array() && !list.empty()) << run.out;
    EXPECT_EQ(list[0].value("port", ""), "COM2");
    EXPECT_EQ(list[0].value("device", ""), Path(2));
    EXPECT_EQ(list[0].value("mmsi", 0u), 413000003u);
    bool sawCom7 = false, sawCom9 = false;
    for (const Json& item : list) {
        EXPECT_NE(item.value("device", ""), "/nonexistent/com5") << "an entry without a device is not probed";
        EXPECT_NE(item.value("device", ""), Path(0)) << "a device outside the map and /dev is not probed";
        if (item.value("port", "") == "COM7") {
            sawCom7 = true;
            EXPECT_EQ(item.value("status", ""), "silent");
        }
        if (item.value("port", "") == "COM9") {
            sawCom9 = true;
            EXPECT_EQ(item.value("status", ""), "busy");
            EXPECT_NE(item.value("reason", "").find("open in sleep (pid " + std::to_string(holder.Pid()) + ")"),
                      std::string::npos)
                << item.dump();
        }
    }
    EXPECT_TRUE(sawCom7) << run.out;
    EXPECT_TRUE(sawCom9) << run.out;
    EXPECT_EQ(m_units[0].ReceivedBytes(), "");
    EXPECT_EQ(m_units[4].ReceivedBytes(), "") << "a port another program holds is never written to";
}

TEST_F(CliFindTest, NoUnitAnsweringEndsWithStatusTwo) {
    m_units[0].SetFault(SimFault::kSilent);
    const CliRun run = RunCli({"find", "--timeout-ms", "500", "--port", Path(0), "--port", "/nonexistent/ttyVELMOR"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.out.find(Path(0) + "\tsilent"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/nonexistent/ttyVELMOR\tfailed\tNo such file or directory"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("no unit answered"), std::string::npos) << run.err;
}

}  // namespace
