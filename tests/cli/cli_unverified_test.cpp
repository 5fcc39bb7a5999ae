// A unit that took the configuration in and then gave no read-back: it went silent, its line
// closed in the settle or half way through the read-back, or the command was stopped in the settle.
// The unit holds what was sent, so neither write nor provision may report it as a unit never
// touched: the result is `unverified` with what was sent, status 3 (130/143 when stopped). And
// the report never shows a value the read-back did not carry whole as if it had.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "cli/provision/plan_csv.h"
#include "support/output_lines.h"
#include "support/cli_process.h"
#include "support/scratch_dir.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;

// The configuration sentences, after the eight queries of the first read.
constexpr size_t kQueries = 8;
constexpr size_t kConfigSentences = 7;

const Json kWritableKeys = {"mmsi",    "imo",      "dimA",    "dimB",       "dimC", "dimD",    "shipType",
                            "txSwitch", "tdmaMode", "groupId", "sartNumber", "name", "callSign"};

enum class After : uint8_t {
    kSilent,         // the unit answers nothing from its first configuration sentence on
    kGoneInSettle,   // the unit's end of the line closes once the last sentence is in
    kGoneInReadBack, // the line closes half way through the first reply of the read-back
    kStopped,        // SIGTERM once the last sentence is in
};

struct Way {
    const char* name;
    After after;
    int status;
};

const Way kWays[] = {
    {"silent after the configuration", After::kSilent, 3},
    {"the line closed in the settle", After::kGoneInSettle, 3},
    {"the line closed in the read-back", After::kGoneInReadBack, 3},
    {"SIGTERM in the settle", After::kStopped, 143},
};

std::string Column(const PlanCsv& csv, size_t row, std::string_view name) {
    for (size_t i = 0; i < csv.header.size(); ++i) {
        if (csv.header[i] == name && row < csv.rows.size()) return csv.rows[row].cells.at(i);
    }
    ADD_FAILURE() << "no column " << name << " or row " << row;
    return {};
}

struct Ended {
    int status = -1;
    std::string out;
    std::string err;
    DeviceConfig stored;  // what the unit holds at the end
    uint32_t mmsi = 0;    // the unit's MMSI, which goes back unchanged
};

class CliUnverifiedTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.Path().empty()); }

    std::string Path(const std::string& name) const { return (m_dir.Path() / name).string(); }

    // Runs velmor-cli with `args` ("PORT" and "PLAN" stand for a fresh unit's port and a plan
    // setting its groupId to 7) and does to the unit, or to the command, what `way` says.
    Ended Run(const Way& way, const std::vector<std::string>& args) {
        SimUnit unit(SimOptions{.instant = true});
        EXPECT_TRUE(unit.Start()) << unit.LastError();
        const std::string plan = Path("plan.csv");
        std::ofstream(plan, std::ios::binary) << "port,groupId\n" << unit.TerminalPath() << ",7\n";
        std::vector<std::string> argv{VELMOR_CLI_PATH};
        for (const std::string& a : args) argv.push_back(a == "PORT" ? unit.TerminalPath() : a == "PLAN" ? plan : a);
        BackgroundProgram cli(argv, m_dir.Path().string());
        EXPECT_TRUE(cli.Started());

        // The read-back's queries come only after the settle's two seconds: each change below
        // is in place long before.
        const size_t seen = way.after == After::kSilent ? kQueries + 1 : kQueries + kConfigSentences;
        EXPECT_TRUE(unit.WaitForLines(seen, 30s)) << cli.Err();
        switch (way.after) {
            case After::kSilent: unit.SetFault(SimFault::kSilent); break;
            case After::kGoneInSettle: unit.Stop(); break;
            case After::kGoneInReadBack: unit.SetFault(SimFault::kVanish); break;
            case After::kStopped: cli.Signal(SIGTERM); break;
        }
        Ended e;
        e.status = cli.Wait();
        e.out = cli.Out();
        e.err = cli.Err();
        e.stored = unit.Config();
        e.mmsi = DefaultSimConfig().mmsi;
        EXPECT_EQ(e.stored.groupId, 7) << "the unit took the configuration in";
        return e;
    }

    ScratchDir m_dir{"velmor-unverified-test"};
};

TEST_F(CliUnverifiedTest, WriteSaysUnverifiedWithWhatWasSent) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const Ended e = Run(way, {"write", "--port", "PORT", "--json", "--set", "groupId=7", "--timeout-ms", "1000"});
        EXPECT_EQ(e.status, way.status) << e.err;
        // A stop says it for every port it leaves so, after "interrupted".
        EXPECT_TRUE(Has(e.err, way.after == After::kStopped ? "and not verified" : "unverified: the configuration was sent"))
            << e.err;
        const Json got = Json::parse(e.out, nullptr, false);
        EXPECT_EQ(got.is_object() ? got.value("result", "") : e.out, "unverified");
        if (!got.is_object()) continue;
        EXPECT_EQ(got.value("fields", Json()), kWritableKeys) << "nothing was confirmed";
        const Json sent = got.value("sent", Json::object());
        EXPECT_EQ(sent.size(), kWritableKeys.size()) << got;
        EXPECT_EQ(sent.value("groupId", -1), 7);
        EXPECT_EQ(sent.value("mmsi", 0u), e.mmsi);
        EXPECT_TRUE(got.contains("device") && got["device"].is_null()) << "nothing was read back: " << got;
    }
}

