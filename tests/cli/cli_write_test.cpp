// velmor-cli write, end to end against the simulated unit: what goes on the line, in what order,
// and how a read-back that differs, a silent unit and refused values end.
#include <gtest/gtest.h>

#include <cstring>


#include "support/output_lines.h"
#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// Both ends are clamped, so a capture that is too short fails the comparison instead of reading
// past the vector. Of 20 lines, Slice(lines, 15, 8) ends at min(20, 23) and gives 5 lines; a start
// at or past the end gives none.
std::vector<std::string> Slice(const std::vector<std::string>& v, size_t from, size_t count) {
    if (from >= v.size()) return {};
    return std::vector<std::string>(v.begin() + from, v.begin() + std::min(v.size(), from + count));
}

// Each query loses its last character, the one that ends it on the line, so that the entries
// compare equal with what ReceivedLines() returns.
std::vector<std::string> BurstLines() {
    std::vector<std::string> lines;
    for (const std::string_view q : kQueryBurst) lines.emplace_back(q.substr(0, q.size() - 1));
    return lines;
}

TEST_F(CliUnitTest, WriteAppliesTheFileThenEachSetAndSendsTheSevenSentencesInOrder) {
    // Voyage data as a unit holds it before anyone set it: it must go back unchanged.
    DeviceConfig unit = DefaultSimConfig();
    // Fields of a default-constructed DeviceConfig stand for "never set". They are copied over the
    // simulator's defaults, which would otherwise supply voyage data of their own.
    DeviceConfig fresh;
    std::memcpy(unit.draught, fresh.draught, sizeof unit.draught);
    std::memcpy(unit.destination, fresh.destination, sizeof unit.destination);
    std::memcpy(unit.etaTime, fresh.etaTime, sizeof unit.etaTime);
    // 63 differs from the 5 in the file below, so the test can tell which of the two was sent
    // back: the third sentence must carry 63.
    unit.persons = 63;
    unit.etaDay = unit.etaMonth = unit.navStatus = 0;
    m_unit.SetConfig(unit);

    // The record's read-only fields (persons, version, destination) are ignored.
    const std::string file = WriteFile("unit.json", R"({
        "mmsi": 1, "imo": 0, "callSign": "BX123", "name": "SEA STAR",
        "dimA": 10, "dimB": 20, "dimC": 3, "dimD": 4, "shipType": 30,
        "txSwitch": 0, "tdmaMode": 1, "groupId": 123, "sartNumber": 970012345,
        "persons": 5, "version": "9999", "destination": "ELSEWHERE"
    })");
    // The two --set options contradict the file on purpose, once in each spelling: mmsi goes from
    // 1 to 123456789 and txSwitch from 0 to 1. If the file were applied last, the first sentence
    // would carry 000000001.
    const CliRun run = RunCli({"write", "--port", Port(), "--from", file, "--set", "mmsi=123456789", "--set=txSwitch=1"});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> lines = m_unit.ReceivedLines();
    // 23 is 8 queries, 7 configuration sentences and 8 queries of the read-back. The three slices
    // below cover indexes 0 to 7, 8 to 14 and 15 to 22, so nothing may come between or after them.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(Slice(lines, 0, 8), BurstLines());
    // Whole sentences are compared, so padding and checksum count too: imo 0 goes out as
    // 000000000, dimA 10 as 010, dimC 3 as 03 and groupId 123 as 00123.
    EXPECT_EQ(Slice(lines, 8, 7), (std::vector<std::string>{
                                      "$PAMC,C,MID,123456789,000000000*1D",
                                      "$ECSSD,BX123,SEA STAR,010,020,03,04,0,*3F",
                                      "$ECVSD,30,,63,,,0,0,0,*5D",
                                      "$PAMC,C,DBG,30,1,,,,,,*2F",
                                      "$PAMC,C,MOD,1,*2B",
                                      "$PAMC,C,NET,00123,*33",
                                      "$PAMC,C,SRT,970012345,*36",
                                  }));
    EXPECT_EQ(Slice(lines, 15, 8), BurstLines());

    const DeviceConfig now = m_unit.Config();
    EXPECT_EQ(now.mmsi, 123456789u);
    EXPECT_EQ(now.imo, 0u);
    EXPECT_EQ(now.txSwitch, 1);
    EXPECT_EQ(now.tdmaMode, 1);
    EXPECT_NE(run.out.find("mmsi: 123456789\nimo: 0\n"), std::string::npos) << run.out;
    // The printed record comes from the unit, not from the file, whose persons value was 5.
    EXPECT_NE(run.out.find("persons: 63\n"), std::string::npos) << run.out;
}

