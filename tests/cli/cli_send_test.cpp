// velmor-cli send against the simulated unit: what reaches the unit for each sentence typed, what
// is refused before anything goes, the answers, and the statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/output_lines.h"
#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

class CliSendTest : public CliUnitTest {};

struct SendCase {
    const char* label;
    std::vector<std::string> args;  // after "send --port PORT"
    int status;
    std::string onTheLine;  // every byte the unit received
    const char* says;       // in standard error (a refusal) or standard output
};

TEST_F(CliSendTest, EachSentenceReachesTheUnitCompletedOrNothingAtAllGoes) {
    const std::string tooLong = "PAMC,Q,VER," + std::string(68, 'A');
    const SendCase cases[] = {
        {"completed, answered", {"PAMC,Q,VER,", "--expect", "$PAMC,R,VER"}, 0, "$PAMC,Q,VER,*23\n", "VER reply"},
        {"lower-case checksum", {"$PAMC,Q,MID,0,*3e", "--expect", "$PAMC,R,MID,"}, 0, "$PAMC,Q,MID,0,*3E\n", "MID reply"},
        {"wrong checksum", {"$ECAIQ,SSD*3E"}, 65, "", "wrong checksum *3E: the sentence's checksum is *37"},
        {"control byte", {"PAMC,Q,VER,\x01"}, 65, "", "control character 0x01"},
        {"too long", {tooLong}, 65, "", "too long: 83 characters"},
        {"not in code page 936", {"ECSSD,BX123,\xF0\x9F\x98\x80,1,2,3,4,0,"}, 65, "", "code page 936"},
        {"configuration without --configure", {"PAMC,C,NET,005,"}, 65, "", "give --configure"},
        {"one refused, none sent", {"PAMC,Q,VER,", "!AIBBM,1,1,0,2,8,A,0"}, 65, "", "give --configure"},
        {"configuration confirmed, unanswered",
         {"PAMC,C,NET,005,", "--configure", "--listen-ms", "200"}, 3, "$PAMC,C,NET,005,*36\n", "not confirmed"},
        {"the expected line never comes", {"GPGGA,", "--expect", "$PAMC,R,VER", "--listen-ms", "200"}, 2,
         "$GPGGA,*7A\n", "no line beginning $PAMC,R,VER within 200 ms"},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t bytesBefore = m_unit.ReceivedBytes().size();
        const size_t linesBefore = m_unit.ReceivedLines().size();
        std::vector<std::string> args = {"send", "--port", Port()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (!c.onTheLine.empty()) {
            EXPECT_TRUE(m_unit.WaitForLines(linesBefore + 1, 5s));
        }
        EXPECT_EQ(m_unit.ReceivedBytes().substr(bytesBefore), c.onTheLine);
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    }
    EXPECT_EQ(m_unit.Config().groupId, 5);  // the confirmed NET sentence took effect
}

TEST_F(CliSendTest, JsonMarksEachAnswerWithTheSentenceItAnswers) {
    const CliRun run =
        RunCli({"send", "--port", Port(), "--json", "PAMC,Q,VER,", "ECAIQ,SSD", "--expect", "$AISSD,", "--trace"});
    ASSERT_EQ(run.status, 0) << run.err;
    // --trace as for every command: both sentences, as sent, on standard error.
    EXPECT_NE(run.err.find(" >   $PAMC,Q,VER,*23  VER query"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" >   $ECAIQ,SSD*37"), std::string::npos) << run.err;
    EXPECT_EQ(m_unit.ReceivedBytes(), "$PAMC,Q,VER,*23\n$ECAIQ,SSD*37\n");
    std::vector<std::string> sent;
    int verAnswers = -1, ssdAnswers = -1;
    for (const std::string& line : OutputLines(run.out)) {
        const Json j = Json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object()) << line;
        ASSERT_TRUE(j["ms"].is_number_integer()) << line;
        EXPECT_EQ(j["checksum"], "good") << line;
        const std::string text = j["line"];
        if (j["direction"] == "sent") {
            sent.push_back(text);
            EXPECT_TRUE(j["answers"].is_null());
        } else {
            EXPECT_EQ(j["direction"], "received");
            if (text.starts_with("$PAMC,R,VER,")) verAnswers = j["answers"];
            if (text.starts_with("$AISSD,")) {
                ssdAnswers = j["answers"];
                EXPECT_NE(std::string(j["meaning"]), "");
            }
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"$PAMC,Q,VER,*23", "$ECAIQ,SSD*37"}));
    EXPECT_EQ(verAnswers, 0);
    EXPECT_EQ(ssdAnswers, 1);
}

}  // namespace
