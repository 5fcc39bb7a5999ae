// A typed sentence completed and checked, judged for what it may do, and its answers matched.
#include <gtest/gtest.h>

#include <string>

#include "tasks/console_sentence.h"

namespace {

using namespace std::chrono_literals;

struct Typed {
    const char* text;     // UTF-8, as typed
    const char* line;     // what goes on the line; empty when refused
    const char* refusal;  // the refusal's words, or a part of them
    ConsoleRisk risk = ConsoleRisk::kPlain;
};

TEST(ConsoleSentence, CompletesChecksAndRefuses) {
    const std::string tooLong = "PAMC,Q,VER," + std::string(68, 'A');  // 79 + "$" + "*hh" = 83
    const std::string longest = "PAMC,Q,VER," + std::string(67, 'A');  // 82
    const Typed cases[] = {
        {"PAMC,Q,VER,0,", "$PAMC,Q,VER,0,*3F\n", "", ConsoleRisk::kQuery},
        {"$PAMC,Q,VER,0,", "$PAMC,Q,VER,0,*3F\n", "", ConsoleRisk::kQuery},
        {"$PAMC,Q,VER,0,*", "$PAMC,Q,VER,0,*3F\n", "", ConsoleRisk::kQuery},
        {"$PAMC,Q,VER,0,*3f", "$PAMC,Q,VER,0,*3F\n", "", ConsoleRisk::kQuery},
        {"ECAIQ,VSD", "$ECAIQ,VSD*32\n", "", ConsoleRisk::kQuery},
        {"!AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0", nullptr, "",
         ConsoleRisk::kConfigures},
        {"PAMC,C,NET,005,", "$PAMC,C,NET,005,*36\n", "", ConsoleRisk::kConfigures},
        {"AIABM,1,1,0,412345678,2,6,1,0", "$AIABM,1,1,0,412345678,2,6,1,0*4F\n", "", ConsoleRisk::kConfigures},
        {"$ECSSD,BX123,SEA,10,20,3,4,0,", nullptr, "", ConsoleRisk::kConfigures},
        {"$GPVSD,0,,,,,,,,", nullptr, "", ConsoleRisk::kConfigures},
        {"$AIBBM,1,1,0,2,8,", nullptr, "", ConsoleRisk::kConfigures},
        {"$ECAIR,412345678,5", nullptr, "", ConsoleRisk::kConfigures},
        {"PXYZ,RESET", nullptr, "", ConsoleRisk::kProprietary},
        {"GPGGA,", nullptr, "", ConsoleRisk::kPlain},
        {"$ECAIQ,SSD*3E", "", "wrong checksum *3E: the sentence's checksum is *37"},
        {"$ECAIQ,SSD*3", "", "wrong checksum *3: the sentence's checksum is *37"},
        {"$ECAIQ,SSD*373", "", "wrong checksum *373"},
        {"PAMC,Q,VER,0,\t", "", "control character 0x09"},
        {"PAMC,Q,VER,0,\x7F", "", "control character 0x7F"},
        {"PAMC,Q,VER,0,\r", "", "control character 0x0D"},
        {tooLong.c_str(), "", "too long: 83 characters"},
        {"ECSSD,BX123,\xF0\x9F\x98\x80", "", "'\xF0\x9F\x98\x80' cannot be sent: code page 936"},  // an emoji
        {"ECSSD,BX123,\xE6\xB5\xB7\xE6\x98\x9F", "$ECSSD,BX123,\xBA\xA3\xD0\xC7*", "", ConsoleRisk::kConfigures},
        {"ECSSD,\xFF", "", "not UTF-8"},
        {"", "", "nothing to send"},
        {"$", "", "nothing to send"},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.text);
        const ConsoleSentence s = CompleteSentence(c.text);
        if (*c.refusal != '\0') {
            EXPECT_FALSE(s.ok());
            EXPECT_TRUE(s.line.empty());
            EXPECT_NE(s.refusal.find(c.refusal), std::string::npos) << s.refusal;
            continue;
        }
        ASSERT_TRUE(s.ok()) << s.refusal;
        if (c.line != nullptr) {
            EXPECT_EQ(s.line.substr(0, std::string(c.line).size()), c.line);
        }
        EXPECT_EQ(s.line.back(), '\n');
        EXPECT_EQ(s.line.find('\r'), std::string::npos);
        EXPECT_EQ(s.risk, c.risk);
        EXPECT_EQ(s.NeedsConfirmation(), c.risk == ConsoleRisk::kConfigures || c.risk == ConsoleRisk::kProprietary);
    }
    const ConsoleSentence edge = CompleteSentence(longest);
    EXPECT_TRUE(edge.ok()) << edge.refusal;
    EXPECT_EQ(edge.line.size(), kMaxSentenceChars + 1);
}

