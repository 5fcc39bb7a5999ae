// velmor-cli provision, end to end against simulated units on pseudo-terminals: a plan over
// units that take it, refuse a field, stay silent or are not there; rows sharing a port; the
// plan's faults before anything is sent; the report; that ports really run side by side; the
// prompt between units on one port; Ctrl+C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli/provision/plan_csv.h"
#include "support/output_lines.h"
#include "support/cli_process.h"
#include "protocol/record_text.h"
#include "support/scratch_dir.h"
#include "sim/sim_unit.h"
#include "sim/unit_sentences.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each test builds its plan from the paths of the units it added, runs the command on it, then
// compares two sides: what the command printed or reported, and what the units received or now
// hold. The units belong to the fixture, so they keep answering until the test body has ended.
class ProvisionTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test writes its files relative to
    // an empty folder path.
    void SetUp() override { ASSERT_FALSE(m_dir.Path().empty()); }

    // A unit of its own on a fresh pseudo-terminal; replies at the line's real rate unless
    // `instant`.
    SimUnit& AddUnit(bool instant = true) {
        // Held by pointer because tests keep several of the returned references at once: the
        // vector may move its elements when it grows, but the units themselves stay where they
        // are.
        m_units.push_back(std::make_unique<SimUnit>(SimOptions{.instant = instant}));
        // EXPECT and not ASSERT, since gtest's fatal assertions return without a value and so do
        // not compile in a function that returns a reference.
        EXPECT_TRUE(m_units.back()->Start()) << m_units.back()->LastError();
        return *m_units.back();
    }

    // Replaces a file of the same name, which lets a loop reuse plan.csv for every case. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // the path is handed to the command. The string is written by its length, so a NUL inside it
    // is kept.
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = (m_dir.Path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Builds the name without creating anything, so it also serves for ports and files that have
    // to be absent.
    std::string Path(const std::string& name) const { return (m_dir.Path() / name).string(); }

    ScratchDir m_dir{"velmor-provision-test"};
    std::vector<std::unique_ptr<SimUnit>> m_units;
};

// The row objects by row number.
std::map<int, Json> RowsByNumber(const std::vector<Json>& lines) {
    // The summary line has no "row" key and is left out. Two lines with the same row number would
    // collapse into one, the later winning, which is why callers check the number of entries too.
    std::map<int, Json> rows;
    for (const Json& j : lines) {
        if (j.contains("row")) rows[j["row"].get<int>()] = j;
    }
    return rows;
}

// The configuration sentences' MMSIs a unit received, in order.
std::vector<std::string> WrittenMmsis(const SimUnit& unit) {
    std::vector<std::string> out;
    for (const std::string& line : unit.ReceivedLines()) {
        // The prefix is 12 characters long, so the nine digits of the MMSI start at index 12:
        // "$PAMC,C,MID,413000001" gives "413000001". The result lists one entry per configuration
        // cycle that reached the unit, so it shows both which rows were written and in what order.
        if (line.starts_with("$PAMC,C,MID,")) out.push_back(line.substr(12, 9));
    }
    return out;
}


