// velmor-cli monitor and write --verify-on-air, end to end: against the simulated unit on the air
// (busy, without GPS, quiet, refusing its configuration), and against recorded-style traffic
// written line by line into a pseudo-terminal (parts lost and interleaved, alarms, bad checksums).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>


#include "support/output_lines.h"
#include "support/cli_process.h"
#include "support/scratch_dir.h"
#include "ais/ais_encoder.h"
#include "protocol/framing.h"
#include "support/ais_test_messages.h"
#include "sim/pty_pair.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;
using F = AisField;

// Own reports twice a second keep the runs short.
// The alarm repeats every second, so a monitor of two seconds hears it however late it starts.
SimOptions OnAir(bool noGps = false) {
    return {.trafficRate = 20, .trafficSeed = 7, .noGps = noGps, .ownReportPeriod = 500ms, .alarmPeriod = 1s};
}

class OnAirUnit {
public:
    explicit OnAirUnit(SimOptions options, bool busy = true) : m_unit(std::move(options)) {
        if (busy) m_unit.SetFault(SimFault::kBusy);
        m_started = m_unit.Start();
    }
    ~OnAirUnit() { m_unit.Stop(); }
    SimUnit& operator*() { return m_unit; }
    SimUnit* operator->() { return &m_unit; }
    bool Started() const { return m_started; }

private:
    SimUnit m_unit;
    bool m_started = false;
};

// Every key of every object in `j`, however deep.
void CollectKeys(const Json& j, std::set<std::string>& keys) {
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            keys.insert(key);
            CollectKeys(value, keys);
        }
    } else if (j.is_array()) {
        for (const Json& item : j) CollectKeys(item, keys);
    }
}

// What `command --help` says of --json: from the option to the next one, `nextOption`.
std::string JsonOptionHelp(const std::string& command, const std::string& nextOption) {
    const std::string help = RunCli({command, "--help"}).out;
    // Past the usage lines, which name the options too.
    const size_t from = help.find("\n  --json");
    if (from == std::string::npos) return {};
    return help.substr(from, help.find("\n  " + nextOption, from) - from);
}

// Each key stands in the help as a word of its own.
void ExpectNamedIn(const std::string& help, const std::set<std::string>& keys) {
    for (const std::string& key : keys) {
        EXPECT_TRUE(std::regex_search(help, std::regex("\\b" + key + "\\b"))) << key << " is not in\n" << help;
    }
}

