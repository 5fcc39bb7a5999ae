// Lines of traffic described for the Traffic panel and --trace: the burst's replies as the
// simulated unit sends them, the configuration sentences as a Write builds them, and the lines
// that must be shown safely.
#include <gtest/gtest.h>

#include "presentation/line_description.h"
#include "protocol/sentences.h"
#include "sim/sim_unit.h"
#include "sim/unit_sentences.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kSent = TrafficDirection::kSent;
constexpr auto kReceived = TrafficDirection::kReceived;

TEST(LineDescription, EveryReplyToTheBurstSaysWhatARecordStores) {
    const DeviceConfig unit = DefaultSimConfig();
    // This array and queries are read with the index of kQueryBurst, so their entries must keep
    // its order and grow with it.
    const std::string expected[] = {
        "DBG reply: transmitter on",
        "MID reply: MMSI 412345678, IMO 9123456",
        "MOD reply: SO-TDMA",
        "NET reply: group ID 123",
        "VER reply: version 0140",
        "SRT reply: SART number 970012345",
        "SSD reply: BX123, SEA STAR, A 10 B 20 C 3 D 4",
        "VSD reply: ship type 30, draught 5.2, persons 12, destination SHANGHAI, ETA 123000 24/12, status 0",
    };
    const std::string queries[] = {"DBG query", "MID query", "MOD query", "NET query",
                                   "VER query", "SRT query", "SSD query", "VSD query"};
    for (size_t i = 0; i < kQueryBurst.size(); ++i) {
        SCOPED_TRACE(kQueryBurst[i]);
        const LineDescription query = DescribeLine(kSent, kQueryBurst[i]);
        EXPECT_EQ(query.meaning, queries[i]);
        EXPECT_EQ(query.checksum, ChecksumState::kGood);
        // A burst entry ends in a single "\n", which DescribeLine strips; putting it back must
        // give the entry unchanged, so nothing else was altered or escaped.
        EXPECT_EQ(query.text + "\n", kQueryBurst[i]) << "the line end is not part of the text";

        // The reply is built from the same record whose values appear in expected, so a mismatch
        // can come from the simulated unit's sentence as well as from its description.
        const std::string reply = BuildReply(kQueryBurst[i], unit);  // "\r\n" included
        const LineDescription d = DescribeLine(kReceived, reply);
        EXPECT_EQ(d.meaning, expected[i]);
        EXPECT_EQ(d.checksum, ChecksumState::kGood) << d.checksumNote;
        EXPECT_EQ(d.checksumNote, "");
    }
}

TEST(LineDescription, TheSevenConfigurationSentencesReadAsAWriteMeantThem) {
    DeviceConfig d = DefaultSimConfig();
    // In the record, 1 means transmitter off, and a mode of 1 means CS-TDMA. The default unit
    // reads as on and SO-TDMA in the test above, so with these two changes both tests together
    // cover both values of each switch.
    d.txSwitch = 1;
    d.tdmaMode = 1;
    // Listed in the order of kConfigBuilders, which differs from that of the query burst.
    const std::string expected[] = {
        "MID config: MMSI 412345678, IMO 9123456",
        "SSD config: BX123, SEA STAR, A 10 B 20 C 3 D 4",
        "VSD config: ship type 30, draught 5.2, persons 12, destination SHANGHAI, ETA 123000 24/12, status 0",
        "DBG config: transmitter off",
        "MOD config: CS-TDMA",
        "NET config: group ID 123",
        "SRT config: SART number 970012345",
    };
    for (size_t i = 0; i < kConfigBuilders.size(); ++i) {
        SentenceBuffer buffer;
        kConfigBuilders[i](d, buffer);
        // Placed after the builder has filled the buffer, because the trace takes its text at this
        // point.
        SCOPED_TRACE(buffer);
        const LineDescription line = DescribeLine(kSent, buffer);
        EXPECT_EQ(line.meaning, expected[i]);
        EXPECT_EQ(line.checksum, ChecksumState::kGood);
    }
}