// Five rows: two on one unit, one on a unit that ignores configuration, one on a silent unit,
// one on a port that does not exist; with a template under every row, JSON lines and a report.
TEST_F(ProvisionTest, APlanOverUnitsThatTakeItRefuseItStaySilentOrAreMissing) {
    SimUnit& good = AddUnit();
    SimUnit& other = AddUnit();
    SimUnit& refusing = AddUnit();
    SimUnit& silent = AddUnit();
    // This unit answers queries but keeps its old values, so its read-back succeeds and disagrees
    // with the plan. The silent unit fails earlier, at the first read.
    refusing.SetFault(SimFault::kIgnoreConfig);
    silent.SetFault(SimFault::kSilent);
    const std::string missing = Path("no-such-adapter");

    // The version is there to be passed over: rows 1, 2 and 6 still end as ok, and row 3 does not
    // list it among its differing fields, although no unit is set up to report "x".
    const std::string templateFile = File("template.json", R"({"shipType": 70, "name": "TEMPLATE", "version": "x"})");
    // Row numbers count neither the comment nor the header. Row 1 has doubled quotes, which stand
    // for one quote each; rows 2 to 5 have empty cells, which fall back to the template or are not
    // set at all; row 6 returns to the port of row 1.
    const std::string plan = File("plan.csv",
                                  "# bench 2\n"
                                  "port,mmsi,name,callSign\n" +
                                      good.TerminalPath() + ",413000001,\"HAI XING \"\"1\"\"\",BX001\n" +
                                      other.TerminalPath() + ",413000002,,BX002\n" +
                                      refusing.TerminalPath() + ",413000003,海星,\n" +
                                      silent.TerminalPath() + ",413000004,,\n" +
                                      missing + ",413000005,,\n" +
                                      good.TerminalPath() + ",413000006,SECOND,\n");
    const std::string report = Path("fleet.csv");
    const CliRun run = RunCli({"provision", plan, "--from", templateFile, "--json", "--report", report,
                               "--timeout-ms", "700"});
    // One run collects several outcomes and the highest status wins: a port that does not open
    // gives 1, no answer gives 2, a read-back that differs gives 3.
    EXPECT_EQ(run.status, 3) << run.err;

    const std::vector<Json> lines = JsonLines(run.out);
    // Six rows and the summary, which comes last.
    ASSERT_EQ(lines.size(), 7u) << run.out;
    // The null default turns a missing summary into a failed assertion on the next line instead of
    // an exception. The -1 defaults below do the same for missing counts, as no real count is
    // negative.
    const Json summary = lines.back().value("summary", Json());
    ASSERT_TRUE(summary.is_object()) << lines.back();
    EXPECT_EQ(summary.value("ok", -1), 3);
    EXPECT_EQ(summary.value("differs", -1), 1);
    EXPECT_EQ(summary.value("timeout", -1), 1);
    EXPECT_EQ(summary.value("openFailed", -1), 1);
    EXPECT_TRUE(summary.contains("seconds") && summary["seconds"].is_number()) << summary;
    std::map<int, Json> rows = RowsByNumber(lines);
    ASSERT_EQ(rows.size(), 6u);
    // The order of the keys is part of what is checked. This list is not alphabetical, so the
    // comparison relies on Json keeping keys in the order they were written.
    const std::vector<std::string> keys = {"row", "port", "path", "result", "fields", "device", "seconds"};
    for (const auto& [n, row] : rows) {
        std::vector<std::string> got;
        for (auto it = row.begin(); it != row.end(); ++it) got.push_back(it.key());
        EXPECT_EQ(got, keys) << row;
    }
    EXPECT_EQ(rows[1]["result"], "ok");
    EXPECT_EQ(rows[1]["fields"], Json::array());
    EXPECT_EQ(rows[1]["path"], good.TerminalPath());
    EXPECT_EQ(rows[1]["device"]["name"], "HAI XING \"1\"");
    EXPECT_EQ(rows[1]["device"]["shipType"], 70) << "the template comes under every row";
    EXPECT_EQ(rows[2]["device"]["name"], "TEMPLATE") << "an empty cell leaves the template's value";
    EXPECT_EQ(rows[3]["result"], "differs");
    // Of what the template and row 3 ask for, these three were compared and found different. The
    // call sign is absent because its cell is empty and the template gives none, so nothing was
    // asked of it.
    EXPECT_EQ(rows[3]["fields"], (Json{"mmsi", "shipType", "name"}));
    // The MMSI the simulated unit starts with: the device object shows what was read back, not
    // what the plan wanted.
    EXPECT_EQ(rows[3]["device"]["mmsi"], 412345678);
    EXPECT_EQ(rows[4]["result"], "timeout");
    EXPECT_TRUE(rows[4]["device"].is_null());
    EXPECT_EQ(rows[5]["result"], "open-failed");
    EXPECT_EQ(rows[5]["path"], missing);
    EXPECT_TRUE(rows[5]["device"].is_null());
    EXPECT_EQ(rows[6]["result"], "ok");
    EXPECT_GT(rows[6]["seconds"].get<double>(), 0.0);

    // Rows on one port run in plan order: row 1's unit got row 1's MMSI, then row 6's.
    EXPECT_EQ(WrittenMmsis(good), (std::vector<std::string>{"413000001", "413000006"}));
    // Gives a row's position in the output, with 0 standing in for the summary's missing row
    // number. Rows on different ports may end in any order, so the test compares positions just
    // for rows 1 and 6, which share a port.
    const auto rowOrder = [&](int n) {
        return std::find_if(lines.begin(), lines.end(), [&](const Json& j) { return j.value("row", 0) == n; }) - lines.begin();
    };
    EXPECT_LT(rowOrder(1), rowOrder(6));
    EXPECT_EQ(good.Config().mmsi, 413000006u);
    EXPECT_STREQ(good.Config().name, "SECOND");
    EXPECT_STREQ(other.Config().callSign, "BX002");
    // The name the simulated unit starts with, read from the simulator itself: the row's sentences
    // changed nothing there.
    EXPECT_STREQ(refusing.Config().name, "SEA STAR");
    EXPECT_EQ(WrittenMmsis(silent), std::vector<std::string>{}) << "nothing is written after a failed read";

    // The report: one line per row in plan order, the record as read back.
    const PlanCsv csv = ParsePlanCsv(ReadAll(report));
    // The report is read with the parser used for plans, so quoting has to survive the round trip:
    // the name with quotes in it is compared below in its plain form.
    ASSERT_TRUE(csv.ok()) << ReadAll(report);
    ASSERT_EQ(csv.rows.size(), 6u);
    // A name that is not in the header gives header.size(), one past the last column. The loop
    // over field names below tests for exactly that.
    const auto column = [&](std::string_view name) {
        return static_cast<size_t>(std::find(csv.header.begin(), csv.header.end(), name) - csv.header.begin());
    };
    const std::vector<std::string> leading(csv.header.begin(), csv.header.begin() + 5);
    EXPECT_EQ(leading, (std::vector<std::string>{"row", "port", "device", "result", "fields"}));
    EXPECT_EQ(csv.header.back(), "seconds");
    for (const char* field : {"mmsi", "imo", "callSign", "name", "dimA", "persons", "destination", "version", "sartNumber"}) {
        EXPECT_LT(column(field), csv.header.size()) << field;
    }
    // In plan order, unlike the JSON lines, which come as rows end: row 6 stands last here
    // whenever its port finished.
    const std::vector<std::string> results = {"ok", "ok", "differs", "timeout", "open-failed", "ok"};
    for (size_t i = 0; i < csv.rows.size(); ++i) {
        SCOPED_TRACE("report row " + std::to_string(i + 1));
        const std::vector<std::string>& cells = csv.rows[i].cells;
        EXPECT_EQ(cells[0], std::to_string(i + 1));
        EXPECT_EQ(cells[column("result")], results[i]);
    }
    EXPECT_EQ(csv.rows[0].cells[column("name")], "HAI XING \"1\"");
    EXPECT_EQ(csv.rows[0].cells[column("device")], good.TerminalPath());
    EXPECT_EQ(csv.rows[0].cells[column("destination")], "SHANGHAI") << "voyage data as read back";
    // The differing fields share one cell, joined by semicolons so that they need no quoting in a
    // file separated by commas; the JSON line has them as an array.
    EXPECT_EQ(csv.rows[2].cells[column("fields")], "mmsi;shipType;name");
    EXPECT_EQ(csv.rows[2].cells[column("mmsi")], "412345678");
    EXPECT_EQ(csv.rows[3].cells[column("mmsi")], "") << "no record without a read-back";
    // The port column repeats the plan's text and is filled even when nothing was opened, so a
    // failed row can still be found.
    EXPECT_EQ(csv.rows[4].cells[column("port")], missing);
    EXPECT_EQ(csv.rows[5].cells[column("mmsi")], "413000006");
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty loop rather than
    // an exception. The temporary name looked for is the report's own name with a dot before it
    // and a suffix after it.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path(), ec)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".fleet.csv.")) << "the temporary file was renamed";
    }
}

