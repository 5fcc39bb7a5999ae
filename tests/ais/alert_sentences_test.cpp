/*
 * Runs tables of sentences through the alarm and text parsers, checks the checksum classifier on
 * single lines, and compares great-circle distances and bearings with known routes. A row holds a
 * label, the input and what is expected; SCOPED_TRACE puts the label in a failure message. The
 * rows that must fail keep three reasons apart: another kind of sentence, a bad checksum and a
 * malformed field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "ais/alert_sentences.h"
#include "ais/great_circle.h"
#include "protocol/framing.h"

namespace {


// The line must end in its two checksum digits, with no line end after them.
std::string LowerChecksum(std::string line) {
    for (size_t i = line.size() - 2; i < line.size(); ++i) line[i] = static_cast<char>(std::tolower(line[i]));
    return line;
}

struct AlarmCase {
    const char* label;
    std::string line;
    AlertParse result;
    // Time, id, active, acknowledged, text; left at its defaults in rows that expect a failure.
    AlarmSentence expected;
};

TEST(AlarmSentence, ReadsTheFieldsAndRefusesWhatIsNotAnAlarm) {
    const std::string good = Framed("$AIALR,081502.00,026,A,V,AIS: no sensor position in use");
    std::string wrongSum = good;
    // Swaps the last digit for one that surely differs: a 0 becomes 1 and anything else becomes 0.
    wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
    // The first A or V is the condition and the second the acknowledgement, so "A,V" gives active
    // true and acknowledged false. In the text, ^ and two hex digits name a byte: "a^2Cb^5E" reads
    // as "a,b^". A backslash is itself shown as \x5C, so a received "\x41" comes out as "\x5Cx41"
    // and cannot pass for an escaped byte.
    const AlarmCase cases[] = {
        {"as the unit sends it, line end included", good + "\r\n", AlertParse::kOk,
         {"081502.00", "026", true, false, "AIS: no sensor position in use"}},
        {"not active, acknowledged, another talker", Framed("$GPALR,,002,V,A,antenna VSWR"), AlertParse::kOk,
         {"", "002", false, true, "antenna VSWR"}},
        {"a comma in the text stays", Framed("$AIALR,120000,035,A,V,low power, check supply"), AlertParse::kOk,
         {"120000", "035", true, false, "low power, check supply"}},
        {"escapes decoded, other bytes shown as \\xNN",
         Framed("$AIALR,,001,A,V,a^2Cb^5E\xB0\x01"), AlertParse::kOk, {"", "001", true, false, "a,b^\\xB0\\x01"}},
        {"a text that reads like an escape is not shown as the byte it names",
         Framed("$AIALR,,001,A,V,\\x41 ^5C ^41"), AlertParse::kOk, {"", "001", true, false, "\\x5Cx41 \\x5C A"}},
        {"no text field at all", Framed("$AIALR,,003,V,V"), AlertParse::kOk, {"", "003", false, false, ""}},
        {"glued to half a sentence cut short", "!AIVDO,1,1,,A,B5NJ;" + good, AlertParse::kOk,
         {"081502.00", "026", true, false, "AIS: no sensor position in use"}},
        {"after a tag block", "\\s:AI0001,c:1700000000*5A\\" + good, AlertParse::kOk,
         {"081502.00", "026", true, false, "AIS: no sensor position in use"}},
        {"lower-case checksum digits (*5b)", LowerChecksum(Framed("$AIALR,,026,A,V,ab")), AlertParse::kOk,
         {"", "026", true, false, "ab"}},
        {"wrong checksum", wrongSum, AlertParse::kBadChecksum, {}},
        {"no checksum", "$AIALR,081502.00,026,A,V,AIS: no sensor position in use", AlertParse::kBadChecksum, {}},
        {"checksum of one digit", "$AIALR,,026,A,V,x*7", AlertParse::kBadChecksum, {}},
        {"condition neither A nor V", Framed("$AIALR,,026,X,V,x"), AlertParse::kMalformed, {}},
        {"acknowledgement neither A nor V", Framed("$AIALR,,026,A,Q,x"), AlertParse::kMalformed, {}},
        {"id not a number", Framed("$AIALR,,02a,A,V,x"), AlertParse::kMalformed, {}},
        {"id empty", Framed("$AIALR,,,A,V,x"), AlertParse::kMalformed, {}},
        {"too few fields", Framed("$AIALR,,026"), AlertParse::kMalformed, {}},
        {"a text sentence", Framed("$AITXT,01,01,25,hello"), AlertParse::kNotThis, {}},
        {"an AIS sentence", "!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5C", AlertParse::kNotThis, {}},
        {"noise", "ALR,,,", AlertParse::kNotThis, {}},
        {"empty", "", AlertParse::kNotThis, {}},
    };
    for (const AlarmCase& c : cases) {
        SCOPED_TRACE(c.label);
        AlarmSentence out;
        ASSERT_EQ(ParseAlarmSentence(c.line, out), c.result) << c.line;
        // The test asks nothing of the output after a failed parse, so the fields are compared on
        // success alone.
        if (c.result != AlertParse::kOk) continue;
        EXPECT_EQ(out.time, c.expected.time);
        EXPECT_EQ(out.id, c.expected.id);
        EXPECT_EQ(out.active, c.expected.active);
        EXPECT_EQ(out.acknowledged, c.expected.acknowledged);
        EXPECT_EQ(out.text, c.expected.text);
    }
}

struct TextCase {
    const char* label;
    std::string line;
    AlertParse result;
    TextSentence expected;
};

TEST(TextSentence, ReadsTheFieldsAndRefusesWhatIsNotAText) {
    // An empty id reads as 0, but total and number must be present, with the number no larger than
    // the total: 3,2 passes and 02,03 does not. An overlong text is cut to kAlertMaxText and still
    // accepted. "$AITX" has no checksum either, yet gives kNotThis, so the address is judged
    // before the checksum.
    const TextCase cases[] = {
        {"as the unit sends it", Framed("$AITXT,01,01,25,AIS: internal GNSS in use") + "\r\n", AlertParse::kOk,
         {1, 1, 25, "AIS: internal GNSS in use"}},
        {"second of three, one-digit fields", Framed("$GPTXT,3,2,7,part two"), AlertParse::kOk, {3, 2, 7, "part two"}},
        {"an exclamation mark in the text", Framed("$AITXT,01,01,02,check antenna!"), AlertParse::kOk,
         {1, 1, 2, "check antenna!"}},
        {"empty id", Framed("$AITXT,01,01,,x"), AlertParse::kOk, {1, 1, 0, "x"}},
        {"text longer than any sentence is cut", Framed("$AITXT,01,01,01," + std::string(300, 'a')), AlertParse::kOk,
         {1, 1, 1, std::string(kAlertMaxText, 'a')}},
        {"number past the total", Framed("$AITXT,02,03,01,x"), AlertParse::kMalformed, {}},
        {"total zero", Framed("$AITXT,00,00,01,x"), AlertParse::kMalformed, {}},
        {"three-digit count", Framed("$AITXT,100,1,01,x"), AlertParse::kMalformed, {}},
        {"count not a number", Framed("$AITXT,0x,01,01,x"), AlertParse::kMalformed, {}},
        {"too few fields", Framed("$AITXT,01,01"), AlertParse::kMalformed, {}},
        {"no checksum", "$AITXT,01,01,25,AIS: internal GNSS in use", AlertParse::kBadChecksum, {}},
        {"checksum followed by more", Framed("$AITXT,01,01,25,x") + "0", AlertParse::kBadChecksum, {}},
        {"an alarm", Framed("$AIALR,,026,A,V,x"), AlertParse::kNotThis, {}},
        {"address cut short", "$AITX", AlertParse::kNotThis, {}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.label);
        TextSentence out;
        ASSERT_EQ(ParseTextSentence(c.line, out), c.result) << c.line;
        if (c.result != AlertParse::kOk) continue;
        EXPECT_EQ(out.total, c.expected.total);
        EXPECT_EQ(out.number, c.expected.number);
        EXPECT_EQ(out.id, c.expected.id);
        EXPECT_EQ(out.text, c.expected.text);
    }
}

TEST(SentenceChecksum, TellsGoodBadAndNoSentence) {
    EXPECT_EQ(CheckSentenceChecksum(Framed("$PAMC,R,NET,00123,")), SentenceChecksum::kGood);
    EXPECT_EQ(CheckSentenceChecksum("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5C\r"), SentenceChecksum::kGood);
    EXPECT_EQ(CheckSentenceChecksum("$PAMC,R,NET,00123,*00"), SentenceChecksum::kBad);
    // A line that starts like a sentence but lacks its checksum is bad; kNoSentence is for lines
    // with no sentence start.
    EXPECT_EQ(CheckSentenceChecksum("$PAMC,R,NET,00123,"), SentenceChecksum::kBad);
    EXPECT_EQ(CheckSentenceChecksum("line noise"), SentenceChecksum::kNoSentence);
    EXPECT_EQ(CheckSentenceChecksum(""), SentenceChecksum::kNoSentence);
}

struct RouteCase {
    const char* label;
    double fromLat, fromLon, toLat, toLon;
    double distanceNm, bearingDeg;
};

// Across the date line the longitudes differ by 359.8 degrees, but the short way is 0.2 degrees,
// about 12.008 nm. In the harbour a tenth of a degree of longitude shrinks with the cosine of the
// latitude: 6.004 times 0.855 is 5.133 nm.
TEST(GreatCircle, DistanceAndBearing) {
    // A minute of latitude on the mean sphere is 1.00064 nautical miles.
    const RouteCase cases[] = {
        {"one degree north", 31.0, 121.0, 32.0, 121.0, 60.038, 0.0},
        {"one degree south", 31.0, 121.0, 30.0, 121.0, 60.038, 180.0},
        {"along the equator east", 0.0, 10.0, 0.0, 11.0, 60.038, 90.0},
        {"along the equator west", 0.0, 10.0, 0.0, 9.0, 60.038, 270.0},
        {"across the date line", 0.0, 179.9, 0.0, -179.9, 12.008, 90.0},
        {"a tenth of a degree east in the harbour", 31.24, 121.49, 31.24, 121.59, 5.133, 89.97},
        {"the same place", 31.24, 121.49, 31.24, 121.49, 0.0, 0.0},
        {"pole to pole", 90.0, 0.0, -90.0, 0.0, 10807.3, 180.0},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.label);
        const GreatCircle g = GreatCircleBetween(c.fromLat, c.fromLon, c.toLat, c.toLon);
        // One part in 10000, with a floor of 0.002 nm: about 1.08 nm from pole to pole, 0.006 nm
        // for one degree, and the floor in the harbour.
        EXPECT_NEAR(g.distanceNm, c.distanceNm, std::max(0.002, c.distanceNm * 1e-4));
        EXPECT_NEAR(g.bearingDeg, c.bearingDeg, 0.02);
        // A bearing of -0.01 would pass the check above for due north, so the range is checked
        // apart.
        EXPECT_GE(g.bearingDeg, 0.0);
        EXPECT_LT(g.bearingDeg, 360.0);
    }
}

}  // namespace
