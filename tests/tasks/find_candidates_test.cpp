// Find's candidates, the one list that the dialog's Find and velmor-cli find both probe, and the
// probe of them: the COM map's present devices, then every other serial device, each once; the
// units that answered first, a port held open elsewhere without a lock busy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "link/device_identity.h"
#include "link/port_map.h"
#include "sim/pty_pair.h"
#include "sim/sim_unit.h"
#include "support/holding_process.h"
#include "support/scratch_dir.h"
#include "tasks/find_candidates.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Every COM entry set for the test, absent unless given; the environment is put back afterwards.
class ComMap {
public:
    explicit ComMap(const std::map<int, std::string>& entries) {
        for (int n = 1; n <= kPortCount; ++n) {
            const auto it = entries.find(n);
            const std::string device = it != entries.end() ? it->second : "/nonexistent/velmor-com" + std::to_string(n);
            setenv(Name(n).c_str(), device.c_str(), 1);
        }
    }
    ~ComMap() {
        for (int n = 1; n <= kPortCount; ++n) unsetenv(Name(n).c_str());
    }
    ComMap(const ComMap&) = delete;
    ComMap& operator=(const ComMap&) = delete;

private:
    static std::string Name(int n) { return "VELMOR_COM" + std::to_string(n); }
};

// The candidates this test made: the machine's own USB serial nodes, which any list may hold, left out.
std::vector<FindCandidate> Ours(std::vector<FindCandidate> list) {
    std::erase_if(list, [](const FindCandidate& c) { return PortRangeOf(c.device) != nullptr; });
    return list;
}

void ExpectCandidates(const std::vector<FindCandidate>& actual, const std::vector<FindCandidate>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].device, expected[i].device);
        EXPECT_EQ(actual[i].com, expected[i].com);
        EXPECT_EQ(actual[i].byId, expected[i].byId);
        EXPECT_EQ(actual[i].description, expected[i].description);
    }
}

class FindCandidatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        for (PtyPair& p : m_ptys) ASSERT_TRUE(p.Open());
    }
    const std::string& Pty(size_t i) const { return m_ptys[i].TerminalPath(); }
    std::string In(const char* name) const { return (m_dir.Path() / name).string(); }

    ScratchDir m_dir{"velmor-candidates"};
    PtyPair m_ptys[4];
};

TEST_F(FindCandidatesTest, TheComMapsPresentDevicesThenEveryOtherSerialDeviceEachOnce) {
    const std::string link = In("unit-a");
    fs::create_symlink(Pty(0), link);
    std::ofstream(In("plain")) << "x";
    const ComMap map({{2, Pty(0)}, {3, link}, {5, "/nonexistent/ttyVELMOR"}, {7, Pty(1)}, {9, In("plain")}});
    // What udev says: pseudo-terminals stand in for adapters, out of order; one node it lists is
    // not there (a container that sees the host's devices).
    const std::string gone = "/dev/velmor-gone0";
    const SerialDeviceScan scan{
        true,
        {},
        {{Pty(3), "/dev/serial/by-id/usb-D", "", "", "", "cdc_acm"},
         {gone, "", "", "", "", "ftdi_sio"},
         {Pty(2), "", "Example", "UART", "", "ftdi_sio"},
         {Pty(0), "/dev/serial/by-id/usb-A", "", "", "", "ftdi_sio"}}};

    std::vector<FindCandidate> others = {{Pty(2), 0, "", "Example UART"}, {Pty(3), 0, "/dev/serial/by-id/usb-D", "usb-D"}};
    std::sort(others.begin(), others.end(),
              [](const FindCandidate& a, const FindCandidate& b) { return DeviceNameLess(a.device, b.device); });
    std::vector<FindCandidate> expected = {
        {Pty(0), 2, "/dev/serial/by-id/usb-A", "usb-A"},  // COM3 leads to the same device: once
        {Pty(1), 7, "", ""},
    };
    expected.insert(expected.end(), others.begin(), others.end());
    ExpectCandidates(Ours(FindCandidates(scan)), expected);

    // Without udev, the COM map's devices count by being there; udev's list is not known.
    const SerialDeviceScan noUdev{false, "udev_new: out of memory", {}};
    ExpectCandidates(Ours(FindCandidates(noUdev)), {{Pty(0), 2, "", ""}, {Pty(1), 7, "", ""}});

    // A device unplugged (its node gone) is no candidate, in the map or out of it.
    m_ptys[1].Close();
    m_ptys[2].Close();
    ExpectCandidates(Ours(FindCandidates(scan)),
                     {{Pty(0), 2, "/dev/serial/by-id/usb-A", "usb-A"}, {Pty(3), 0, "/dev/serial/by-id/usb-D", "usb-D"}});
}

