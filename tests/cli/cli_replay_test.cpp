// velmor-cli monitor --replay, end to end: a live session's traffic, traced from the simulated
// unit, plays back to the same summary and the same --messages lines; --speed follows the file's
// times; damaged and skipped lines are counted; and the command line's forms that make no sense.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ais/ais_encoder.h"
#include "replay/recording_format.h"
#include "sim/sim_unit.h"
#include "support/ais_test_messages.h"
#include "support/cli_process.h"
#include "support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// What monitor --messages prints: JSON lines only, the message lines, then {"summary": {...}}.
struct MonitorOutput {
    std::vector<std::string> messages;
    Json summary;
};

MonitorOutput SplitOutput(const CliRun& run) {
    MonitorOutput out;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const Json j = Json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << "not a JSON line: " << line;
        EXPECT_TRUE(out.summary.is_null()) << "a line after the summary: " << line;
        if (j.is_object() && j.contains("summary")) {
            out.summary = j["summary"];
        } else {
            out.messages.push_back(line);
        }
    }
    EXPECT_TRUE(out.summary.is_object()) << run.out << run.err;
    return out;
}

TEST(CliReplay, ALiveSessionTracedPlaysBackToTheSameVesselsAndMessages) {
    SimUnit unit({.trafficRate = 20, .trafficSeed = 11, .ownReportPeriod = 500ms, .alarmPeriod = 1s});
    unit.SetFault(SimFault::kBusy);
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    ScratchDir dir("velmor-cli-replay");
    const std::string trace = (dir.Path() / "trace.txt").string();
    const CliRun live = RunCli({"--trace=" + trace, "monitor", "--port", unit.TerminalPath(), "--seconds", "2", "--json",
                                "--messages"});
    unit.Stop();
    ASSERT_EQ(live.status, 0) << live.err;
    const MonitorOutput heard = SplitOutput(live);
    ASSERT_GT(heard.messages.size(), 5u) << live.out;
    ASSERT_FALSE(heard.summary["vessels"].empty()) << live.out;

    const CliRun replay = RunCli({"monitor", "--replay", trace, "--json", "--messages"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const MonitorOutput played = SplitOutput(replay);
    EXPECT_EQ(played.messages, heard.messages);
    Json summary = played.summary;
    EXPECT_EQ(summary["replay"]["received"], heard.summary["lines"]);
    EXPECT_EQ(summary["replay"]["damaged"], 0);
    EXPECT_EQ(summary["replay"]["skipped"], 0);
    summary.erase("replay");
    // Everything the live run summed up: own station, GPS, vessels with their messages, alarms,
    // texts, lines and bad checksums.
    EXPECT_EQ(summary, heard.summary) << "replayed:\n" << summary.dump(1) << "\nlive:\n" << heard.summary.dump(1);
}

// A shore station's log of 2,000 vessels: every one of them is listed and counted, and each
// message printed is the one the summary counts.
TEST(CliReplay, ALogOfTwoThousandVesselsListsThemAll) {
    ScratchDir dir("velmor-cli-replay-port");
    const std::string path = (dir.Path() / "port.nmea").string();
    {
        std::ofstream file(path, std::ios::binary);
        for (int round = 0; round < 2; ++round) {
            for (uint32_t i = 0; i < 2000; ++i) {
                for (const std::string& s : EncodeAisSentences(Position(i % 4 == 3 ? 18 : 1, 413000000 + i * 7, 31.0, 121.5))) {
                    file << s;
                }
            }
        }
    }
    const CliRun run = RunCli({"monitor", "--replay", path, "--json", "--messages"});
    ASSERT_EQ(run.status, 0) << run.err;
    const MonitorOutput out = SplitOutput(run);
    EXPECT_EQ(out.messages.size(), 4000u);
    EXPECT_EQ(out.summary["vessels"].size(), 2000u);
    EXPECT_EQ(out.summary["stations"], Json({{"heard", 2000}, {"listed", 2000}}));
    EXPECT_EQ(out.summary["vessels"][1999]["messages"], 2);
}

// A recording of three reports a second apart, with a line that is no sentence and one damaged.
std::string ThreeSecondsOfReports(const ScratchDir& dir) {
    const std::string path = (dir.Path() / "paced.txt").string();
    RecordingWriter writer;
    EXPECT_TRUE(writer.Open(path));
    for (int i = 0; i < 3; ++i) {
        for (const std::string& s : EncodeAisSentences(Position(1, 413000001 + i, 31.2 + i * 0.01, 121.4))) {
            writer.Write(i * 1000, TrafficDirection::kReceived, s);
        }
        writer.Write(i * 1000 + 1, TrafficDirection::kSent, "$PAMC,Q,MID*2A\r\n");
    }
    writer.Close();
    std::ofstream(path, std::ios::app) << "no sentence at all\n2500 R !AIVDM\\x4\n";
    return path;
}

TEST(CliReplay, SpeedFollowsTheFilesTimesAndCountsWhatItSkips) {
    ScratchDir dir("velmor-cli-replay");
    const std::string path = ThreeSecondsOfReports(dir);
    // Two seconds of times at four times the speed: half a second at least.
    const CliRun paced = RunCli({"monitor", "--replay", path, "--speed", "4", "--messages"});
    ASSERT_EQ(paced.status, 0) << paced.err;
    EXPECT_GE(paced.elapsed, 500ms);
    EXPECT_LT(paced.elapsed, 30s);
    const size_t first = paced.out.find("413000001"), second = paced.out.find("413000002"), third = paced.out.find("413000003");
    ASSERT_NE(third, std::string::npos) << paced.out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Without --json too, standard output holds JSON lines only, the summary last.
    const MonitorOutput lines = SplitOutput(paced);
    EXPECT_EQ(lines.messages.size(), 3u);
    EXPECT_EQ(lines.summary["vessels"].size(), 3u);
    EXPECT_EQ(lines.summary["replay"]["skipped"], 1);
    EXPECT_EQ(lines.summary["replay"]["damaged"], 1);

    const CliRun text = RunCli({"monitor", "--replay", path});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("vessels heard: 3"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("3 sent, 0 notes, 1 skipped (no sentence), 1 damaged"), std::string::npos) << text.out;
    // No own position: the check counted nothing, and the line says how many were heard, once.
    EXPECT_NE(text.out.find("\nreception: no own position, so no reception check (3 reports heard)\n"), std::string::npos)
        << text.out;

    const CliRun json = RunCli({"monitor", "--replay", path, "--speed", "max", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json j = Json::parse(json.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << json.out;
    EXPECT_EQ(j["replay"]["received"], 3);
    EXPECT_EQ(j["replay"]["sent"], 3);
    EXPECT_EQ(j["replay"]["skipped"], 1);
    EXPECT_EQ(j["replay"]["damaged"], 1);
    EXPECT_EQ(j["vessels"].size(), 3u);
}

TEST(CliReplay, WrongCommandLinesAreUsageErrors) {
    ScratchDir dir("velmor-cli-replay");
    const std::string path = ThreeSecondsOfReports(dir);
    const std::vector<std::vector<std::string>> wrong = {
        {"monitor"},
        {"monitor", "--replay", path, "--port", "/dev/null"},
        {"monitor", "--replay", (dir.Path() / "none.txt").string()},
        {"monitor", "--replay", dir.Path().string()},
        {"monitor", "--replay", path, "--speed", "0"},
        {"monitor", "--replay", path, "--speed", "fast"},
        // Finite, from 0.001 to a million: a wait of a file's time over 1e-300 overflows.
        {"monitor", "--replay", path, "--speed", "1e-300"},
        {"monitor", "--replay", path, "--speed", "0.0009"},
        {"monitor", "--replay", path, "--speed", "1000001"},
        {"monitor", "--replay", path, "--speed", "inf"},
        {"monitor", "--replay", path, "--speed", "nan"},
        {"monitor", "--replay", path, "--speed", "-2"},
        {"monitor", "--port", "/dev/null", "--speed", "2"},
    };
    for (const std::vector<std::string>& args : wrong) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 64) << args.back() << ": " << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    // The ends of the range are taken (a file without times plays at once whatever the speed).
    const std::string untimed = (dir.Path() / "untimed.nmea").string();
    std::ofstream(untimed) << "!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0*2C\n";
    for (const char* speed : {"0.001", "1000000"}) {
        const CliRun run = RunCli({"monitor", "--replay", untimed, "--speed", speed});
        EXPECT_EQ(run.status, 0) << speed << ": " << run.err;
    }
}

}  // namespace
