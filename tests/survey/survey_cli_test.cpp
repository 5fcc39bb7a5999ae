// velmor-cli survey against the simulated unit: the unit the annual test is judged on (heading
// 511, UTC second 60, another name on the air), a healthy one with a Write checked, each fault
// of an installation, no answer, and a stop half way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <thread>

#include "sim/pty_pair.h"
#include "sim/sim_unit.h"
#include "support/cli_process.h"
#include "support/output_lines.h"
#include "support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;

// Own reports twice a second and the static report every two seconds keep each run to seconds.
SimOptions Quick() {
    return {.trafficRate = 20, .trafficSeed = 3, .ownReportPeriod = 500ms, .ownStaticPeriod = 2s, .alarmPeriod = 1s};
}

class SurveyUnit {
public:
    explicit SurveyUnit(SimOptions options, std::initializer_list<SimFault> faults = {}) : m_unit(std::move(options)) {
        m_unit.SetFault(SimFault::kBusy);
        for (SimFault f : faults) m_unit.SetFault(f);
        m_started = m_unit.Start();
    }
    ~SurveyUnit() { m_unit.Stop(); }
    SimUnit* operator->() { return &m_unit; }
    bool Started() const { return m_started; }

private:
    SimUnit m_unit;
    bool m_started = false;
};

// Each item's status by its number.
std::map<std::string, std::string> Statuses(const Json& j) {
    std::map<std::string, std::string> out;
    for (const Json& item : j["items"]) out[item["id"].get<std::string>()] = item["status"].get<std::string>();
    return out;
}

