// Probing several serial devices at once: simulated units on pseudo-terminals, a silent one, one
// that another program holds, and paths that are no serial device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "support/scratch_dir.h"
#include "link/serial_port.h"
#include "tasks/unit_probe.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;

// Units that differ by MMSI alone show a result that landed on the wrong device, and the rest of
// the record can still be compared whole.
DeviceConfig UnitWithMmsi(uint32_t mmsi) {
    DeviceConfig c = DefaultSimConfig();
    c.mmsi = mmsi;
    return c;
}

// The units are already running when a test sets their configurations and faults, so this must be
// done before the probe. A failed assertion in SetUp keeps the test body from running.
class UnitProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        for (SimUnit& u : m_units) ASSERT_TRUE(u.Start()) << u.LastError();
    }

    ScratchDir m_dir{"velmor-probe-test"};
    SimUnit m_units[5];
};

TEST_F(UnitProbeTest, UnitsSilentBusyAndMissingDevicesAreToldApartInOneRun) {
    // The units get 413000001, 413000002 and 413000003, so each result below can be matched to its
    // own device.
    for (int i = 0; i < 3; ++i) m_units[i].SetConfig(UnitWithMmsi(413000001 + i));
    m_units[3].SetFault(SimFault::kSilent);
    // The holder lives to the end of the test, so the port stays held for the whole of ProbeUnits.
    CxSerialPort holder(m_units[4].TerminalPath());  // another program holding the fifth unit
    ASSERT_TRUE(holder.Open());
    const std::string link = (m_dir.Path() / "unit0").string();
    ASSERT_EQ(::symlink(m_units[0].TerminalPath().c_str(), link.c_str()), 0);
    const std::string plainFile = (m_dir.Path() / "plain").string();
    FILE* f = std::fopen(plainFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    std::mutex mutex;
    std::map<std::string, std::vector<std::chrono::milliseconds>> sentAt;  // by device
    ProbeOptions options;
    options.timeout = 3000ms;  // room for the probes' threads to start on a loaded machine
    options.onLine = [&](const std::string& device, TrafficDirection direction, std::string_view,
                         std::chrono::milliseconds) {
        if (direction != TrafficDirection::kSent) return;
        // The probes' threads share this one callback, so the map is changed under the lock. Both
        // are captured by reference and declared before options, so they outlive it.
        std::lock_guard lock(mutex);
        sentAt[device].push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch()));
    };
    // The expectations below go by position: 0 to 2 answer, 3 is silent, 4 is held, 5 does not
    // exist, 6 is a regular file and 7 is a link to 0.
    const std::vector<std::string> devices = {
        m_units[0].TerminalPath(), m_units[1].TerminalPath(), m_units[2].TerminalPath(),
        m_units[3].TerminalPath(), m_units[4].TerminalPath(), "/nonexistent/ttyVELMOR", plainFile, link,
    };
    const auto start = std::chrono::steady_clock::now();
    const std::vector<ProbeResult> results = ProbeUnits(devices, options);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ASSERT_EQ(results.size(), devices.size());
    for (size_t i = 0; i < devices.size(); ++i) EXPECT_EQ(results[i].device, devices[i]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].status, ProbeStatus::kUnit) << results[i].reason;
        EXPECT_EQ(results[i].config, UnitWithMmsi(413000001 + i)) << "the whole burst came back";
    }
    EXPECT_EQ(results[3].status, ProbeStatus::kSilent);
    EXPECT_NE(results[3].reason.find("3000 ms"), std::string::npos) << results[3].reason;
    EXPECT_EQ(results[4].status, ProbeStatus::kBusy) << results[4].reason;
    EXPECT_EQ(m_units[4].ReceivedBytes(), "") << "a busy port is never written to";
    EXPECT_EQ(results[5].status, ProbeStatus::kFailed);
    EXPECT_EQ(results[5].reason, "No such file or directory");
    EXPECT_EQ(results[6].status, ProbeStatus::kFailed);
    EXPECT_EQ(results[6].reason, "not a serial device");
    EXPECT_EQ(results[7].status, ProbeStatus::kUnit) << "a link shares its target's result: " << results[7].reason;
    EXPECT_EQ(results[7].config.mmsi, 413000001u);
    EXPECT_EQ(sentAt.count(link), 0u) << "one device is probed once";
    // One query burst is eight lines; a second probe by way of the link would have made it 16.
    EXPECT_EQ(m_units[0].ReceivedLines().size(), 8u);

    // Concurrent, not one after the other: every device had its burst before the silent one's
    // time-out could have run out, and the run waited that time-out out once.
    ASSERT_EQ(sentAt.size(), 4u);
    // The size check above makes begin() valid. The four devices are units 0 to 3, as nothing is
    // sent to the held port, the missing path or the plain file. Times are appended as lines go
    // out, so front() is a device's first query.
    std::chrono::milliseconds first = sentAt.begin()->second.front(), last = first;
    for (const auto& [device, times] : sentAt) {
        EXPECT_EQ(times.size(), 8u) << device;
        first = std::min(first, times.front());
        last = std::max(last, times.front());
    }
    EXPECT_LT(last - first, options.timeout);
    EXPECT_GE(elapsed, options.timeout);
}

TEST_F(UnitProbeTest, AUnitThatNeverSendsItsVsdReplyIsStillAUnit) {
    m_units[0].SetFault(SimFault::kNoVsd);
    m_units[1].SetFault(SimFault::kBusy);  // its own traffic between the replies
    ProbeOptions options;
    options.timeout = 1000ms;
    const std::vector<ProbeResult> results = ProbeUnits({m_units[0].TerminalPath(), m_units[1].TerminalPath()}, options);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, ProbeStatus::kUnit) << results[0].reason;
    // Only the MMSI is compared here, because the ship type and voyage data come in the VSD reply
    // that this unit holds back. The busy unit below must still give the whole record.
    EXPECT_EQ(results[0].config.mmsi, DefaultSimConfig().mmsi);
    EXPECT_EQ(results[1].status, ProbeStatus::kUnit) << results[1].reason;
    EXPECT_EQ(results[1].config, DefaultSimConfig());
}

TEST(UnitProbe, NothingToProbeReturnsAtOnce) {
    EXPECT_TRUE(ProbeUnits({}, {}).empty());
}

}  // namespace
