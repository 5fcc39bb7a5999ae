// velmor-cli monitor's reception check, end to end: the simulated unit with stations spread round
// it at fixed places, and the check in the JSON held against the very vessels that JSON lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "support/cli_process.h"
#include "support/output_lines.h"
#include "ais/great_circle.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;

// Runs one simulated unit for the length of a test: started in the constructor, stopped in the
// destructor even when an assertion ends the test early. A constructor cannot use ASSERT, so the
// result of Start is kept for the test to check.
class FarStationsUnit {
public:
    explicit FarStationsUnit(bool sartActive) : m_unit(Options(sartActive)) {
        // Set before Start, so it holds from the unit's first output.
        m_unit.SetFault(SimFault::kBusy);
        m_started = m_unit.Start();
    }
    ~FarStationsUnit() { m_unit.Stop(); }
    SimUnit* operator->() { return &m_unit; }
    bool Started() const { return m_started; }

private:
    // Static because it runs in the initializer list, before m_unit exists. The seed is fixed so
    // that runs draw the same traffic, and the short own-report period gives even a three-second
    // run several own reports.
    static SimOptions Options(bool sartActive) {
        return {.trafficRate = 40, .trafficSeed = 11, .farStations = true, .sartActive = sartActive,
                .ownReportPeriod = 500ms};
    }
    SimUnit m_unit;
    bool m_started = false;
};

// Uses EXPECT because ASSERT cannot stand in a function that returns a value; after a failed run
// the caller still gets whatever was parsed.
Json Monitor(const std::string& port, const char* seconds) {
    const CliRun run = RunCli({"monitor", "--port", port, "--seconds", seconds, "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    Json j = Json::parse(run.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << run.out << run.err;
    return j;
}

TEST(CliReception, AgreesWithThePositionsOfTheVesselsHeard) {
    FarStationsUnit unit(false);
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const Json j = Monitor(unit->TerminalPath(), "5");
    ASSERT_TRUE(j["own"].is_object()) << j.dump();
    ASSERT_EQ(j["gps"], "fix");
    const double ownLat = j["own"]["lat"].get<double>(), ownLon = j["own"]["lon"].get<double>();

    // The farthest in each sector, from the vessels' positions; those beyond 200 nm apart.
    std::array<double, 12> farthest{};
    // Both arrays start at zero, which is also what a sector without vessels must report.
    std::array<int, 12> vessels{};
    int beyond = 0;
    std::set<std::string> kinds;
    for (const Json& v : j["vessels"]) {
        // Taken before the position check, so a vessel heard without a position still counts
        // towards the kinds.
        kinds.insert(v["kind"].get<std::string>());
        // A latitude may be null, or 91, the AIS value for not available. The type is tested first
        // because get<double> throws on null.
        if (!v["lat"].is_number() || std::fabs(v["lat"].get<double>()) > 90) continue;
        const GreatCircle gc = GreatCircleBetween(ownLat, ownLon, v["lat"].get<double>(), v["lon"].get<double>());
        if (gc.distanceNm > 200) {
            ++beyond;
            continue;
        }
        // Truncation picks the sector: a bearing of 95 gives 3, the sector from 90 to 120. The
        // index stays within the array for bearings from 0 to below 360.
        const auto k = static_cast<size_t>(gc.bearingDeg / 30);
        farthest[k] = std::max(farthest[k], gc.distanceNm);
        ++vessels[k];
    }
    EXPECT_EQ(beyond, 1) << "the ship whose position is wrong";
    EXPECT_EQ(kinds, (std::set<std::string>{"aid-to-navigation", "base-station", "class-a", "class-b", "long-range",
                                            "sar-aircraft", "sart"}));

    const Json& r = j["reception"];
    ASSERT_TRUE(r.is_object()) << j.dump();
    EXPECT_EQ(r["ownPosition"], true);
    ASSERT_EQ(r["sectors"].size(), 12u);
    uint64_t sum = 0;
    double overall = 0;
    for (size_t k = 0; k < 12; ++k) {
        const Json& s = r["sectors"][k];
        SCOPED_TRACE(s.dump());
        EXPECT_EQ(s["from"], 30 * k);
        EXPECT_EQ(s["to"], 30 * k + 30);
        // Leaves room for a figure rounded to three decimals, which is off by at most 0.0005.
        EXPECT_NEAR(s["farthestNm"].get<double>(), farthest[k], 0.0006);
        // Every vessel in a sector was heard there at least once.
        EXPECT_GE(s["reports"].get<int>(), vessels[k]);
        // A vessel may report many times, so its sector has only a lower bound; an empty sector
        // must be exactly zero.
        if (vessels[k] == 0) {
            EXPECT_EQ(s["reports"], 0);
        }
        sum += s["reports"].get<uint64_t>();
        overall = std::max(overall, farthest[k]);
    }
    // The totals must agree with the sectors just checked: reports with their sum, the farthest
    // distance with their maximum.
    EXPECT_EQ(r["reports"], sum);
    EXPECT_NEAR(r["farthestNm"].get<double>(), overall, 0.0006);
    // The unit sends on A and B in turn, every line on one of them.
    EXPECT_GT(r["channelA"].get<int>(), 0);
    EXPECT_GT(r["channelB"].get<int>(), 0);
    EXPECT_EQ(r["channelA"].get<uint64_t>() + r["channelB"].get<uint64_t>(), sum);
    EXPECT_GE(r["beyondRange"].get<int>(), 1);
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(r["summary"].get<std::string>().rfind("farthest ", 0), 0u) << r["summary"];

    // The SART tests itself: a text, no alarm.
    EXPECT_NE(j["texts"].dump().find("MMSI 970013579: SART TEST"), std::string::npos) << j["texts"].dump();
    // Alarms with other ids may be present.
    for (const Json& a : j["alarms"]) EXPECT_NE(a["id"], "SART") << a.dump();
}

TEST(CliReception, ASartActiveIsAnActiveAlarmInBothOutputs) {
    FarStationsUnit unit(true);
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const Json j = Monitor(unit->TerminalPath(), "3");
    // Without this flag, a list holding no SART alarm would pass the loop unchecked.
    bool sart = false;
    for (const Json& a : j["alarms"]) {
        if (a["id"] != "SART") continue;
        sart = true;
        EXPECT_EQ(a["active"], true);
        EXPECT_NE(a["text"].get<std::string>().find("970013579"), std::string::npos) << a.dump();
    }
    EXPECT_TRUE(sart) << j["alarms"].dump();

    // A second run on the same unit, begun after the first has ended and freed the port, so the
    // text output must hear the SART for itself.
    const CliRun text = RunCli({"monitor", "--port", unit->TerminalPath(), "--seconds", "3"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("SART active: SART ACTIVE, MMSI 970013579"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("reception: farthest "), std::string::npos) << text.out;
}

}  // namespace