// A node of the plugged-in kinds (/dev/ttyUSB*, /dev/ttyACM*) is a candidate while it is there,
// whether udev lists it or can be asked at all: that is what velmor-cli find has always probed.
TEST_F(FindCandidatesTest, EveryPluggedInNodeIsACandidateWithOrWithoutUdev) {
    const PortRange* usb = nullptr;
    for (const PortRange& r : kPortRanges) {
        if (!r.onBoard) usb = usb ? usb : &r;
    }
    ASSERT_NE(usb, nullptr);
    std::string node;
    for (int n = 90; n < 100 && node.empty(); ++n) {
        const std::string path = std::string(usb->prefix) + std::to_string(n);
        if (::symlink(Pty(0).c_str(), path.c_str()) == 0) node = path;
    }
    if (node.empty()) GTEST_SKIP() << "no node can be made in /dev here (needs root): " << std::strerror(errno);
    struct Remove {
        std::string path;
        ~Remove() { ::unlink(path.c_str()); }
    } removeAfterwards{node};
    const ComMap map({{4, Pty(1)}});

    const SerialDeviceScan listed{true, {}, {{Pty(0), "/dev/serial/by-id/usb-A", "", "", "", "ftdi_sio"}}};
    const SerialDeviceScan none{true, {}, {}};
    const SerialDeviceScan noUdev{false, "no udev", {}};
    for (const SerialDeviceScan* scan : {&listed, &none, &noUdev}) {
        SCOPED_TRACE(scan->devices.size());
        const std::vector<FindCandidate> list = FindCandidates(*scan);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0].device, Pty(1));
        EXPECT_EQ(list[0].com, 4);
        const auto at = std::find_if(list.begin(), list.end(), [&](const FindCandidate& c) { return c.device == node; });
        ASSERT_NE(at, list.end()) << node;
        EXPECT_EQ(at->com, 0);
        EXPECT_EQ(at->byId, scan == &listed ? "/dev/serial/by-id/usb-A" : "");
        // The node's name is taken over the name udev gives the same device: the map's kinds come first.
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const FindCandidate& c) { return DeviceIdentity(c.device) == Pty(0); }), 1);
    }
}

TEST_F(FindCandidatesTest, ANamedDeviceCarriesItsComEntryAndWhatUdevKnows) {
    const std::string link = In("by-id-name");
    fs::create_symlink(Pty(0), link);
    const ComMap map({{6, Pty(0)}});
    const SerialDeviceScan scan{true, {}, {{Pty(0), "/dev/serial/by-id/usb-A", "", "", "", "ftdi_sio"}}};
    ExpectCandidates({CandidateFor(link, 0, scan), CandidateFor(Pty(0), 9, scan), CandidateFor(Pty(1), 0, scan),
                      CandidateFor("/nonexistent/ttyVELMOR", 0, scan)},
                     {{link, 6, "/dev/serial/by-id/usb-A", "usb-A"},
                      {Pty(0), 9, "/dev/serial/by-id/usb-A", "usb-A"},
                      {Pty(1), 0, "", ""},
                      {"/nonexistent/ttyVELMOR", 0, "", ""}});
}

// The probe of the candidates: units first, each result beside its own candidate, and a port that
// another program has open without any lock busy, named, and never written to.
TEST(FindUnits, UnitsFirstAndAPortOpenElsewhereWithoutALockIsBusy) {
    SimUnit silent, unit, held;
    for (SimUnit* u : {&silent, &unit, &held}) ASSERT_TRUE(u->Start()) << u->LastError();
    silent.SetFault(SimFault::kSilent);
    SleepingHolder holder(held.TerminalPath());
    ASSERT_TRUE(holder.Ready());

    const std::vector<FindCandidate> candidates = {
        {silent.TerminalPath(), 1, "", ""},
        {held.TerminalPath(), 0, "", ""},
        {"/nonexistent/ttyVELMOR", 0, "", ""},
        {unit.TerminalPath(), 4, "/dev/serial/by-id/usb-U", "usb-U"},
    };
    ProbeOptions options;
    options.timeout = 1000ms;
    const std::vector<FindResult> results = FindUnits(candidates, options);
    ASSERT_EQ(results.size(), 4u);
    const struct {
        size_t candidate;
        ProbeStatus status;
        std::string reason;  // a part of it
    } expected[] = {
        {3, ProbeStatus::kUnit, ""},
        {0, ProbeStatus::kSilent, "no answer within 1000 ms"},
        {1, ProbeStatus::kBusy, "open in sleep (pid " + std::to_string(holder.Pid()) + ")"},
        {2, ProbeStatus::kFailed, "No such file or directory"},
    };
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        const FindCandidate& c = candidates[expected[i].candidate];
        EXPECT_EQ(results[i].candidate.device, c.device);
        EXPECT_EQ(results[i].candidate.com, c.com);
        EXPECT_EQ(results[i].candidate.byId, c.byId);
        EXPECT_EQ(results[i].probe.device, c.device);
        EXPECT_EQ(results[i].probe.status, expected[i].status) << results[i].probe.reason;
        EXPECT_NE(results[i].probe.reason.find(expected[i].reason), std::string::npos) << results[i].probe.reason;
    }
    EXPECT_EQ(results[0].probe.config.mmsi, DefaultSimConfig().mmsi);
    EXPECT_EQ(held.ReceivedBytes(), "") << "a port another program holds is never written to";
    EXPECT_TRUE(FindUnits({}, options).empty());
}

}  // namespace