// The name makes the round trip: six bytes of UTF-8 on the command line, four bytes of code page
// 936 on the line and in the unit, and UTF-8 again in the JSON output.
TEST_F(CliUnitTest, WriteJsonReportsOkAndSendsTheNameInCodePage936) {
    const CliRun run = RunCli({"write", "--port", Port(), "--json", "--set", "name=海星", "--set", "callSign=BY7"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With exceptions switched off, text that is not JSON gives a discarded value. The is_object()
    // check then fails and shows the output, where a throw would hide it.
    const Json got = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(got.is_object()) << run.out;
    EXPECT_EQ(got.value("result", ""), "ok");
    EXPECT_FALSE(got.contains("fields"));
    // contains() has to come first: on a const object, operator[] with a missing key is undefined
    // behaviour in nlohmann::json.
    ASSERT_TRUE(got.contains("device") && got["device"].is_object()) << run.out;
    EXPECT_EQ(got["device"].value("name", ""), "海星");
    EXPECT_EQ(got["device"].value("callSign", ""), "BY7");

    const std::vector<std::string> lines = m_unit.ReceivedLines();
    ASSERT_GE(lines.size(), 10u);
    // Index 9 is the second configuration sentence: 0 to 7 are the queries and 8 is the MID
    // sentence. The match stops before the checksum. The dimensions were not given on the command
    // line, so they are the ones the unit already held.
    EXPECT_EQ(lines[9].rfind("$ECSSD,BY7,\xBA\xA3\xD0\xC7,010,020,03,04,0,*", 0), 0u) << lines[9];
    EXPECT_STREQ(m_unit.Config().name, "\xBA\xA3\xD0\xC7");
}

// This unit answers its queries but keeps its old values, so the write itself seems to succeed and
// only the comparison with the read-back can find the difference.
TEST_F(CliUnitTest, AUnitThatIgnoresWritesEndsWithStatusThreeNamingEveryDifference) {
    m_unit.SetFault(SimFault::kIgnoreConfig);
    const CliRun run = RunCli({"write", "--port", Port(), "--json", "--set", "mmsi=111", "--set", "name=OTHER",
                               "--set", "dimA=10"});  // dimA is the unit's own value: no difference
    EXPECT_EQ(run.status, 3) << run.err;
    const Json got = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(got.is_object()) << run.out;
    EXPECT_EQ(got.value("result", ""), "differs");
    // Json{"mmsi", "name"} is an array, and arrays compare in order, so the sequence of the names
    // is checked as well. The outer parentheses keep the macro from splitting its arguments at the
    // comma inside the braces.
    EXPECT_EQ(got.value("fields", Json()), (Json{"mmsi", "name"}));
    ASSERT_TRUE(got.contains("device") && got["device"].is_object()) << run.out;
    // The device object holds what was read back, so it still shows the unit's old MMSI and not
    // the 111 that was asked for.
    EXPECT_EQ(got["device"].value("mmsi", 0), 412345678);
    EXPECT_NE(run.err.find("mmsi, name"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("dimA"), std::string::npos) << run.err;
}

// The form and --set allow distances C and D up to 511, although AIS carries 0 to 63: what the
// tool may write must read back whole, or every such Write would end unconfirmed.
TEST_F(CliUnitTest, DistancesCAndDOfThreeDigitsReadBackAsWritten) {
    const CliRun run = RunCli({"write", "--port", Port(), "--json", "--set", "dimC=300", "--set", "dimD=511"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json got = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(got.is_object()) << run.out;
    EXPECT_EQ(got.value("result", ""), "ok");
    ASSERT_TRUE(got.contains("device") && got["device"].is_object()) << run.out;
    EXPECT_EQ(got["device"].value("dimC", 0), 300);
    EXPECT_EQ(got["device"].value("dimD", 0), 511);
    EXPECT_EQ(m_unit.Config().dimC, 300);
    // The limit of 63 gives a warning on standard error and not a refusal: the status stays 0, the
    // result stays "ok" and the unit stores 300.
    EXPECT_NE(run.err.find("300 m cannot be sent: AIS sends at most 63"), std::string::npos) << run.err;
}

// A write reads the unit first, since the sentences also carry fields that the user did not set.
// When that read fails, the status is 2 and not 3, because the unit was sent no configuration.
TEST_F(CliUnitTest, WriteToASilentUnitStopsAfterTheFailedRead) {
    m_unit.SetFault(SimFault::kSilent);
    const CliRun run = RunCli({"write", "--port", Port(), "--timeout-ms", "500", "--set", "mmsi=1"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    // The comparison is with exactly one burst, so a repeated query would fail here as well as a
    // configuration sentence.
    EXPECT_EQ(m_unit.ReceivedBytes(), QueryBurst()) << "no configuration sentence after a failed read";
}

TEST_F(CliUnitTest, RefusedValuesEndWithStatus65AndNothingOnTheLine) {
    // This file is valid by itself, so in the last case only the --set value can be the cause of
    // the refusal.
    const std::string good = WriteFile("good.json", R"({"mmsi": 5})");
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> named;  // the field and its bounds
    };
    // The WriteFile calls run while the table is built, before the first command starts, so each
    // case needs a file name of its own: a name used twice would leave both cases with the later
    // content. Text lengths count in code page 936 bytes, not characters: 11 Chinese characters
    // make 22 bytes, over the 20 allowed for a name.
    const Case cases[] = {
        {"mmsi of ten digits", {"--set", "mmsi=1000000000"}, {"mmsi", "0..999999999"}},
        {"negative SART number", {"--set", "sartNumber=-1"}, {"sartNumber", "0..999999999"}},
        {"distance above 511", {"--set", "dimA=512"}, {"dimA", "0..511"}},
        {"ship type not a number", {"--set", "shipType=3x"}, {"shipType", "0..255"}},
        {"empty number", {"--set", "imo="}, {"imo"}},
        {"group ID above 99999", {"--set", "groupId=100000"}, {"groupId", "0..99999"}},
        {"transmit switch 2", {"--set", "txSwitch=2"}, {"txSwitch", "0 or 1"}},
        {"number too big for any integer", {"--set", "imo=99999999999999999999999"}, {"imo"}},
        {"name of 21 bytes", {"--set", "name=ABCDEFGHIJKLMNOPQRSTU"}, {"name", "20"}},
        {"name of 11 Chinese characters", {"--set", "name=一二三四五六七八九十百"}, {"name", "20"}},
        {"call sign of 8 bytes", {"--set", "callSign=ABCDEFGH"}, {"callSign", "7"}},
        {"name with no GBK form", {"--set", "name=\xF0\x9F\x9A\xA2"}, {"name"}},
        {"a line feed would start a sentence of its own", {"--set", "name=A\n$PAMC,C,MID,1,2*00"}, {"name"}},
        {"file: out of bounds", {"--from", WriteFile("b.json", R"({"dimB": 600})")}, {"dimB", "0..511"}},
        {"file: number as text", {"--from", WriteFile("t.json", R"({"mmsi": "413"})")}, {"mmsi"}},
        {"file: fraction", {"--from", WriteFile("f.json", R"({"shipType": 3.5})")}, {"shipType"}},
        {"file: text as number", {"--from", WriteFile("n.json", R"({"name": 7})")}, {"name"}},
        {"file: not JSON", {"--from", WriteFile("x.json", "mmsi=1")}, {"x.json"}},
        {"file: not an object", {"--from", WriteFile("a.json", "[1, 2]")}, {"a.json"}},
        {"file: a key that is no field", {"--from", WriteFile("k.json", R"({"shiptype": 30})")}, {"k.json", "shiptype"}},
        {"file: nested far deeper than any record",
         {"--from",
          WriteFile("deep.json", "{\"version\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"mmsi\": 1}")},
         {"deep.json", "nested more than 64 deep"}},
        {"good file, refused set", {"--from", good, "--set", "dimC=999"}, {"dimC", "0..511"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"write", "--port", Port()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 65) << run.err;
        EXPECT_EQ(run.out, "");
        // One line also for the name that contains a line feed: the message must not repeat that
        // character raw, or the count would be two.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        for (const std::string& text : c.named) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    }
    EXPECT_EQ(m_unit.ReceivedBytes(), "");
}

// "name=A,999" would have set the unit's distance A to 999, past the tool's own bound: each
// character that would end a text's field is refused, by --set and by --from, before the port opens.
TEST_F(CliUnitTest, ATextThatWouldEndItsFieldIsRefusedBeforeAnythingIsSent) {
    // Each character is tried in both text fields and by both routes, which makes 7 x 2 x 2 = 28
    // commands.
    for (const char c : std::string(",*$!\\^~")) {
        for (const std::string field : {"name", "callSign"}) {
            // Five bytes fit both fields, 7 for callSign and 20 for name, so the length cannot be
            // the cause of the refusal; only the character in the middle can.
            const std::string text = std::string("A") + c + "999";
            SCOPED_TRACE(field + "=" + text);
            const CliRun set = RunCli({"write", "--port", Port(), "--set", field + "=" + text});
            EXPECT_EQ(set.status, 65) << set.err;
            EXPECT_NE(set.err.find(field + ": '" + c + "' cannot be sent"), std::string::npos) << set.err;

            // dump() does the escaping that JSON needs. Pasted in by hand, the backslash case
            // would be an invalid escape, and the file would be refused as bad JSON instead of for
            // the character.
            const std::string file = WriteFile("t.json", Json{{field, text}}.dump());
            const CliRun from = RunCli({"write", "--port", Port(), "--from", file});
            EXPECT_EQ(from.status, 65) << from.err;
            EXPECT_NE(from.err.find(field + ": '" + c + "' cannot be sent"), std::string::npos) << from.err;
        }
    }
    EXPECT_EQ(m_unit.ReceivedBytes(), "");
    // dimA follows the name in its sentence, so it is the field that a comma let through would
    // have overwritten.
    EXPECT_EQ(m_unit.Config().dimA, DefaultSimConfig().dimA);
}

// A unit may report a '^' or a '~' in its name (a comma cannot arrive inside a field): the file
// that read --json prints is refused by write --from, naming the field and the character, and no
// configuration sentence follows the read's queries.
TEST_F(CliUnitTest, AReadFileWithTextsTheUnitCannotTakeBackIsRefusedNamingThem) {
    DeviceConfig unit = DefaultSimConfig();
    std::strcpy(unit.name, "SEA^STAR");
    std::strcpy(unit.callSign, "BX~1");
    m_unit.SetConfig(unit);
    const CliRun read = RunCli({"read", "--port", Port(), "--json"});
    ASSERT_EQ(read.status, 0) << read.err;
    ASSERT_NE(read.out.find("SEA^STAR"), std::string::npos) << read.out;

    // The output is saved exactly as printed, so this also shows that write --from accepts the
    // form of a record that read --json prints and objects only to the two texts.
    const std::string file = WriteFile("unit.json", read.out);
    const CliRun write = RunCli({"write", "--port", Port(), "--from", file});
    EXPECT_EQ(write.status, 65) << write.err;
    EXPECT_NE(write.err.find("name: '^' cannot be sent"), std::string::npos) << write.err;
    EXPECT_NE(write.err.find("callSign: '~' cannot be sent"), std::string::npos) << write.err;
    // The file is refused before the port is opened, so the count stays at the one burst of the
    // read command.
    EXPECT_EQ(m_unit.ReceivedBytes(), QueryBurst()) << "only the read's queries";

    // Nor does a write that leaves those texts as the unit holds them send them back cut.
    const CliRun set = RunCli({"write", "--port", Port(), "--set", "mmsi=1"});
    EXPECT_EQ(set.status, 65) << set.err;
    EXPECT_NE(set.err.find("the unit's name holds '^', which cannot be sent back: give name with --set"), std::string::npos)
        << set.err;
    EXPECT_EQ(m_unit.ReceivedBytes(), QueryBurst() + QueryBurst()) << "only the reads' queries";
}

TEST_F(CliUnitTest, AFileWithSeveralProblemsNamesEachOnALineOfItsOwn) {
    const std::string file = WriteFile("bad.json", R"({"mmsi": "413", "dimC": 64000, "colour": "red", "name": "SEA STAR"})");
    const CliRun run = RunCli({"write", "--port", Port(), "--from", file});
    EXPECT_EQ(run.status, 65) << run.err;
    // The whole of standard error is compared, so the order of the lines and the absence of others
    // count: the valid name gets no line. The hint about read --json belongs to the value out of
    // bounds and not to the one of the wrong type.
    EXPECT_EQ(run.err,
              "velmor-cli: --from " + file + ": mmsi: wants a JSON number (0..999999999)\n"
              "velmor-cli: --from " + file + ": dimC: 64000 is out of bounds (0..511)"
              " (if read --json wrote the file, the unit reported it: give dimC with --set)\n"
              "velmor-cli: --from " + file + ": 'colour' is no field of the record\n");
    EXPECT_EQ(m_unit.ReceivedBytes(), "");
}

}  // namespace