TEST(ConsoleSentence, AnswersAreLinesOfTheSameType) {
    struct Pair {
        const char* sent;
        const char* received;
        bool answers;
    };
    const Pair pairs[] = {
        {"$PAMC,Q,VER,0,*3F\n", "$PAMC,R,VER,0140,*1D\r", true},
        {"$PAMC,Q,VER,0,*3F\n", "$PAMC,R,MID,412345678,009123456,*0C", false},
        {"$PAMC,Q,VER,0,*3F\n", "$PAMC,Q,VER,0,*3F", false},  // the query itself, heard back
        {"$PAMC,Q,VER,0,*3F\n", "$PAMC,R,VERX,1,*00", false},
        {"$PAMC,C,NET,005,*36\n", "$PAMC,R,NET,005,*00", true},
        {"$ECAIQ,SSD*37\n", "$AISSD,BX123,SEA STAR,10,20,3,4,0,AI*00", true},
        {"$ECAIQ,SSD*37\n", "$AIVSD,30,5.2,12,SHANGHAI,,,,0,0*00", false},
        {"$ECAIQ,VSD*32\n", "$AIVSD,30,5.2,12,SHANGHAI,,,,0,0*00", true},
        {"$ECAIQ,VSD*32\n", "!AIVDM,1,1,,A,VSD,0*00", false},  // the unit's own AIS traffic
        {"$ECAIQ,ALR*00\n", "$AIALR,000000.00,001,A,V,AIS: TX malfunction*00", true},
        {"$PXYZ,RESET*00\n", "$PXYZ,DONE*00", true},
        {"$PXYZ,RESET*00\n", "$PAMC,R,VER,0140,*1D", false},
        {"!AIBBM,1,1,0,2,8,A,0*00\n", "!AIVDO,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0*00", false},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.sent) + " / " + p.received);
        EXPECT_EQ(AnswersSentence(p.sent, p.received), p.answers);
    }
}

TEST(ConsoleSentence, AnswersCountWithinTheWindowAndGoToTheLatestSentence) {
    using Clock = ConsoleAnswers::Clock;
    const Clock::time_point t0{};
    ConsoleAnswers answers;
    EXPECT_EQ(answers.Sent("$PAMC,Q,VER,0,*3F\n", t0), 0u);
    EXPECT_EQ(answers.Sent("$ECAIQ,SSD*37\n", t0 + 100ms), 1u);
    EXPECT_EQ(answers.Sent("$PAMC,Q,VER,0,*3F\n", t0 + 200ms), 2u);
    EXPECT_FALSE(answers.Answer("!AIVDM,1,1,,A,x,0*00", t0 + 300ms));
    EXPECT_EQ(answers.Answer("$PAMC,R,VER,0140,*1D", t0 + 300ms), std::optional<size_t>(2));
    EXPECT_FALSE(answers.Answered(0));
    EXPECT_TRUE(answers.Answered(2));
    // The first VER query's window ends 2.5 s after it; the second's 200 ms later.
    EXPECT_EQ(answers.Answer("$PAMC,R,VER,0140,*1D", t0 + 2600ms), std::optional<size_t>(2));
    EXPECT_FALSE(answers.Answer("$PAMC,R,VER,0140,*1D", t0 + 2701ms));
    EXPECT_EQ(answers.Answer("$AISSD,BX123,SEA,1,2,3,4,0,AI*00", t0 + 2600ms), std::optional<size_t>(1));
    // A Read or a Write ends every window at once.
    answers.Sent("$PAMC,Q,VER,0,*3F\n", t0 + 3000ms);
    answers.EndWindow();
    EXPECT_FALSE(answers.Answer("$PAMC,R,VER,0140,*1D", t0 + 3001ms));
}

// The dialog's console runs for hours beside thousands of stations: it holds only the sentences
// still in their window, while velmor-cli's keeps every one for its verdict at the end.
TEST(ConsoleSentence, AnswersHoldOnlyOpenWindowsWhereAskedTo) {
    using Clock = ConsoleAnswers::Clock;
    const Clock::time_point t0{};
    ConsoleAnswers dialog(ConsoleAnswers::Keep::kOpenOnly);
    ConsoleAnswers cli;
    for (ConsoleAnswers* answers : {&dialog, &cli}) {
        EXPECT_EQ(answers->Sent("$PAMC,Q,VER,0,*3F\n", t0), 0u);
        EXPECT_EQ(answers->Answer("$PAMC,R,VER,0140,*1D", t0 + 10ms), std::optional<size_t>(0));
        for (size_t i = 1; i < 100; ++i) {
            EXPECT_EQ(answers->Sent("$ECAIQ,SSD*37\n", t0 + std::chrono::seconds(i)), i);
        }
        // Still numbered as sent, and the latest open one answers.
        EXPECT_EQ(answers->Answer("$AISSD,BX123,SEA,1,2,3,4,0,AI*00", t0 + 99s + 100ms), std::optional<size_t>(99));
        EXPECT_FALSE(answers->Answer("$PAMC,R,VER,0140,*1D", t0 + 99s + 100ms));
        answers->EndWindow();
        EXPECT_EQ(answers->Sent("$PAMC,Q,VER,0,*3F\n", t0 + 100s), 100u);
        EXPECT_FALSE(answers->Answer("$AISSD,BX123,SEA,1,2,3,4,0,AI*00", t0 + 100s + 10ms)) << "its window was ended";
        EXPECT_EQ(answers->Answer("$PAMC,R,VER,0140,*1D", t0 + 100s + 10ms), std::optional<size_t>(100));
    }
    EXPECT_EQ(dialog.Held(), 1u) << "only the last sentence's window is open";
    EXPECT_EQ(cli.Held(), 101u);
    EXPECT_TRUE(cli.Answered(0));
    EXPECT_TRUE(cli.Answered(99));
    EXPECT_FALSE(cli.Answered(50));
    EXPECT_TRUE(dialog.Answered(100));
}

}  // namespace