TEST_F(CliUnverifiedTest, ProvisionRowSummaryAndReportSayUnverified) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const std::string report = Path(std::string("report-") + std::to_string(&way - kWays) + ".csv");
        const Ended e = Run(way, {"provision", "PLAN", "--json", "--report", report, "--timeout-ms", "1000"});
        EXPECT_EQ(e.status, way.status) << e.err;

        const std::vector<Json> lines = JsonLines(e.out);
        EXPECT_EQ(lines.size(), 2u) << e.out;
        if (lines.size() != 2) continue;
        const Json& row = lines.front();
        EXPECT_EQ(row.value("result", ""), "unverified");
        EXPECT_EQ(row.value("fields", Json()), kWritableKeys);
        EXPECT_EQ(row.value("sent", Json::object()).value("groupId", -1), 7) << row;
        EXPECT_TRUE(row.contains("device") && row["device"].is_null()) << row;
        const Json summary = lines.back().value("summary", Json());
        EXPECT_EQ(summary.value("unverified", -1), 1) << summary;
        EXPECT_EQ(summary.value("timeout", -1), 0) << summary;

        const PlanCsv csv = ParsePlanCsv(ReadAll(report));
        EXPECT_TRUE(csv.ok() && csv.rows.size() == 1) << ReadAll(report);
        EXPECT_EQ(Column(csv, 0, "result"), "unverified");
        EXPECT_EQ(Column(csv, 0, "fields"), "mmsi;imo;dimA;dimB;dimC;dimD;shipType;txSwitch;tdmaMode;groupId;sartNumber;name;callSign");
        EXPECT_EQ(Column(csv, 0, "groupId"), "") << "no value is shown as read back";
    }
}

TEST_F(CliUnverifiedTest, ProvisionTextLineAndSummarySayUnverified) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const Ended e = Run(way, {"provision", "PLAN", "--timeout-ms", "1000"});
        EXPECT_EQ(e.status, way.status) << e.err;
        EXPECT_TRUE(e.out.starts_with("row 1\t")) << e.out;
        EXPECT_TRUE(Has(e.out, "\t" + std::to_string(e.mmsi) + "\tunverified: ")) << e.out;
        EXPECT_TRUE(Has(e.err, " 1 unverified,")) << e.err;
        EXPECT_TRUE(Has(e.err, " 0 no answer,")) << e.err;
    }
}

// The report's `fields` names every field the read-back did not confirm as written, and only a
// value a whole reply of the read-back carried fills a cell: a damaged reply leaves its fields'
// cells empty, in an unconfirmed row and in a differing one alike.
TEST_F(CliUnverifiedTest, TheReportShowsNoValueThatWasNotReadBackWhole) {
    SimUnit damaged(SimOptions{.instant = true});
    SimUnit refusing(SimOptions{.instant = true});
    ASSERT_TRUE(damaged.Start()) << damaged.LastError();
    ASSERT_TRUE(refusing.Start()) << refusing.LastError();
    damaged.SetFault(SimFault::kStrayByte);  // every MID reply: mmsi and imo are never carried whole
    refusing.SetFault(SimFault::kStrayByte);
    refusing.SetFault(SimFault::kIgnoreConfig);
    const std::string plan = Path("plan.csv");
    std::ofstream(plan, std::ios::binary) << "port,mmsi,imo,name\n"
                                          << damaged.TerminalPath() << ",413000011,0,\n"
                                          << refusing.TerminalPath() << ",413000012,0,NEW NAME\n";
    const std::string report = Path("report.csv");
    const CliRun run = RunCli({"provision", plan, "--report", report});
    EXPECT_EQ(run.status, 3) << run.err;

    const PlanCsv csv = ParsePlanCsv(ReadAll(report));
    ASSERT_TRUE(csv.ok()) << ReadAll(report);
    ASSERT_EQ(csv.rows.size(), 2u);
    const struct {
        const char* result;
        const char* fields;
        std::string name;
    } expected[] = {
        {"unconfirmed", "mmsi;imo", damaged.Config().name},
        {"differs", "mmsi;imo;name", refusing.Config().name},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].result);
        EXPECT_EQ(Column(csv, i, "result"), expected[i].result);
        EXPECT_EQ(Column(csv, i, "fields"), expected[i].fields);
        EXPECT_EQ(Column(csv, i, "mmsi"), "");
        EXPECT_EQ(Column(csv, i, "imo"), "");
        EXPECT_EQ(Column(csv, i, "name"), expected[i].name) << "read back whole";
    }
    EXPECT_EQ(damaged.Config().mmsi, 413000011u) << "the unit took it";
}

}  // namespace