Json ParseJson(const CliRun& run) {
    Json j = Json::parse(run.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << run.out << run.err;
    return j;
}

TEST(CliMonitor, SumsUpABusyUnitAndSendsItNothing) {
    OnAirUnit unit(OnAir());
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const uint32_t mmsi = DefaultSimConfig().mmsi;

    const CliRun run = RunCli({"monitor", "--port", unit->TerminalPath(), "--seconds", "2", "--json", "--expect-mmsi",
                               std::to_string(mmsi)});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json j = ParseJson(run);
    ASSERT_TRUE(j["own"].is_object()) << run.out;
    EXPECT_EQ(j["own"]["mmsi"], mmsi);
    EXPECT_NEAR(j["own"]["lat"].get<double>(), kHarbourLat, 0.01);
    EXPECT_NEAR(j["own"]["lon"].get<double>(), kHarbourLon, 0.01);
    EXPECT_LT(j["own"]["sog"].get<double>(), 102.0);
    EXPECT_LT(j["own"]["cog"].get<double>(), 360.0);
    EXPECT_GE(j["own"]["reports"].get<int>(), 2);
    EXPECT_EQ(j["gps"], "fix");
    ASSERT_FALSE(j["vessels"].empty());
    for (const Json& v : j["vessels"]) {
        EXPECT_NE(v["mmsi"], mmsi) << "the own station is no ship heard";
        EXPECT_GE(v["messages"].get<int>(), 1);
        // The ships heard move within a few miles of the berth.
        if (v["lat"].is_number() && v["lat"].get<double>() < 90) {
            ASSERT_TRUE(v["distanceNm"].is_number()) << v.dump();
            EXPECT_LT(v["distanceNm"].get<double>(), 10.0);
        }
    }
    EXPECT_GT(j["lines"].get<int>(), 10);
    EXPECT_EQ(j["badChecksum"], 0);
    EXPECT_TRUE(j["alarms"].is_array());
    EXPECT_TRUE(j["texts"].is_array());
    EXPECT_TRUE(unit->ReceivedBytes().empty()) << "monitor sends nothing: " << unit->ReceivedBytes();

    // Another MMSI expected: the summary still comes, and the status says it was not heard.
    const CliRun other = RunCli({"monitor", "--port", unit->TerminalPath(), "--seconds", "1", "--expect-mmsi", "413999999"});
    EXPECT_EQ(other.status, 3) << other.err;
    EXPECT_NE(other.out.find("own station: MMSI " + std::to_string(mmsi)), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("gps: fix"), std::string::npos) << other.out;
    EXPECT_NE(other.err.find("413999999"), std::string::npos) << other.err;
}

TEST(CliMonitor, AUnitWithoutGpsHasNoFixAndSaysSo) {
    OnAirUnit unit(OnAir(/*noGps=*/true));
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const CliRun run = RunCli({"monitor", "--port", unit->TerminalPath(), "--seconds", "2", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json j = ParseJson(run);
    EXPECT_EQ(j["gps"], "no-fix");
    ASSERT_TRUE(j["own"].is_object());
    EXPECT_EQ(j["own"]["lat"], 91.0);
    EXPECT_EQ(j["own"]["lon"], 181.0);
    EXPECT_DOUBLE_EQ(j["own"]["sog"].get<double>(), 102.3);
    EXPECT_EQ(j["own"]["cog"], 360.0);
    for (const Json& v : j["vessels"]) EXPECT_TRUE(v["distanceNm"].is_null()) << "no distance without an own fix";
    bool noPositionAlarm = false;
    for (const Json& a : j["alarms"]) noPositionAlarm |= a["id"] == "026" && a["active"] == true;
    EXPECT_TRUE(noPositionAlarm) << j["alarms"].dump();
}

TEST(CliMonitor, NothingReceivedIsStatusTwo) {
    OnAirUnit unit({}, /*busy=*/false);
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const CliRun run = RunCli({"monitor", "--port", unit->TerminalPath(), "--seconds", "2", "--json", "--expect-mmsi", "1"});
    EXPECT_EQ(run.status, 2) << run.err;
    const Json j = ParseJson(run);
    EXPECT_TRUE(j["own"].is_null());
    EXPECT_EQ(j["gps"], "unknown");
    EXPECT_TRUE(j["vessels"].empty());
    EXPECT_EQ(j["lines"], 0);
    // The silence outlasts the receive loop's own idle stop; listening went on regardless.
    EXPECT_GE(run.elapsed, 2s);
    EXPECT_TRUE(unit->ReceivedBytes().empty());
}

TEST(CliMonitor, RefusesMalformedOptions) {
    const std::vector<std::vector<std::string>> cases = {
        {"monitor", "--port", "/dev/null", "--seconds", "0"},
        {"monitor", "--port", "/dev/null", "--seconds", "ten"},
        {"monitor", "--port", "/dev/null", "--expect-mmsi", "12345678901"},
        {"monitor", "--port", "/dev/null", "--expect-mmsi", "-5"},
        {"monitor", "--seconds", "3"},
        {"monitor", "--port", "/dev/null", "--json=yes"},
        {"write", "--port", "/dev/null", "--verify-on-air=0"},
        {"write", "--port", "/dev/null", "--verify-on-air=x"},
        {"write", "--port", "/dev/null", "--verify-on-air", "5"},
    };
    for (const std::vector<std::string>& args : cases) {
        const CliRun run = RunCli(args);
        std::string line;
        for (const std::string& a : args) line += a + " ";
        EXPECT_EQ(run.status, 64) << line << run.err;
        EXPECT_TRUE(run.out.empty()) << line;
    }
}

// --- Recorded-style traffic: lines written into a pseudo-terminal as a unit would send them.

AisMessage Static5(uint32_t mmsi, const char* name) {
    AisMessage m;
    m.type = 5;
    m.Set(F::kMmsi, mmsi);
    m.SetText(F::kName, name);
    m.SetText(F::kCallSign, "BXYZ");
    return m;
}

std::vector<std::string> Sentences(const AisMessage& m, AisOrigin origin, char channel = 'A', int sequenceId = 0) {
    return EncodeAisSentences(m, {.origin = origin, .channel = channel, .sequenceId = sequenceId});
}

// Whether velmor-cli has `path` open: it has opened its port.
bool OpenedElsewhere(const std::string& path) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return false;
    bool found = false;
    const std::string self = std::to_string(::getpid());
    while (dirent* e = ::readdir(proc)) {
        if (found) break;
        const std::string pid = e->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        // Only velmor-cli itself: a child between fork and exec still holds the test's descriptors.
        char exe[PATH_MAX];
        const ssize_t len = ::readlink(("/proc/" + pid + "/exe").c_str(), exe, sizeof exe - 1);
        if (len <= 0 || !std::string(exe, static_cast<size_t>(len)).ends_with("/velmor-cli")) continue;
        const std::string fdDir = "/proc/" + pid + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (fds == nullptr) continue;
        while (dirent* f = ::readdir(fds)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink((fdDir + "/" + f->d_name).c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, static_cast<size_t>(n)) == path) found = true;
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            std::this_thread::sleep_for(2ms);
        }
    }
    return true;
}

// How many lines of a trace file hold `text`.
size_t TraceLinesWith(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    size_t count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

struct RecordingRun {
    CliRun run;
    size_t markers = 0;  // marker sentences the command received, each a line it counted
};

// Runs velmor-cli on the terminal end and, once it has the port open and set up, writes `lines`.
// Setting the port up flushes its input once, right after it opens: a marker sentence goes out
// until the command's trace shows one received, and only then the recording.
RecordingRun RunAgainstRecording(PtyPair& pty, std::vector<std::string> args, const std::vector<std::string>& lines) {
    ScratchDir dir{"velmor-recording"};
    const std::string trace = (dir.Path() / "trace.txt").string();
    args.insert(args.begin(), "--trace=" + trace);
    std::future<CliRun> run = std::async(std::launch::async, [args] { return RunCli(args); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!OpenedElsewhere(pty.TerminalPath()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const std::string marker = Framed("$PVMRK,after the flush", "\r\n");
    while (TraceLinesWith(trace, "$PVMRK,") == 0 && std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(WriteAll(pty.Controller(), marker));
        std::this_thread::sleep_for(50ms);
    }
    std::string all;
    for (const std::string& line : lines) all += line;
    EXPECT_TRUE(WriteAll(pty.Controller(), all));
    RecordingRun done{run.get()};
    done.markers = TraceLinesWith(trace, "$PVMRK,");
    return done;
}

TEST(CliMonitor, DecodesRecordedTrafficFieldByField) {
    PtyPair pty;
    ASSERT_TRUE(pty.Open());

    std::vector<std::string> lines;
    const auto add = [&lines](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
    add(Sentences(Position(18, 412000111, 30.0, 122.0, 0.1, 10.0), AisOrigin::kOwn));
    AisMessage ownName;
    ownName.type = 24;
    ownName.Set(F::kMmsi, 412000111);
    ownName.Set(F::kPartNumber, 0);
    ownName.SetText(F::kName, "BENCH UNIT");
    add(Sentences(ownName, AisOrigin::kOwn));
    add(Sentences(Position(1, 413000001, 30.1, 122.0, 12.5, 180.0), AisOrigin::kHeard));
    // Two type 5 messages interleaved on two channels: both whole.
    const std::vector<std::string> a5 = Sentences(Static5(413000001, "EAST WIND"), AisOrigin::kHeard, 'A', 3);
    const std::vector<std::string> b5 = Sentences(Static5(413000002, "WEST WIND"), AisOrigin::kHeard, 'B', 4);
    const std::vector<std::string> c5 = Sentences(Static5(413000003, "LOST PART"), AisOrigin::kHeard, 'A', 5);
    const std::vector<std::string> d5 = Sentences(Static5(413000004, "NEXT ONE"), AisOrigin::kHeard, 'A', 5);
    lines.insert(lines.end(), {a5[0], b5[0], a5[1], b5[1]});
    // A message whose second part was lost, then another with the same sequence ID: never mixed.
    lines.insert(lines.end(), {c5[0], d5[0], d5[1]});
    add(Sentences(Position(18, 413000005, kAisLatNotAvailable, kAisLonNotAvailable, kAisSogNotAvailable,
                           kAisCogNotAvailable), AisOrigin::kHeard));
    add(Sentences(Position(18, 412000111, 30.0, 122.0, 0.0, 11.0), AisOrigin::kOwn));
    lines.push_back(Framed("$AIALR,101500.00,026,A,V,AIS: no sensor position in use", "\r\n"));
    lines.push_back(Framed("$AIALR,101500.00,002,V,V,AIS: antenna VSWR exceeds limit", "\r\n"));
    lines.push_back(Framed("$AITXT,01,01,25,AIS: internal GNSS in use", "\r\n"));
    // A text that reads like an escaped byte, and one sent escaped: told apart.
    lines.push_back(Framed("$AITXT,01,01,27,typed \\x01 sent ^01", "\r\n"));
    // Three lines whose checksums are wrong or missing, and one that is no sentence.
    std::string bad = Sentences(Position(1, 413000009, 30.2, 122.0, 1.0, 1.0), AisOrigin::kHeard)[0];
    bad[bad.find('*') + 1] = bad[bad.find('*') + 1] == '0' ? '1' : '0';
    lines.push_back(bad);
    lines.push_back("$AIALR,101500.00,099,A,V,no checksum\r\n");
    lines.push_back("$AITXT,01,01,26,spoilt*00\r\n");  // it would be *49
    lines.push_back("garbage \x01\xff\r\n");

    const RecordingRun recorded = RunAgainstRecording(
        pty, {"monitor", "--port", pty.TerminalPath(), "--seconds", "3", "--json", "--expect-mmsi", "412000111"}, lines);
    const CliRun& run = recorded.run;
    ASSERT_EQ(run.status, 0) << run.err;
    const Json j = ParseJson(run);
    const Json expectedOwn = {{"mmsi", 412000111}, {"lat", 30.0}, {"lon", 122.0}, {"sog", 0.0}, {"cog", 11.0}, {"reports", 2}};
    EXPECT_EQ(j["own"], expectedOwn) << j["own"].dump();
    EXPECT_EQ(j["gps"], "fix");

    ASSERT_EQ(j["vessels"].size(), 4u) << j["vessels"].dump();
    const Json& v1 = j["vessels"][0];
    EXPECT_EQ(v1["mmsi"], 413000001);
    EXPECT_EQ(v1["name"], "EAST WIND");
    EXPECT_DOUBLE_EQ(v1["lat"].get<double>(), 30.1);
    EXPECT_DOUBLE_EQ(v1["lon"].get<double>(), 122.0);
    EXPECT_NEAR(v1["distanceNm"].get<double>(), 6.004, 0.002);
    EXPECT_EQ(v1["messages"], 2);
    const Json v2 = {{"mmsi", 413000002}, {"kind", "class-a"}, {"name", "WEST WIND"}, {"lat", nullptr}, {"lon", nullptr},
                     {"distanceNm", nullptr}, {"messages", 1}};
    EXPECT_EQ(j["vessels"][1], v2);
    const Json v4 = {{"mmsi", 413000004}, {"kind", "class-a"}, {"name", "NEXT ONE"}, {"lat", nullptr}, {"lon", nullptr},
                     {"distanceNm", nullptr}, {"messages", 1}};
    EXPECT_EQ(j["vessels"][2], v4) << "the message that lost a part is not there, nor mixed into the next";
    const Json v5 = {{"mmsi", 413000005}, {"kind", "class-b"}, {"name", nullptr}, {"lat", 91.0}, {"lon", 181.0},
                     {"distanceNm", nullptr}, {"messages", 1}};
    EXPECT_EQ(j["vessels"][3], v5);

    const Json alarms = Json::array({{{"id", "002"}, {"text", "AIS: antenna VSWR exceeds limit"}, {"active", false}},
                                     {{"id", "026"}, {"text", "AIS: no sensor position in use"}, {"active", true}}});
    EXPECT_EQ(j["alarms"], alarms);
    EXPECT_EQ(j["texts"], Json::array({"AIS: internal GNSS in use", "typed \\x5Cx01 sent \\x01"}));
    ASSERT_GE(recorded.markers, 1u);
    EXPECT_EQ(j["lines"], lines.size() + recorded.markers);
    EXPECT_EQ(j["badChecksum"], 3);

    // The help of --json names every key the output has.
    std::set<std::string> keys;
    CollectKeys(j, keys);
    ExpectNamedIn(JsonOptionHelp("monitor", "--expect-mmsi"), keys);
}

// --- write --verify-on-air

TEST(CliVerifyOnAir, AWrittenMmsiHeardOnTheAirPasses) {
    OnAirUnit unit(OnAir());
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const CliRun run = RunCli({"write", "--port", unit->TerminalPath(), "--set", "mmsi=413999999", "--verify-on-air=20",
                               "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json j = ParseJson(run);
    EXPECT_EQ(j["result"], "ok");
    EXPECT_EQ(j["onAir"]["mmsi"], 413999999);
    EXPECT_EQ(j["onAir"]["heard"], true);
    EXPECT_LT(j["onAir"]["seconds"].get<double>(), 20.0);
    EXPECT_EQ(j["device"]["mmsi"], 413999999);

    // Text output: the record, then the check's own line.
    const CliRun text = RunCli({"write", "--port", unit->TerminalPath(), "--set", "mmsi=413999998", "--verify-on-air"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("on-air: heard MMSI 413999998"), std::string::npos) << text.out;
}

TEST(CliVerifyOnAir, AUnitThatStoresButDoesNotTransmitIsCaught) {
    // The unit takes the configuration and reads it back, but transmits nothing.
    OnAirUnit unit({}, /*busy=*/false);
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    const CliRun run = RunCli({"write", "--port", unit->TerminalPath(), "--set", "mmsi=413999999", "--verify-on-air=2"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.out.find("mmsi: 413999999"), std::string::npos) << "the read-back is still shown: " << run.out;
    EXPECT_NE(run.out.find("on-air: not heard"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("413999999"), std::string::npos) << run.err;
    EXPECT_EQ((*unit).Config().mmsi, 413999999u);

    const CliRun json = RunCli({"write", "--port", unit->TerminalPath(), "--set", "mmsi=413999997", "--verify-on-air=1", "--json"});
    EXPECT_EQ(json.status, 3) << json.err;
    const Json j = ParseJson(json);
    EXPECT_EQ(j["result"], "not-heard");
    EXPECT_EQ(j["onAir"]["heard"], false);

    // The help of --json names this result and the keys around the record.
    const std::string help = JsonOptionHelp("write", "--from");
    EXPECT_NE(help.find("\"not-heard\""), std::string::npos) << help;
    std::set<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.insert(key);
    CollectKeys(j["onAir"], keys);
    ExpectNamedIn(help, keys);
}

// The unit's one own report comes in the same read window as its first VSD reply, before the
// configuration goes out, and it carries the very MMSI then written: it proves nothing.
TEST(CliVerifyOnAir, AReportFromBeforeTheConfigurationDoesNotCount) {
    const uint32_t mmsi = DefaultSimConfig().mmsi;
    OnAirUnit unit({}, /*busy=*/false);
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    unit->SetFault(SimFault::kEarlyReport);
    const CliRun run = RunCli({"write", "--port", unit->TerminalPath(), "--set", "mmsi=" + std::to_string(mmsi),
                               "--verify-on-air=5", "--json"});
    EXPECT_EQ(run.status, 3) << run.err;
    const Json j = ParseJson(run);
    EXPECT_EQ(j["result"], "not-heard");
    EXPECT_EQ(j["onAir"]["heard"], false);

    OnAirUnit other({}, /*busy=*/false);
    ASSERT_TRUE(other.Started()) << other->LastError();
    other->SetFault(SimFault::kEarlyReport);
    ScratchDir dir("velmor-early-report");
    ASSERT_FALSE(dir.Path().empty());
    const std::string plan = (dir.Path() / "plan.csv").string();
    std::ofstream(plan) << "port,mmsi\n" << other->TerminalPath() << "," << mmsi << "\n";
    const CliRun provision = RunCli({"provision", plan, "--verify-on-air=5"});
    EXPECT_EQ(provision.status, 3) << provision.err;
    EXPECT_NE(provision.out.find("on-air: not heard"), std::string::npos) << provision.out;
}

TEST(CliVerifyOnAir, AStopWhileListeningSaysSoAndNotNotHeard) {
    OnAirUnit unit({}, /*busy=*/false);
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    ScratchDir dir("velmor-on-air-stop");
    ASSERT_FALSE(dir.Path().empty());
    BackgroundCli cli({"--trace", "write", "--port", unit->TerminalPath(), "--set", "mmsi=413999999", "--verify-on-air=60"},
                       dir.Path().string());
    ASSERT_TRUE(cli.Started());
    // The trace shows the read-back's VSD reply come in: what follows it at once is the listening.
    const auto vsdReplies = [&] {
        const std::string err = cli.Err();
        size_t count = 0;
        for (size_t at = err.find("<   $AIVSD"); at != std::string::npos; at = err.find("<   $AIVSD", at + 1)) ++count;
        return count;
    };
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (vsdReplies() < 2 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_EQ(vsdReplies(), 2u) << cli.Err();
    cli.Signal(SIGTERM);
    EXPECT_EQ(cli.Wait(30s), 143) << cli.Err();
    EXPECT_NE(cli.Out().find("on-air: interrupted after "), std::string::npos) << cli.Out();
    EXPECT_EQ(cli.Out().find("not heard"), std::string::npos) << cli.Out();
}

TEST(CliVerifyOnAir, AReadBackThatDiffersEndsBeforeListening) {
    OnAirUnit unit(OnAir());
    ASSERT_TRUE(unit.Started()) << unit->LastError();
    unit->SetFault(SimFault::kIgnoreConfig);
    const CliRun run = RunCli({"write", "--port", unit->TerminalPath(), "--set", "mmsi=413999999", "--verify-on-air=20",
                               "--json"});
    EXPECT_EQ(run.status, 3) << run.err;
    const Json j = ParseJson(run);
    EXPECT_EQ(j["result"], "differs");
    EXPECT_FALSE(j.contains("onAir"));
    EXPECT_LT(run.elapsed, 15s) << "no listening after a read-back that differs";
}

TEST(CliVerifyOnAir, ProvisionChecksEachUnitOnTheAir) {
    OnAirUnit busy(OnAir());
    OnAirUnit quiet({}, /*busy=*/false);
    ASSERT_TRUE(busy.Started() && quiet.Started());
    ScratchDir dir("velmor-on-air");
    ASSERT_FALSE(dir.Path().empty());
    const std::string plan = (dir.Path() / "plan.csv").string();
    std::ofstream(plan) << "port,mmsi\n" << busy->TerminalPath() << ",413000001\n" << quiet->TerminalPath() << ",413000002\n";

    const CliRun run = RunCli({"provision", plan, "--json", "--verify-on-air=3"});
    EXPECT_EQ(run.status, 3) << run.err;
    std::istringstream lines(run.out);
    std::map<int, Json> rows;
    Json summary;
    for (std::string line; std::getline(lines, line);) {
        const Json j = Json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        if (j.contains("summary")) {
            summary = j["summary"];
        } else {
            rows[j["row"].get<int>()] = j;
        }
    }
    ASSERT_EQ(rows.size(), 2u) << run.out;
    EXPECT_EQ(rows[1]["result"], "ok");
    EXPECT_EQ(rows[1]["onAir"]["heard"], true);
    EXPECT_EQ(rows[1]["onAir"]["mmsi"], 413000001);
    EXPECT_EQ(rows[2]["result"], "not-heard");
    EXPECT_EQ(rows[2]["onAir"]["heard"], false);
    EXPECT_EQ(rows[2]["device"]["mmsi"], 413000002) << "the unit stored it all the same";
    EXPECT_EQ(summary["ok"], 1);
    EXPECT_EQ(summary["notHeard"], 1);

    // Text lines say it in words.
    const CliRun text = RunCli({"provision", plan, "--verify-on-air=2"});
    EXPECT_EQ(text.status, 3) << text.err;
    EXPECT_NE(text.out.find("413000002\ton-air: not heard"), std::string::npos) << text.out;
}

}  // namespace