Json Parsed(const CliRun& run) {
    Json j = Json::parse(run.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << run.out << run.err;
    return j;
}

TEST(CliSurvey, TheUnitOfTheAnnualTestFailsOnItsName) {
    SurveyUnit unit(Quick(), {SimFault::kNoHeading, SimFault::kNoUtc, SimFault::kStaleName});
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const ScratchDir dir("velmor-survey");
    // The name is changed; the unit's own static report keeps the old one on the air.
    const CliRun write = RunCli({"write", "--port", unit->TerminalPath(), "--set", "name=NEW NAME"});
    ASSERT_EQ(write.status, 0) << write.err;

    const std::string report = (dir.Path() / "R.pdf").string();
    const CliRun run =
        RunCli({"survey", "--port", unit->TerminalPath(), "--json", "--report", report, "--seconds", "30"});
    EXPECT_EQ(run.status, 3) << run.err;
    const Json j = Parsed(run);
    std::map<std::string, std::string> status = Statuses(j);
    EXPECT_EQ(status["2.4"], "fail");
    EXPECT_EQ(status["3.5"], "warn");
    EXPECT_NE(status["3.2"], "pass");
    EXPECT_EQ(status["2.1"], "pass");
    EXPECT_EQ(status.size(), 38u);
    for (const Json& item : j["items"]) {
        if (item["id"] != "2.4") continue;
        EXPECT_EQ(item["configured"], "NEW NAME");
        EXPECT_EQ(item["onAir"], "SEA STAR");
        EXPECT_EQ(item["nameZh"], "船名");
    }
    // Every on-air item heard: it stopped listening long before --seconds.
    EXPECT_LT(j["listenedSeconds"].get<double>(), 30.0);
    EXPECT_EQ(j["unit"]["version"], "0140");
    EXPECT_EQ(j["unit"]["port"], unit->TerminalPath());
    EXPECT_TRUE(j["started"].get<std::string>().ends_with("Z")) << j["started"];
    EXPECT_TRUE(Has(run.err, "an item of the survey failed")) << run.err;

    std::ifstream pdf(report, std::ios::binary);
    std::string head(5, '\0');
    pdf.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-") << "no report at " << report;
    const CliRun text = RunProgram({"pdftotext", "-raw", report, "-"});
    EXPECT_TRUE(Has(text.out, "fail (不合格)")) << text.out << text.err;
    EXPECT_TRUE(Has(text.out, "NEW NAME")) << text.out;
}

TEST(CliSurvey, AHealthyUnitWithItsWriteCheckedFailsNothing) {
    SurveyUnit unit(Quick());
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const CliRun run = RunCli(
        {"survey", "--port", unit->TerminalPath(), "--json", "--write-check", "--maker", "Acme", "--model", "X1"});
    EXPECT_EQ(run.status, 0) << run.err;
    const Json j = Parsed(run);
    std::map<std::string, std::string> status = Statuses(j);
    for (const char* id : {"1.1", "2.1", "2.3", "2.4", "2.5", "2.6", "2.7", "3.1", "3.2", "5.4", "5.5", "6.1"}) {
        EXPECT_EQ(status[id], "pass") << id << "\n" << run.out;
    }
    EXPECT_EQ(status["3.5"], "pass") << "a heading sensor is connected";
    EXPECT_EQ(status["5.1"], "needs-instrument");
    EXPECT_EQ(status["6.2"], "for-inspector");
    EXPECT_TRUE(Has(j["items"][0]["note"].get<std::string>(), "Acme X1")) << j["items"][0];
}

// A unit that stores another value than it was sent fails 5.5, naming the field.
TEST(CliSurvey, AWriteReadBackOtherwiseFailsSendData) {
    SurveyUnit unit(Quick(), {SimFault::kCorruptWrite});
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const CliRun run = RunCli({"survey", "--port", unit->TerminalPath(), "--json", "--write-check", "--seconds", "20"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Has(run.err, "--write-check: the unit read back other values than were sent: mmsi")) << run.err;
    for (const Json& item : Parsed(run)["items"]) {
        if (item["id"] != "5.5") continue;
        EXPECT_EQ(item["status"], "fail");
        EXPECT_TRUE(Has(item["note"].get<std::string>(), "mmsi")) << item;
    }
}

struct FaultCase {
    const char* label;
    bool noGps;
    std::vector<SimFault> faults;
    std::map<std::string, std::string> expected;
    int status;
};

TEST(CliSurvey, EachFaultOfAnInstallationShowsOnItsItem) {
    const FaultCase cases[] = {
        {"no GPS at all", true, {}, {{"3.1", "fail"}, {"3.2", "fail"}, {"6.1", "not-heard"}}, 3},
        {"low accuracy, no RAIM", false, {SimFault::kLowAccuracy}, {{"3.1", "warn"}, {"3.2", "pass"}}, 0},
        {"UTC not available", false, {SimFault::kNoUtc}, {{"3.2", "warn"}, {"3.1", "pass"}}, 0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.label);
        SimOptions options = Quick();
        options.noGps = c.noGps;
        SurveyUnit unit(options);
        for (SimFault f : c.faults) unit->SetFault(f);
        ASSERT_TRUE(unit.Started()) << unit->LastError();
        const CliRun run = RunCli({"survey", "--port", unit->TerminalPath(), "--json", "--seconds", "20"});
        EXPECT_EQ(run.status, c.status) << run.err;
        std::map<std::string, std::string> status = Statuses(Parsed(run));
        for (const auto& [id, expected] : c.expected) EXPECT_EQ(status[id], expected) << id;
    }
}

TEST(CliSurvey, NoAnswerToTheReadIsStatusTwo) {
    SurveyUnit unit(Quick(), {SimFault::kSilent});
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const CliRun run = RunCli({"survey", "--port", unit->TerminalPath(), "--json", "--timeout-ms", "800"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

TEST(CliSurvey, AStopReportsWhatWasHeard) {
    SimOptions options = Quick();
    options.ownStaticPeriod = 0ms;  // no static report at all: it would listen the full minute
    SurveyUnit unit(options);
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const ScratchDir dir("velmor-survey");
    const std::string report = (dir.Path() / "R.pdf").string();
    BackgroundCli cli(
        {"--trace", "survey", "--port", unit->TerminalPath(), "--json", "--seconds", "60", "--report", report},
        dir.Path().string());
    ASSERT_TRUE(cli.Started());
    // Listening once the VSD reply has come and an own report after it.
    ASSERT_TRUE(cli.WaitForErr("$AIVSD,"));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string err = cli.Err();
        if (err.find("!AIVDO", err.find("$AIVSD,")) != std::string::npos) break;
        std::this_thread::sleep_for(20ms);
    }
    cli.Signal(SIGTERM);
    EXPECT_EQ(cli.Wait(), 143);
    const Json j = Json::parse(cli.Out(), nullptr, false);
    ASSERT_TRUE(j.is_object()) << cli.Out();
    EXPECT_LT(j["listenedSeconds"].get<double>(), 60.0);
    std::map<std::string, std::string> status = Statuses(j);
    EXPECT_EQ(status["3.1"], "pass");
    EXPECT_EQ(status["2.4"], "not-heard");
    struct stat st {};
    EXPECT_EQ(::stat(report.c_str(), &st), 0) << "the report of what was heard";
}

}  // namespace

namespace {

// A --report that cannot be written is refused before the unit is asked anything.
TEST(CliSurvey, AReportThatCannotBeWrittenStopsItBeforeTheUnit) {
    SurveyUnit unit(Quick());
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const ScratchDir dir("velmor-survey");
    const std::string target = (dir.Path() / "kept.pdf").string();
    std::ofstream(target) << "kept";
    const std::string link = (dir.Path() / "link.pdf").string();
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    for (const std::string& report : {link, dir.Path().string() + "/", std::string("/nonexistent/R.pdf")}) {
        SCOPED_TRACE(report);
        const CliRun run = RunCli({"survey", "--port", unit->TerminalPath(), "--report", report});
        EXPECT_EQ(run.status, 64) << run.err;
        EXPECT_TRUE(Has(run.err, "--report")) << run.err;
    }
    EXPECT_TRUE(unit->ReceivedLines().empty()) << "the unit was not touched";
    std::ifstream kept(target);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "kept");
}

}  // namespace

namespace {

// On a terminal, standard error says which items still wait for the air, and is cleared at the end.
TEST(CliSurvey, OnATerminalItSaysWhatStillWaitsForTheAir) {
    SimOptions options = Quick();
    options.ownStaticPeriod = 0ms;  // no static report at all
    SurveyUnit unit(options);
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const ScratchDir dir("velmor-survey");
    PtyPair terminal;
    ASSERT_TRUE(terminal.Open());
    winsize size{};
    size.ws_col = 200;
    size.ws_row = 24;
    ASSERT_EQ(::ioctl(terminal.Controller(), TIOCSWINSZ, &size), 0);
    ChildStdio stdio;
    stdio.errFd = terminal.Terminal();
    BackgroundCli cli({"survey", "--port", unit->TerminalPath(), "--seconds", "2"}, dir.Path().string(), stdio);
    ASSERT_TRUE(cli.Started());
    ASSERT_EQ(cli.Wait(), 0) << cli.Err();
    const int flags = ::fcntl(terminal.Controller(), F_GETFL);
    ASSERT_EQ(::fcntl(terminal.Controller(), F_SETFL, flags | O_NONBLOCK), 0);
    std::string shown;
    char buf[4096];
    for (ssize_t n; (n = ::read(terminal.Controller(), buf, sizeof buf)) > 0;)
        shown.append(buf, static_cast<size_t>(n));
    EXPECT_TRUE(Has(shown, "survey: listened 0 s; waiting for ")) << shown;
    EXPECT_TRUE(Has(shown, "own static report (2.1-2.7, 4.1-4.3)")) << shown;
    EXPECT_TRUE(shown.ends_with("\r\033[K")) << "cleared at the end: " << shown;
    // Standard output is no terminal: the items alone.
    EXPECT_EQ(cli.Out().find('\033'), std::string::npos);
    EXPECT_TRUE(Has(cli.Out(), "2.4  not-heard")) << cli.Out();
}

}  // namespace
