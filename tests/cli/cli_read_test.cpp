// velmor-cli read and ports, end to end against the simulated unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstring>


#include "link/serial_port.h"
#include "support/output_lines.h"
#include "support/sample_texts.h"
#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// Every test here starts with the unit already holding the configuration set below. A test that
// needs other contents calls SetConfig again before it runs the CLI.
class CliReadTest : public CliUnitTest {
protected:
    void SetUp() override {
        CliUnitTest::SetUp();
        DeviceConfig c = DefaultSimConfig();
        // The unit stores the name as GBK bytes, while the read tests expect UTF-8, so the
        // conversion is under test too. strcpy checks no bound: the sample and its terminator must
        // fit the field.
        std::strcpy(c.name, kSeaStarGbk);
        c.txSwitch = 1;
        c.tdmaMode = 1;
        m_unit.SetConfig(c);
    }
};

TEST_F(CliReadTest, PrintsEveryFieldInRecordOrderAndSendsOnlyTheQueryBurst) {
    const CliRun run = RunCli({"read", "--port", Port()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Compared as a whole, so a field that is missing, added or out of order fails. The version
    // must keep its leading zero.
    EXPECT_EQ(run.out,
              "mmsi: 412345678\n"
              "imo: 9123456\n"
              "callSign: BX123\n"
              "name: 海星\n"
              "dimA: 10\n"
              "dimB: 20\n"
              "dimC: 3\n"
              "dimD: 4\n"
              "shipType: 30\n"
              "draught: 5.2\n"
              "persons: 12\n"
              "destination: SHANGHAI\n"
              "etaTime: 123000\n"
              "etaDay: 24\n"
              "etaMonth: 12\n"
              "navStatus: 0\n"
              "txSwitch: 1\n"
              "tdmaMode: 1\n"
              "groupId: 123\n"
              "version: 0140\n"
              "sartNumber: 970012345\n");
    // An exact match: a repeated query or any extra sentence fails as surely as a missing one.
    EXPECT_EQ(m_unit.ReceivedBytes(), QueryBurst());
}

TEST_F(CliReadTest, JsonIsOneObjectKeyedByFieldNameWithNumbersAndUtf8Texts) {
    const CliRun run = RunCli({"read", "--port", Port(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With false as the third argument a parse error gives a discarded value instead of an
    // exception, so the next assertion can print the raw output.
    const Json got = Json::parse(run.out, nullptr, false);
    ASSERT_FALSE(got.is_discarded()) << run.out;
    // draught, etaTime and version stay strings; as a number, "0140" would lose its zero.
    const Json want = {
        {"mmsi", 412345678}, {"imo", 9123456},      {"callSign", "BX123"}, {"name", "海星"},
        {"dimA", 10},        {"dimB", 20},          {"dimC", 3},           {"dimD", 4},
        {"shipType", 30},    {"draught", "5.2"},    {"persons", 12},       {"destination", "SHANGHAI"},
        {"etaTime", "123000"}, {"etaDay", 24},      {"etaMonth", 12},      {"navStatus", 0},
        {"txSwitch", 1},     {"tdmaMode", 1},       {"groupId", 123},      {"version", "0140"},
        {"sartNumber", 970012345},
    };
    EXPECT_EQ(got, want) << run.out;  // keys in record order, too
    EXPECT_EQ(run.out.find("open "), std::string::npos) << "the port's notes stay off standard output";
}

// Texts come from the unit: an escape sequence must not reach the terminal, and bytes that are
// not GBK must not break the JSON.
TEST_F(CliReadTest, UntrustedTextsAreEscapedInTextAndReplacedInJson) {
    DeviceConfig c = DefaultSimConfig();
    // The literal is split because \x takes every hex digit that follows: "\x07B" would be the
    // single character 0x7B, not a bell and a B.
    std::strcpy(c.name, "A\x1b]0;x\x07" "B");
    std::strcpy(c.destination, "PORT\xFF");
    m_unit.SetConfig(c);

    const CliRun text = RunCli({"read", "--port", Port()});
    ASSERT_EQ(text.status, 0) << text.err;
    // The newlines on both sides pin the whole line. The escape byte must come out as the four
    // visible characters \x1B.
    EXPECT_NE(text.out.find("\nname: A\\x1B]0;x\\x07B\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\ndestination: PORT\xEF\xBF\xBD\n"), std::string::npos) << text.out;

    const CliRun json = RunCli({"read", "--port", Port(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json got = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(got.is_object()) << json.out;
    // Parsing gives the control characters back unchanged. JSON allows them inside a string only
    // in escaped form, so a raw escape byte in the output would already have failed the parse.
    EXPECT_EQ(got.value("name", ""), "A\x1b]0;x\x07" "B");
    EXPECT_EQ(got.value("destination", ""), "PORT\xEF\xBF\xBD");
}

TEST_F(CliReadTest, SilentUnitTimesOutAfterTheDefaultWindow) {
    m_unit.SetFault(SimFault::kSilent);
    const CliRun run = RunCli({"read", "--port", Port(), "--json"});
    EXPECT_EQ(run.status, 2) << run.err;
    // Only a lower bound, so a slow machine cannot fail it.
    EXPECT_GE(run.elapsed, 2500ms);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("VSD"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(Port()), std::string::npos) << run.err;
}

TEST_F(CliReadTest, APortThatDoesNotOpenEndsWithStatusOneAndNamesTheDevice) {
    const std::string plainFile = WriteFile("not-a-tty", "x");
    // Stays open until the test ends, since the busy case below needs the port taken while the CLI
    // runs.
    CxSerialPort holder(Port());  // another program holding the unit's port
    ASSERT_TRUE(holder.Open());

    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::vector<std::string> named;  // what the message must name
    };
    // A mapped entry must be reported by the name typed and by the device behind it. One case goes
    // through write, so both commands are held to the same status.
    const Case cases[] = {
        {"missing path", {"read", "--port", "/nonexistent/ttyVELMOR"}, {}, {"/nonexistent/ttyVELMOR"}},
        {"mapped COM entry", {"read", "--port", "COM5"}, {"VELMOR_COM5=/nonexistent/com5"}, {"COM5", "/nonexistent/com5"}},
        {"not a terminal", {"write", "--port", plainFile, "--set", "mmsi=1"}, {}, {plainFile, "not a serial device"}},
        {"busy", {"read", "--port", Port(), "--json"}, {}, {Port(), "busy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CliRun run = RunCli(c.args, c.env);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "");
        for (const std::string& text : c.named) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    }
    EXPECT_EQ(m_unit.ReceivedBytes(), "");
}

TEST_F(CliReadTest, PortsListsTheTwentyEntriesWithOverrides) {
    const std::vector<std::string> env = {"VELMOR_COM1=", "VELMOR_COM3=" + Port(), "VELMOR_COM4=/nonexistent/com4"};
    const CliRun text = RunCli({"ports"}, env);
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> lines;
    // Only text ended by a newline counts as a line; a last entry without one would leave 19 and
    // fail the count.
    for (size_t start = 0, end; (end = text.out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.out.substr(start, end - start));
    }
    // Fatal, because the indexing below reaches lines[19].
    ASSERT_EQ(lines.size(), 20u) << text.out;
    // The empty VELMOR_COM1 leaves this entry on its usual device.
    EXPECT_EQ(lines[0], "COM1\t/dev/ttyUSB0");
    EXPECT_EQ(lines[2], "COM3\t" + Port());
    EXPECT_EQ(lines[3], "COM4\t/nonexistent/com4");
    EXPECT_EQ(lines[19], "COM20\t/dev/ttyS7");

    const CliRun json = RunCli({"ports", "--json"}, env);
    ASSERT_EQ(json.status, 0) << json.err;
    const Json list = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(list.is_array()) << json.out;
    ASSERT_EQ(list.size(), 20u);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(list[2], (Json{{"port", "COM3"}, {"device", Port()}, {"present", true}}));
    EXPECT_EQ(list[3], (Json{{"port", "COM4"}, {"device", "/nonexistent/com4"}, {"present", false}}));
}

}  // namespace