TEST_F(ProvisionTest, TextLinesNameRowPortMmsiResultAndSecondsAndTheWorstStatusWins) {
    SimUnit& good = AddUnit();
    SimUnit& silent = AddUnit();
    silent.SetFault(SimFault::kSilent);
    const std::string missing = Path("gone");
    struct Case {
        const char* label;
        std::vector<std::string> ports;
        int status;
    };
    // The last case puts the missing port first and the silent unit second, and the result is 2;
    // the middle case puts the failing port last and the result is 1.
    const Case cases[] = {
        {"every row ok", {good.TerminalPath()}, 0},
        {"a port that does not open", {good.TerminalPath(), missing}, 1},
        {"no answer beats no port", {missing, silent.TerminalPath()}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Typed by hand: spaces around names and cells mean nothing.
        std::string text = "port, callSign\n";
        // The spaces around BX9 must be gone by the time it is sent: the unit's call sign is
        // compared with the bare "BX9" at the end of the test.
        for (const std::string& p : c.ports) text += p + ", BX9 \n";
        const CliRun run = RunCli({"provision", File("plan.csv", text), "--timeout-ms", "400"});
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::vector<std::string> lines = OutputLines(run.out);
        ASSERT_EQ(lines.size(), c.ports.size()) << run.out;
        for (const std::string& line : lines) {
            std::vector<std::string> cells;
            std::stringstream in(line);
            // The five cells, split at tabs, are the row, port, MMSI, result and duration.
            for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
            ASSERT_EQ(cells.size(), 5u) << line;
            // Lines for different ports may come in any order, so the row is taken from the line:
            // "row 2" gives "2", then index 1. A "row 0" would wrap round to a huge index, which
            // the next assertion stops before it is used.
            const size_t row = std::stoul(cells[0].substr(4)) - 1;
            ASSERT_LT(row, c.ports.size()) << line;
            EXPECT_EQ(cells[0], "row " + std::to_string(row + 1));
            EXPECT_EQ(cells[1], c.ports[row]);
            const std::string expected = c.ports[row] == missing ? "cannot open: No such file or directory"
                                         : c.ports[row] == silent.TerminalPath() ? "no answer"
                                                                                  : "ok";
            EXPECT_EQ(cells[3], expected) << line;
            EXPECT_TRUE(cells[4].ends_with(" s")) << line;
            // The plan sets no MMSI, so an ok row shows the one the unit already had; a row
            // without a read-back has a dash.
            EXPECT_EQ(cells[2], expected == "ok" ? "412345678" : "-") << "the unit's own MMSI, as written back";
        }
    }
    EXPECT_STREQ(good.Config().callSign, "BX9");
}

// If the ports ran one after the other, the second unit's first configuration sentence would come
// after the first unit's read-back had begun. Side by side, every unit is configured before any
// read-back starts, since each waits the unit's settling time between the two.
TEST_F(ProvisionTest, RowsOnDifferentPortsRunSideBySide) {
    std::string plan = "port,groupId\n";
    // The units reply at the line's real rate, so a cycle takes measurable time and the order of
    // events between ports means something. Their group ids are 100 to 103; the trace is searched
    // below for the last one, padded to 00103.
    for (int i = 0; i < 4; ++i) plan += AddUnit(false).TerminalPath() + "," + std::to_string(100 + i) + "\n";
    const std::string trace = Path("trace.txt");
    const CliRun run = RunCli({"provision", File("plan.csv", plan), "--trace=" + trace});
    ASSERT_EQ(run.status, 0) << run.err;
    // The trace names each port on its lines, which interleave.
    const std::string traced = ReadAll(trace);
    for (const auto& unit : m_units) {
        EXPECT_NE(traced.find(unit->TerminalPath()), std::string::npos) << traced;
    }
    EXPECT_NE(traced.find("$PAMC,C,NET,00103,"), std::string::npos) << traced;

    // The starting values are the extremes that any real time replaces, so the first unit looked
    // at sets both.
    Clock::time_point lastConfigured = Clock::time_point::min();
    Clock::time_point firstReadBack = Clock::time_point::max();
    for (const auto& unit : m_units) {
        const std::vector<std::string> lines = unit->ReceivedLines();
        const std::vector<Clock::time_point> times = unit->ReceivedLineTimes();
        ASSERT_EQ(lines.size(), 23u) << "a burst, seven sentences, a burst";
        ASSERT_EQ(times.size(), lines.size());
        ASSERT_EQ(ClassifyLine(lines[8]), UnitSentence::kConfig) << lines[8];
        ASSERT_EQ(ClassifyLine(lines[15]), UnitSentence::kQuery) << lines[15];
        lastConfigured = std::max(lastConfigured, times[8]);
        firstReadBack = std::min(firstReadBack, times[15]);
    }
    // The slowest unit to be configured is compared with the quickest to be read back, so this
    // holds only if all four cycles overlap.
    EXPECT_LT(lastConfigured, firstReadBack)
        << "a port waited for another port's row to end: the last unit was configured "
        << std::chrono::duration_cast<std::chrono::milliseconds>(lastConfigured - firstReadBack).count()
        << " ms after the first read-back began";
}

TEST_F(ProvisionTest, PlanFaultsAreAllNamedAndNothingIsSent) {
    SimUnit& unit = AddUnit();
    const std::string port = unit.TerminalPath();
    // A plan without a fault, for the cases where the fault lies in an option, a template or an
    // added row.
    const std::string good = "port,mmsi\n" + port + ",413000001\n";
    struct Case {
        const char* label;
        std::string plan;
        std::vector<std::string> extra;
        int status;
        std::vector<std::string> named;  // each on standard error
    };
    // Status 64 goes with a header, option or file that cannot be used, 65 with contents that are
    // refused, in the plan's rows or in the template. The case with a NUL gives its length of 3
    // explicitly, because a string made from the bare literal would end at the NUL and be empty.
    const Case cases[] = {
        {"unknown column", "port,mmsi,colour\n" + port + ",1,red\n", {}, 64, {"plan.csv:1:", "'colour'"}},
        {"a spreadsheet's header", "port,MMSI\n" + port + ",1\n", {}, 64, {"'MMSI'", "did you mean 'mmsi'"}},
        {"no port column", "mmsi,name\n1,A\n", {}, 64, {"no 'port' column"}},
        {"a column twice", "port,mmsi,mmsi\n" + port + ",1,2\n", {}, 64, {"'mmsi' is given twice"}},
        {"every bad row and field",
         "port,mmsi,dimA,name,txSwitch\n" + port + ",1000000000,10,A,0\n" + port + ",1,512,ABCDEFGHIJKLMNOPQRSTU,0\n" +
             port + ",x1,0,B,2\n",
         {},
         65,
         {"plan.csv:2: row 1: mmsi: 1000000000 is out of bounds", "plan.csv:3: row 2: dimA: 512 is out of bounds",
          "row 2: name:", "plan.csv:4: row 3: mmsi: 'x1' is not a number", "row 3: txSwitch:", "5 faults"}},
        {"a port that is no port", "port,mmsi\nCOM21,1\n,2\n", {}, 65, {"row 1: port: 'COM21'", "row 2: port: empty"}},
        {"a NUL in a port cell would open the path before it",
         "port,mmsi\n" + port + std::string("\0.x", 3) + ",1\n",
         {},
         65, {"plan.csv:2: row 1: port: '" + port + "\\x00.x' holds a NUL byte"}},
        {"a cell too many", good + port + ",1,2\n", {}, 65, {"plan.csv:3:", "row 2 has 3 cells"}},
        {"a comma in a name would cut the sentence", "port,name\n" + port + ",\"A, B\"\n", {}, 65, {"row 1: name:", "','"}},
        {"an escape in a call sign would garble the sentence", "port,callSign\n" + port + ",B^7\n", {}, 65,
         {"row 1: callSign: '^' cannot be sent"}},
        {"a template with a text that would end its field", good, {"--from", File("s.json", R"({"name": "A~B"})")}, 65,
         {"name: '~' cannot be sent"}},
        {"a name code page 936 cannot hold", "port,name\n" + port + ",\xF0\x9F\x9A\xA2\n", {}, 65, {"row 1: name:"}},
        {"not UTF-8", "port,name\n" + port + ",\xBA\xA3\n", {}, 65, {"not UTF-8"}},
        {"no rows", "port,mmsi\n# none yet\n", {}, 65, {"no rows"}},
        {"implausible with --strict", "port,mmsi,imo,dimC\n" + port + ",413000001,1234568,64\n", {"--strict"}, 65,
         {"row 1: imo:", "row 1: dimC:", "--strict"}},
        {"a template with a refused value", good, {"--from", File("t.json", R"({"dimB": 600})")}, 65, {"dimB"}},
        {"a template nested far deeper than any record", good,
         {"--from", File("deep.json", "{\"version\": " + std::string(100000, '[') + std::string(100000, ']') + "}")}, 65,
         {"deep.json: nested more than 64 deep"}},
        {"a template that is not there", good, {"--from", Path("none.json")}, 64, {"none.json"}},
        {"--prompt without a terminal", good, {"--prompt"}, 64, {"--prompt"}},
        {"a report that cannot be written", good, {"--report", Path("no/such/dir/r.csv")}, 64, {"--report"}},
        {"a report that is a folder", good, {"--report", m_dir.Path().string()}, 64, {"is a folder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"provision", File("plan.csv", c.plan)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "");
        for (const std::string& text : c.named) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    }
    const CliRun missing = RunCli({"provision", Path("absent.csv")});
    EXPECT_EQ(missing.status, 64) << missing.err;
    // Checked once after the loop: the same unit stands behind every plan here that names a real
    // port, so a byte sent in any case would show.
    EXPECT_EQ(unit.ReceivedBytes(), "") << "no port is opened for a plan with a fault";
}

TEST_F(ProvisionTest, ImplausibleValuesWarnWithoutStrictAndAreWritten) {
    SimUnit& unit = AddUnit();
    // The check digit of an IMO number comes from its first six digits: 1x7 + 2x6 + 3x5 + 4x4 +
    // 5x3 + 6x2 = 77, so 7 would fit and 8 does not. The same number ends with 65 under --strict
    // in the test of plan faults.
    const CliRun run = RunCli({"provision", File("plan.csv", "port,imo\n" + unit.TerminalPath() + ",1234568\n")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("row 1: imo:"), std::string::npos) << run.err;
    EXPECT_EQ(unit.Config().imo, 1234568u);
}

// Ctrl+C while the first rows are under way: they finish, no further row starts, what was done
// is printed and reported, and the status is 130.
TEST_F(ProvisionTest, CtrlCLetsRowsUnderWayFinishAndStartsNoOther) {
    SimUnit& first = AddUnit(false);
    SimUnit& second = AddUnit(false);
    // Rows 1, 3 and 4 share the first port and row 2 has the second, so at the signal two rows are
    // running and two are queued behind row 1.
    const std::string plan = File("plan.csv", "port,groupId\n" + first.TerminalPath() + ",1\n" + second.TerminalPath() +
                                                  ",2\n" + first.TerminalPath() + ",3\n" + first.TerminalPath() + ",4\n");
    const std::string report = Path("report.csv");
    BackgroundCli cli({"provision", plan, "--json", "--report", report}, m_dir.Path().string());
    ASSERT_TRUE(cli.Started());
    // Both units have their configuration: both rows are under way, in their settling time.
    ASSERT_TRUE(first.WaitForLines(9, 30s));
    ASSERT_TRUE(second.WaitForLines(9, 30s));
    cli.Signal(SIGINT);
    // 128 plus 2, the number of SIGINT, as a shell reports it.
    EXPECT_EQ(cli.Wait(), 130) << cli.Err();

    EXPECT_EQ(first.ReceivedLines().size(), 23u) << "row 1 finished its cycle and rows 3 and 4 never started";
    EXPECT_EQ(second.ReceivedLines().size(), 23u);
    EXPECT_EQ(first.Config().groupId, 1u);
    EXPECT_EQ(second.Config().groupId, 2u);
    const std::map<int, Json> rows = RowsByNumber(JsonLines(cli.Out()));
    ASSERT_EQ(rows.size(), 2u) << cli.Out();
    EXPECT_EQ(rows.at(1)["result"], "ok");
    EXPECT_EQ(rows.at(2)["result"], "ok");
    // Compared as raw text, so it also fixes that "ok" comes first in the summary. The count
    // covers the rows that ran, not the four in the plan.
    EXPECT_NE(cli.Out().find("{\"summary\":{\"ok\":2,"), std::string::npos) << cli.Out();
    EXPECT_NE(cli.Err().find("interrupted"), std::string::npos) << cli.Err();
    EXPECT_NE(cli.Err().find("not run: rows 3, 4"), std::string::npos) << cli.Err();

    // The report is written even for an interrupted run, and holds the finished rows without
    // placeholders for the others.
    const PlanCsv csv = ParsePlanCsv(ReadAll(report));
    ASSERT_TRUE(csv.ok());
    ASSERT_EQ(csv.rows.size(), 2u);
    EXPECT_EQ(csv.rows[0].cells[0], "1");
    EXPECT_EQ(csv.rows[1].cells[0], "2");
}

// With --prompt, each row after the first on a port waits for Enter on the terminal; the end of
// input there stops the run as Ctrl+C does.
// The port is the plan's text, shown escaped: here a link whose name holds a terminal's command.
TEST_F(ProvisionTest, PromptAsksBeforeEachNextUnitOnAPort) {
    SimUnit& unit = AddUnit();
    int controller = -1;
    int terminal = -1;
    // The command accepts --prompt only with a terminal to ask on, so its standard input is one
    // end of a pseudo-terminal, and the test types at the other end.
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    const std::string port = Path("unit\x1B[2J");
    ASSERT_EQ(symlink(unit.TerminalPath().c_str(), port.c_str()), 0);
    const std::string plan = File("plan.csv", "port,mmsi\n" + port + ",413000001\n" + port + ",413000002\n" + port +
                                                  ",413000003\n");
    ChildStdio stdio;
    stdio.inFd = terminal;
    BackgroundCli cli({"provision", plan, "--prompt"}, m_dir.Path().string(), stdio);
    // The command has its own copy by now, so the test's copy is not needed; the controlling end
    // stays open for the answers.
    close(terminal);
    ASSERT_TRUE(cli.Started());

    // The doubled backslash looks for the escape spelled out as visible characters. The prompt for
    // row 2 comes after row 1 has ended, so waiting for it makes the checks below free of timing.
    ASSERT_TRUE(cli.WaitForErr(Path("unit\\x1B[2J") + ": connect the unit for row 2 (MMSI 413000002) and press Enter"))
        << cli.Err();
    EXPECT_EQ(WrittenMmsis(unit), std::vector<std::string>{"413000001"}) << "row 2 waits for the answer";
    EXPECT_NE(cli.Out().find("row 1\t"), std::string::npos) << cli.Out();
    ASSERT_EQ(write(controller, "\n", 1), 1);
    ASSERT_TRUE(cli.WaitForErr("row 3 (MMSI 413000003)")) << cli.Err();
    EXPECT_EQ(WrittenMmsis(unit), (std::vector<std::string>{"413000001", "413000002"}));
    // In a terminal's line mode this character on an empty line makes the pending read return
    // nothing, which a program sees as the end of input. The line is empty here because the
    // earlier Enter was already consumed.
    ASSERT_EQ(write(controller, "\x04", 1), 1);  // Ctrl+D: the end of input
    EXPECT_EQ(cli.Wait(), 130) << cli.Err();
    EXPECT_EQ(WrittenMmsis(unit), (std::vector<std::string>{"413000001", "413000002"}));
    EXPECT_EQ(cli.Err().find("\x1B[2J"), std::string::npos) << "the plan's escape never reaches the terminal";
    close(controller);
}

}  // namespace
