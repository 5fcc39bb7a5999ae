// --trace for any command, read --explain, and the warnings and refusals of write for values that
// look implausible, against the simulated unit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/output_lines.h"
#include "support/unit_fixture.h"

namespace {


// Counts lines, not occurrences: a line that holds the text twice still adds one, so the exact
// counts below are numbers of trace lines.
size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

// The same read runs twice against one unit, first without the trace and then with it. Equal
// standard output from both is what shows that the trace stays out of it.
TEST_F(CliUnitTest, TraceShowsEveryLineBothWaysOnStandardErrorAndLeavesTheOutputAlone) {
    m_unit.SetFault(SimFault::kNoise);  // a line of noise before each reply
    DeviceConfig c = DefaultSimConfig();
    std::strcpy(c.name, "A\x1b]0;x\x07\xFF");  // an escape sequence, and a byte that is no text
    m_unit.SetConfig(c);
    const CliRun plain = RunCli({"read", "--port", Port(), "--json"});
    const CliRun run = RunCli({"--trace", "read", "--port", Port(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain.out);

    const std::vector<std::string> trace = OutputLines(run.err);
    // One read sends eight queries, six of them $PAMC and two $ECAIQ. The write and find tests
    // below count the same eight.
    EXPECT_EQ(CountContaining(trace, " ms >   $PAMC,Q,"), 6u) << run.err;
    EXPECT_EQ(CountContaining(trace, " ms >   $ECAIQ,"), 2u) << run.err;
    // The column after the arrow is blank for a sentence whose checksum holds and has a question
    // mark for the noise, hence the exact spacing. The decoded text drops the padding: 009123456
    // in the sentence reads as IMO 9123456.
    EXPECT_EQ(CountContaining(trace, " ms <   $PAMC,R,MID,412345678,009123456*0F  MID reply: MMSI 412345678, IMO 9123456"), 1u)
        << run.err;
    // Each unprintable byte must appear as a backslash, an x and two upper-case hex digits, so the
    // byte 0x1B becomes four plain characters, while the printable ]0;x between the escapes stays
    // as it is.
    EXPECT_EQ(CountContaining(trace, "SSD reply: BX123, A\\x1B]0;x\\x07\\xFF, A 10 B 20 C 3 D 4"), 1u) << run.err;
    EXPECT_GE(CountContaining(trace, " ms < ? "), 1u) << "the noise has no checksum: " << run.err;
    // Searches all of standard error for the raw byte, not just the SSD line, so an unescaped copy
    // in any other message fails too.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
}

TEST_F(CliUnitTest, TraceToAFileAfterTheCommandAndForAWrite) {
    const std::string file = (m_dir.Path() / "trace.txt").string();
    const CliRun run = RunCli({"write", "--port", Port(), "--set", "mmsi=413000001", "--trace=" + file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "the trace went to the file, the port's notes with it";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> trace = OutputLines(text.str());
    // The port's note of its open, as a saved log keeps a note (a replay counts it as one).
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front().rfind("       0 ms     open " + Port() + " success: ", 0), 0u) << text.str();
    EXPECT_EQ(CountContaining(trace, " ms > "), 8u + 7u + 8u) << text.str();
    EXPECT_EQ(CountContaining(trace, "MID config: MMSI 413000001, IMO 9123456"), 1u) << text.str();
    EXPECT_EQ(CountContaining(trace, "MID reply: MMSI 413000001"), 1u) << "the read-back: " << text.str();

    const CliRun unwritable = RunCli({"--trace=/nonexistent/dir/trace.txt", "read", "--port", Port()});
    EXPECT_EQ(unwritable.status, 64) << unwritable.err;
    EXPECT_NE(unwritable.err.find("/nonexistent/dir/trace.txt"), std::string::npos) << unwritable.err;
    EXPECT_EQ(m_unit.ReceivedLines().size(), 23u) << "nothing sent for the run whose trace could not be written";
}

// The port's two diagnostic lines are for a trace alone: untraced, a command's standard error
// holds its own messages only, one line for a port that does not open.
TEST_F(CliUnitTest, ThePortsOpenNotesStayOffStandardError) {
    const CliRun read = RunCli({"read", "--port", Port()});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err, "");
    const CliRun missing = RunCli({"read", "--port", "/dev/velmor-no-such-port"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "velmor-cli: cannot open /dev/velmor-no-such-port: No such file or directory\n");
    const CliRun traced = RunCli({"--trace", "find", "--port", "/dev/velmor-no-such-port"});
    EXPECT_NE(traced.err.find("       0 ms     open /dev/velmor-no-such-port fail\n"), std::string::npos) << traced.err;
}

TEST_F(CliUnitTest, FindTracesEachDeviceByName) {
    const CliRun run = RunCli({"find", "--port", Port(), "--timeout-ms", "1000", "--trace"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With find, the port's path stands between the time and the arrow, so lines of different
    // devices can be told apart.
    EXPECT_EQ(CountContaining(OutputLines(run.err), " ms " + Port() + " > "), 8u) << run.err;
    EXPECT_EQ(CountContaining(OutputLines(run.err), " ms " + Port() + " <   $AIVSD"), 1u) << run.err;
}

TEST_F(CliUnitTest, ExplainAddsHintsKeyedByFieldAndTheOutputStillFeedsAWrite) {
    const CliRun json = RunCli({"read", "--port", Port(), "--json", "--explain"});
    ASSERT_EQ(json.status, 0) << json.err;
    // With false as the last argument, bad JSON gives a discarded value instead of an exception,
    // and the assertion below can then print the output.
    const Json got = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(got.is_object() && got.contains("hints")) << json.out;
    const Json& hints = got["hints"];
    ASSERT_TRUE(hints.contains("mmsi") && hints["mmsi"].is_array()) << json.out;
    EXPECT_EQ(hints["mmsi"][0].value("severity", ""), "info");
    EXPECT_NE(hints["mmsi"][0].value("english", "").find("China"), std::string::npos) << json.out;
    ASSERT_TRUE(hints.contains("imo")) << json.out;  // 9123456 has a wrong check digit
    // The first six digits weighted 7 down to 2 give 63+6+10+12+12+10 = 113, so the check digit
    // would be 3, not 6.
    EXPECT_EQ(hints["imo"][0].value("severity", ""), "warning");
    EXPECT_FALSE(hints.contains("groupId")) << "fields without hints are left out";

    const CliRun text = RunCli({"read", "--port", Port(), "--explain"});
    ASSERT_EQ(text.status, 0) << text.err;
    // Pins the layout: a blank line parts the last field from the hints, and an info hint carries
    // no severity word, unlike the imo warning checked next.
    EXPECT_NE(text.out.find("sartNumber: 970012345\n\nhints:\n  mmsi: ship station, China"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\n  imo: warning: IMO 9123456"), std::string::npos) << text.out;

    // The file still holds the extra hints object, which --from must accept.
    const CliRun write = RunCli({"write", "--port", Port(), "--from", WriteFile("explained.json", json.out)});
    EXPECT_EQ(write.status, 0) << write.err;
}

TEST_F(CliUnitTest, ImplausibleValuesWarnOrWithStrictAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* label;
        std::vector<std::string> sets;
        std::vector<std::string> warnings;  // each must be named
    };
    const Case cases[] = {
        {"IMO check digit", {"imo=9123457"}, {"warning: imo: "}},
        {"MID that no country holds", {"mmsi=100000001"}, {"warning: mmsi: "}},
        {"SART number outside 970", {"sartNumber=123456789"}, {"warning: sartNumber: "}},
        {"beam AIS cannot send, and a name in lower case", {"dimC=70", "name=sea star"},
         {"warning: dimC: ", "warning: name: "}},
    };
    size_t written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"write", "--port", Port()};
        for (const std::string& s : c.sets) args.insert(args.end(), {"--set", s});

        std::vector<std::string> strict = args;
        strict.push_back("--strict");
        // The strict run goes first and is measured in bytes, so that even part of a sentence sent
        // would show.
        const size_t before = m_unit.ReceivedBytes().size();
        const CliRun refused = RunCli(strict);
        EXPECT_EQ(refused.status, 65) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(m_unit.ReceivedBytes().size(), before) << "nothing sent under --strict";
        for (const std::string& w : c.warnings) {
            // A refusal names the field without calling it a warning, so the prefix is cut:
            // "warning: imo: " is sought as "imo: ".
            EXPECT_NE(refused.err.find(w.substr(std::string("warning: ").size())), std::string::npos) << refused.err;
        }

        const CliRun warned = RunCli(args);
        EXPECT_EQ(warned.status, 0) << warned.err;
        for (const std::string& w : c.warnings) EXPECT_NE(warned.err.find("velmor-cli: " + w), std::string::npos) << warned.err;
        // Only the warned run adds to the log, 8+7+8 lines each time, so the total goes 23, 46,
        // 69, 92.
        written += 23;
        EXPECT_EQ(m_unit.ReceivedLines().size(), written) << "a warning changes nothing of the write";
    }

    // The unit's own IMO is implausible, but --strict judges only what this write sets.
    const CliRun plausible = RunCli({"write", "--port", Port(), "--strict", "--set", "mmsi=412000001"});
    EXPECT_EQ(plausible.status, 0) << plausible.err;
    // The warned writes above have left the unit with IMO 9123457, SART number 123456789 and dimC
    // 70, yet a write that sets only a plausible MMSI must mention none of them.
    EXPECT_EQ(plausible.err.find("warning"), std::string::npos) << plausible.err;
}

}  // namespace