TEST(LineDescription, ChecksumsAreMarkedAndUnsafeBytesEscaped) {
    struct Case {
        const char* label;
        TrafficDirection direction;
        // A std::string and not a C string because one case holds a NUL byte; that row gives its
        // length, 26, explicitly.
        std::string line;
        // Lower-case digits are accepted, a single digit after the star counts as bad, and no star
        // at all as missing. The sum is the XOR of the characters between the start mark and the
        // star, 32 in hex for ECAIQ,VSD. With a tag block in front, the sentence's own sum
        // decides.
        ChecksumState checksum;
        // Control bytes and bytes that do not decode appear as \xNN, and valid code page 936 pairs
        // as characters. A backslash in the input becomes \x5C, so it cannot be mistaken for the
        // start of an escape.
        std::string text;
        // Given even when the checksum is bad, and empty for lines of no known kind. Absent number
        // fields read as 0. Parsing stops at a NUL but the checksum does not: the junk after it
        // turns the expected sum from 22 into 38.
        std::string meaning;
        std::string note;
    };
    const Case cases[] = {
        {"wrong checksum, still described", kReceived, "$PAMC,R,MID,412345678,009123456*00\r\n", ChecksumState::kBad,
         "$PAMC,R,MID,412345678,009123456*00", "MID reply: MMSI 412345678, IMO 9123456",
         "bad checksum *00, expected *0F"},
        {"lower-case hex digits", kReceived, "$PAMC,R,MID,412345678,009123456*0f", ChecksumState::kGood,
         "$PAMC,R,MID,412345678,009123456*0f", "MID reply: MMSI 412345678, IMO 9123456", ""},
        {"no checksum", kReceived, "$PAMC,R,NET,00123,", ChecksumState::kMissing, "$PAMC,R,NET,00123,",
         "NET reply: group ID 123", "no checksum"},
        {"half a line", kReceived, "$AISSD,BX1", ChecksumState::kMissing, "$AISSD,BX1", "SSD reply: BX1, , A 0 B 0 C 0 D 0",
         "no checksum"},
        {"one digit after the star", kReceived, "$ECAIQ,VSD*3", ChecksumState::kBad, "$ECAIQ,VSD*3", "VSD query",
         "bad checksum *3, expected *32"},
        {"the unit's own traffic, plainly", kReceived, "!AIVDO,1,1,,,B6CdCm0t3`tba35f@V9faHi7kP06,0*1B\r\n",
         ChecksumState::kGood, "!AIVDO,1,1,,,B6CdCm0t3`tba35f@V9faHi7kP06,0*1B", "", ""},
        {"a tag block before a sentence", kReceived, "\\s:VELMOR*19\\!AIVDO,1,1,,,B6CdCm0t3`tba35f@V9faHi7kP06,0*1B",
         ChecksumState::kGood, "\\x5Cs:VELMOR*19\\x5C!AIVDO,1,1,,,B6CdCm0t3`tba35f@V9faHi7kP06,0*1B", "", ""},
        {"noise", kReceived, "hello", ChecksumState::kMissing, "hello", "", "no checksum"},
        {"an escape sequence reaches no terminal", kReceived, "$AISSD,A\x1b]0;x\x07,B*00", ChecksumState::kBad,
         "$AISSD,A\\x1B]0;x\\x07,B*00", "SSD reply: A\\x1B]0;x\\x07, B, A 0 B 0 C 0 D 0", "bad checksum *00, expected *7D"},
        {"a Chinese name decodes", kReceived, "$AISSD,BX123,\xBA\xA3\xD0\xC7,010,020,03,04,0,AI*00", ChecksumState::kBad,
         "$AISSD,BX123,海星,010,020,03,04,0,AI*00", "SSD reply: BX123, 海星, A 10 B 20 C 3 D 4",
         "bad checksum *00, expected *54"},
        {"bytes that are not code page 936", kReceived, "$AIVSD,30,\xFF\x81,12,\xBA\x20\xBA\xA3*00",
         ChecksumState::kBad, "$AIVSD,30,\\xFF\\x81,12,\\xBA 海*00",
         "VSD reply: ship type 30, draught \\xFF\\x81, persons 12, destination \\xBA 海, ETA 00 0/0, status 0",
         "bad checksum *00, expected *B4"},
        {"a carriage return inside", kReceived, "$PAMC,R,VER,VMSIM01\r0140,*00", ChecksumState::kBad,
         "$PAMC,R,VER,VMSIM01\\x0D0140,*00", "VER reply: version \\x0D014", "bad checksum *00, expected *49"},
        {"a NUL ends what is parsed", kReceived, std::string("$PAMC,R,NET,00123,\0junk*00", 26), ChecksumState::kBad,
         "$PAMC,R,NET,00123,\\x00junk*00", "NET reply: group ID 123", "bad checksum *00, expected *38"},
        {"a $PAMC type nobody knows", kReceived, "$PAMC,R,XYZ,1,*00", ChecksumState::kBad, "$PAMC,R,XYZ,1,*00",
         "$PAMC sentence of unknown type 'XYZ'", "bad checksum *00, expected *27"},
        {"a malformed number is named as typed", kSent, "$PAMC,C,MID,12345678X,0*00", ChecksumState::kBad,
         "$PAMC,C,MID,12345678X,0*00", "MID config: MMSI '12345678X', IMO 0", "bad checksum *00, expected *7C"},
        {"an empty line", kReceived, "\r\n", ChecksumState::kMissing, "", "", "no checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const LineDescription d = DescribeLine(c.direction, c.line);
        EXPECT_EQ(d.checksum, c.checksum);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.meaning, c.meaning);
        EXPECT_EQ(d.checksumNote, c.note);
    }
}

TEST(LineDescription, ATraceLineHasTimeDirectionMarkTextMeaningAndNote) {
    // The time is right-aligned in eight columns, and > marks a sent line. The mark column stays
    // blank for a good checksum, and the meaning follows the text after two spaces.
    EXPECT_EQ(FormatTraceLine(312ms, kSent, std::string_view("$PAMC,Q,MID,0,*3E\n")),
              "     312 ms >   $PAMC,Q,MID,0,*3E  MID query");
    // Nine digits overflow the time column and are printed in full. A bad checksum is marked with
    // ! and explained in brackets at the end.
    EXPECT_EQ(FormatTraceLine(123456789ms, kReceived, std::string_view("$PAMC,R,NET,00123,*00\r\n")),
              "123456789 ms < ! $PAMC,R,NET,00123,*00  NET reply: group ID 123 [bad checksum *00, expected *22]");
    // A line without a meaning goes straight from its text to the note, and a missing checksum is
    // marked with a question mark.
    EXPECT_EQ(FormatTraceLine(5ms, kReceived, std::string_view("\xFF")), "       5 ms < ? \\xFF [no checksum]");
}

}  // namespace
