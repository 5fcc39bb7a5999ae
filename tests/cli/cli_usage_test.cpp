// velmor-cli's command line: usage errors end with 64 before any port is touched; help and
// version answer on standard output.
#include <gtest/gtest.h>

#include "support/unit_fixture.h"

namespace {

// The cases share one simulated unit, so the check after the loop covers them together: a single
// byte sent by one bad command line would still be in the unit's record.
TEST_F(CliUnitTest, UsageErrorsEndWithStatus64AndOneLine) {
    // COM1 leads to the simulated unit through this variable, so a command line wrongly let
    // through would reach a unit that records what it gets. Without it the last check could hold
    // just because no unit was there.
    const std::vector<std::string> env = {"VELMOR_COM1=" + Port()};
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--bogus", "read", "--port", "COM1"},
        {"--json", "ports"},
        {"read"},
        {"read", "--port"},
        {"read", "--port", "COM0"},
        {"read", "--port", "COM21"},
        {"read", "--port", "ttyUSB0"},
        {"read", "--port", "COM1", "--port", "COM1"},
        {"read", "--port", "COM1", "--bogus"},
        {"read", "--port", "COM1", "stray"},
        {"read", "--port", "COM1", "--timeout-ms", "soon"},
        {"read", "--port", "COM1", "--timeout-ms", "0"},
        {"read", "--port", "COM1", "--json=yes"},
        {"read", "--port=COM1", "--timeout-ms"},
        {"write", "--port", "COM1", "--from"},
        {"read", "--port", "COM1", "--set", "mmsi=1"},
        {"ports", "--port", "COM1"},
        {"write", "--set", "mmsi=1"},
        {"write", "--port", "COM1", "--set", "mmsi"},
        {"write", "--port", "COM1", "--set", "version=1"},
        {"write", "--port", "COM1", "--set", "persons=5"},
        {"write", "--port", "COM1", "--from", "/nonexistent/unit.json"},
        {"write", "--port", "COM1", "--strict=1", "--set", "mmsi=1"},
        {"read", "--port", "COM1", "--explain=yes"},
        {"find", "--port", "COM0"},
        {"find", "--port", "COM1", "COM2"},
        {"find", "--timeout-ms", "0"},
        {"find", "--set", "mmsi=1"},
        {"--trace", "frobnicate"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string label;
        for (const std::string& a : args) label += a + " ";
        SCOPED_TRACE(label);
        const CliRun run = RunCli(args, env);
        EXPECT_EQ(run.status, 64) << run.err;
        EXPECT_EQ(run.out, "");
        // rfind with start position 0 can match only at the very beginning, so this asks for the
        // prefix, not for the text somewhere in the message.
        EXPECT_EQ(run.err.rfind("velmor-cli: ", 0), 0u) << run.err;
        // Exactly one line feed means one complete line: neither a message without its end nor a
        // usage text printed after it would pass.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(m_unit.ReceivedBytes(), "");
}

// An option nobody takes is named first, before what it left missing.
TEST(CliUsage, AMisspeltOptionIsNamedBeforeTheOneItLeftMissing) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"read", "--prot", "COM1"}, "velmor-cli: '--prot' is not an option of read (try velmor-cli read --help)\n"},
        {{"write", "--prot=COM1", "--set", "mmsi=1"}, "velmor-cli: '--prot' is not an option of write (try velmor-cli write --help)\n"},
        {{"monitor", "--second", "5"}, "velmor-cli: '--second' is not an option of monitor (try velmor-cli monitor --help)\n"},
        {{"read"}, "velmor-cli: --port is required (try velmor-cli read --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.err, c.says);
    }
}

// Each kind of refused line in its own words, whatever CLI11 calls it; an option nobody takes is
// named before anything else the line gets wrong.
TEST(CliUsage, EachRefusalIsWordedByItsKind) {
    const std::string commands = "use ports, read, write, find, provision, monitor, send or survey";
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{}, "no command given: " + commands + " (try velmor-cli --help)"},
        {{"frobnicate"}, "unknown command 'frobnicate': " + commands},
        {{"--bogus", "read"}, "unknown option '--bogus' (try velmor-cli --help)"},
        {{"read", "stray"}, "--port is required (try velmor-cli read --help)"},
        {{"provision"}, "PLAN is required (try velmor-cli provision --help)"},
        {{"read", "--port", "COM1", "stray"}, "unexpected argument 'stray' for read (try velmor-cli read --help)"},
        {{"write", "--port", "COM1", "--from"}, "--from wants a value (try velmor-cli write --help)"},
        {{"read", "--port", "COM1", "--json=yes"}, "--json takes no value (try velmor-cli read --help)"},
        {{"read", "--port", "COM1", "--port", "COM2"}, "--port may be given only once (try velmor-cli read --help)"},
        {{"monitor", "--replay", "x", "--port", "COM1"}, "--port excludes --replay (try velmor-cli monitor --help)"},
        {{"monitor", "--speed", "2", "--port", "COM1"}, "--speed requires --replay (try velmor-cli monitor --help)"},
        {{"read", "--port", "COM1", "--timeout-ms", "soon"},
         "--timeout-ms: wants a number of milliseconds from 1 to 3600000, not 'soon' (try velmor-cli read --help)"},
        // The unknown option first: before a required one left out, even after a stray word...
        {{"read", "stray", "--bogus"}, "'--bogus' is not an option of read (try velmor-cli read --help)"},
        // ... before a value left out, a value refused, and an option that needs another.
        {{"read", "--bogus", "--port"}, "'--bogus' is not an option of read (try velmor-cli read --help)"},
        {{"find", "--bogus", "--timeout-ms", "0"}, "'--bogus' is not an option of find (try velmor-cli find --help)"},
        {{"monitor", "--bogus", "--speed", "2"}, "'--bogus' is not an option of monitor (try velmor-cli monitor --help)"},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.err, "velmor-cli: " + c.says + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// No fixture and no unit here: these answers must come without a port. COM1 in the write case is
// not mapped to anything by this test, and --help must still win over it.
TEST(CliHelp, HelpAndVersionAnswerOnStandardOutput) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--help"}, "velmor-cli write --port PORT"},
        {{"read", "--help"}, "--timeout-ms"},
        {{"write", "--port", "COM1", "--help"}, "dimA, dimB, dimC, dimD  0..511"},
        {{"ports", "--help"}, "VELMOR_COM<n>"},
        {{"--help", "read"}, "usage: velmor-cli read"},
        {{"--help"}, "--trace[=FILE]"},
        {{"find", "--help"}, "[--port PORT]... [--json] [--timeout-ms N]"},
        {{"read", "--help"}, "--explain"},
        {{"write", "--help"}, "--strict"},
        {{"--version"}, VELMOR_TEST_VERSION "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.mentions), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    // The table only looks for the version somewhere in the output; this pins the whole output, so
    // an added banner would fail.
    EXPECT_EQ(RunCli({"--version"}).out, VELMOR_TEST_VERSION "\n");
}

}  // namespace
