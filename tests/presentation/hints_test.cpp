/*
 * Checks the hints given for the fields of a device record, and the lookups that name a country by
 * its MID and a ship type by its code. The hint tests start from one plausible record, change a
 * few fields at most in nearly every case, and examine the list that HintsFor returns: field,
 * severity, English and Chinese text. Two of them compare the complete list, order included, while
 * the large table looks for one hint per case. A decoder for double-byte characters is an optional
 * second argument. The lookup tests call FindMid and DescribeShipType directly with codes inside,
 * between and beyond the defined ranges.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "presentation/hints.h"
#include "presentation/mid_table.h"
#include "protocol/record_text.h"
#include "presentation/ship_types.h"

namespace {

// A record with nothing to object to: a Chinese fishing vessel with a valid IMO number.
DeviceConfig Plausible() {
    DeviceConfig d;
    d.mmsi = 412345678;
    d.imo = 9074729;  // 9×7+0×6+7×5+4×4+7×3+2×2 = 139
    StoreRecordText(d.callSign, "BX123");
    StoreRecordText(d.name, "SEA STAR-2");
    // Length A+B is 30 m and beam C+D is 7 m: both are set, the beam is the smaller, and each part
    // is within what can be sent, 511 for A and B and 63 for C and D. A case below breaks one of
    // these conditions at a time.
    d.dimA = 10, d.dimB = 20, d.dimC = 3, d.dimD = 4;
    d.shipType = 30;
    // Reads as 970, then maker 01, then serial 2345, which is how the expected hint splits it.
    d.sartNumber = 970012345;
    return d;
}

// Code page 936 for the two characters the cases use; the real decoder lives outside protocol/.
std::string TestDecoder(std::string_view cp936) {
    // The argument is the two bytes of one character and the result is UTF-8. Other input gives
    // "?", which no expected hint contains, so a character the cases did not mean to decode shows
    // up as a mismatch.
    if (cp936 == "\xD6\xD0") return "中";
    if (cp936 == "\xA3\xC1") return "Ａ";
    return "?";
}

// Gives one line per hint for the failure messages, so that a failed expectation shows the whole
// list and not just that something was absent.
std::string Describe(const std::vector<FieldHint>& hints) {
    std::string out;
    for (const auto& h : hints) {
        out += std::string(h.field) + (h.severity == HintSeverity::kWarning ? " warning: " : " info: ") + h.english +
               " | " + h.chinese + "\n";
    }
    return out;
}

TEST(Hints, APlausibleRecordHasOnlyInformation) {
    const auto hints = HintsFor(Plausible());
    EXPECT_FALSE(AnyImplausible(hints)) << Describe(hints);
    // Comparing the whole list fixes the order of the hints as well, and shows that a valid IMO
    // number, sendable texts and sensible dimensions add no hint of their own.
    const std::vector<FieldHint> expected = {
        {"mmsi", HintSeverity::kInfo, "ship station, China", "船舶电台，中国"},
        {"shipType", HintSeverity::kInfo, "fishing", "捕捞"},
        {"sartNumber", HintSeverity::kInfo, "AIS-SART, maker 01, serial 2345", "AIS 搜救应答器，厂商代码 01，序号 2345"},
    };
    EXPECT_EQ(hints, expected) << Describe(hints);
}

TEST(Hints, UnsetNumbersAndDimensionsSayNothing) {
    DeviceConfig d = Plausible();
    // Zero means "not set" for these numbers, so none of them may be called malformed. The SART
    // number's information disappears too, which takes the list from three hints to two.
    d.imo = 0, d.sartNumber = 0, d.dimA = d.dimB = d.dimC = d.dimD = 0;
    StoreRecordText(d.name, ""), StoreRecordText(d.callSign, "");
    const auto hints = HintsFor(d);
    EXPECT_FALSE(AnyImplausible(hints)) << Describe(hints);
    EXPECT_EQ(hints.size(), 2u) << Describe(hints);  // the MMSI's kind and the ship type's name
}

// One row of the rule table: change is applied to a fresh plausible record, and the resulting
// hints must include one that fits field, severity and english.
struct HintCase {
    const char* label;
    std::function<void(DeviceConfig&)> change;
    std::string_view field;
    HintSeverity severity;
    const char* english;  // the hint for `field` that has this severity contains this text
};

TEST(Hints, EachRuleOnItsField) {
    using enum HintSeverity;
    // An MMSI is held as a number, so leading zeros are lost and have to be put back: 4123456 is
    // read as 004123456, that is 00 and MID 412, and 41234567 as 041234567, that is 0 and MID 412.
    // The value 12345 fits neither form and is reported by its digit count. For IMO 9123456 the
    // sum is 9×7+1×6+2×5+3×4+4×3+5×2 = 113, so the check digit should be 3. The cases for C and D
    // also raise A to 100, which keeps the beam below the length and leaves the oversized part as
    // the only oddity.
    const HintCase cases[] = {
        // MMSI: the kind of station and the country of its MID
        {"Hong Kong ship", [](DeviceConfig& d) { d.mmsi = 477123456; }, "mmsi", kInfo, "ship station, Hong Kong (China)"},
        {"Liberian ship", [](DeviceConfig& d) { d.mmsi = 636012345; }, "mmsi", kInfo, "ship station, Liberia"},
        {"craft of a parent ship", [](DeviceConfig& d) { d.mmsi = 984121234; }, "mmsi", kInfo,
         "craft associated with a parent ship (98MID), China"},
        {"aid to navigation", [](DeviceConfig& d) { d.mmsi = 992351234; }, "mmsi", kInfo,
         "aid to navigation (99MID), United Kingdom"},
        {"coast station", [](DeviceConfig& d) { d.mmsi = 4123456; }, "mmsi", kWarning,
         "004123456: coast station (00MID), China, not an MMSI for a ship's AIS unit"},
        {"group", [](DeviceConfig& d) { d.mmsi = 41234567; }, "mmsi", kWarning, "041234567: group of ship stations (0MID), China"},
        {"SAR aircraft", [](DeviceConfig& d) { d.mmsi = 111412123; }, "mmsi", kWarning, "SAR aircraft (111MID), China"},
        {"AIS-SART as MMSI", [](DeviceConfig& d) { d.mmsi = 970012345; }, "mmsi", kWarning, "AIS-SART (970)"},
        {"man overboard", [](DeviceConfig& d) { d.mmsi = 972012345; }, "mmsi", kWarning, "man overboard device (972)"},
        {"EPIRB-AIS", [](DeviceConfig& d) { d.mmsi = 974012345; }, "mmsi", kWarning, "EPIRB-AIS (974)"},
        {"MID no country holds", [](DeviceConfig& d) { d.mmsi = 200123456; }, "mmsi", kWarning,
         "ship station with MID 200, which no country holds"},
        {"MID between two countries", [](DeviceConfig& d) { d.mmsi = 217123456; }, "mmsi", kWarning, "MID 217"},
        {"MID past the table", [](DeviceConfig& d) { d.mmsi = 776123456; }, "mmsi", kWarning, "MID 776"},
        {"aid to navigation, bad MID", [](DeviceConfig& d) { d.mmsi = 991231234; }, "mmsi", kWarning,
         "aid to navigation (99MID) with MID 123"},
        {"leading 8", [](DeviceConfig& d) { d.mmsi = 812345678; }, "mmsi", kWarning, "no kind of station"},
        {"five digits", [](DeviceConfig& d) { d.mmsi = 12345; }, "mmsi", kWarning, "12345 has 5 digits; an MMSI has nine"},
        {"ten digits", [](DeviceConfig& d) { d.mmsi = 1234567890; }, "mmsi", kWarning, "has 10 digits"},
        {"zero", [](DeviceConfig& d) { d.mmsi = 0; }, "mmsi", kWarning, "no MMSI set"},
        // SART number
        {"SART number not 970", [](DeviceConfig& d) { d.sartNumber = 412345678; }, "sartNumber", kWarning, "starting with 970"},
        {"SART number too short", [](DeviceConfig& d) { d.sartNumber = 97001234; }, "sartNumber", kWarning, "starting with 970"},
        // IMO
        {"IMO check digit", [](DeviceConfig& d) { d.imo = 9123456; }, "imo", kWarning, "the check digit should be 3, not 6"},
        {"IMO six digits", [](DeviceConfig& d) { d.imo = 912345; }, "imo", kWarning, "has 6 digits; an IMO number has seven"},
        {"IMO nine digits", [](DeviceConfig& d) { d.imo = 907472900; }, "imo", kWarning, "has 9 digits"},
        // Ship type
        {"reserved ship type", [](DeviceConfig& d) { d.shipType = 15; }, "shipType", kWarning, "15: reserved for future use"},
        {"reserved HSC code", [](DeviceConfig& d) { d.shipType = 46; }, "shipType", kWarning,
         "high-speed craft (HSC), reserved for future use"},
        {"ship type above 99", [](DeviceConfig& d) { d.shipType = 150; }, "shipType", kWarning, "150: reserved"},
        {"tanker, hazardous A", [](DeviceConfig& d) { d.shipType = 81; }, "shipType", kInfo, "tanker, hazardous category A"},
        {"local vessel", [](DeviceConfig& d) { d.shipType = 56; }, "shipType", kInfo, "spare, for local vessels"},
        // Dimensions
        {"A too large to send", [](DeviceConfig& d) { d.dimA = 512; }, "dimA", kWarning, "512 m cannot be sent"},
        {"B too large to send", [](DeviceConfig& d) { d.dimB = 600; }, "dimB", kWarning, "at most 511"},
        {"C too large to send", [](DeviceConfig& d) { d.dimC = 64, d.dimA = 100; }, "dimC", kWarning, "at most 63"},
        {"D too large to send", [](DeviceConfig& d) { d.dimD = 70, d.dimA = 100; }, "dimD", kWarning, "70 m cannot be sent"},
        {"no length, beam set", [](DeviceConfig& d) { d.dimA = d.dimB = 0; }, "dimA", kWarning, "length A+B is 0"},
        {"no beam, length set", [](DeviceConfig& d) { d.dimC = d.dimD = 0; }, "dimC", kWarning, "beam C+D is 0"},
        {"beam longer than length", [](DeviceConfig& d) { d.dimA = 2, d.dimB = 3, d.dimC = 4, d.dimD = 4; }, "dimC",
         kWarning, "the beam C+D (8 m) is greater than the length A+B (5 m)"},
        // Texts
        {"lower case name", [](DeviceConfig& d) { StoreRecordText(d.name, "Sea Star"); }, "name", kWarning,
         "lower case is sent as upper case: \"e\", \"a\", \"t\", \"r\""},
        {"Chinese name", [](DeviceConfig& d) { StoreRecordText(d.name, "\xD6\xD0 STAR \xD6\xD0"); }, "name", kWarning,
         "cannot be sent over the air: \"中\""},
        {"full-width letter", [](DeviceConfig& d) { StoreRecordText(d.name, "\xA3\xC1"); }, "name", kWarning, "\"Ａ\""},
        {"symbols outside six-bit", [](DeviceConfig& d) { StoreRecordText(d.callSign, "B{X}~`|"); }, "callSign", kWarning,
         "\"{\", \"}\", \"~\", \"`\", \"|\""},
        {"control and stray bytes", [](DeviceConfig& d) { StoreRecordText(d.callSign, "B\x01\xFF\x81"); }, "callSign",
         kWarning, "\"\\x01\", \"\\xFF\", \"\\x81\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, so that a change cannot carry over into the next one.
        DeviceConfig d = Plausible();
        c.change(d);
        const auto hints = HintsFor(d, TestDecoder);
        // One field can have several hints, as a name with both lower case and Chinese characters
        // does, so the wanted hint may stand anywhere in the list. The Chinese text only has to be
        // present here; its wording is compared in the tests of complete lists.
        const bool found = std::any_of(hints.begin(), hints.end(), [&](const FieldHint& h) {
            return h.field == c.field && h.severity == c.severity && h.english.find(c.english) != std::string::npos &&
                   !h.chinese.empty();
        });
        EXPECT_TRUE(found) << Describe(hints);
        // An information case must leave the whole record without a warning, not just the field it
        // changes. A warning case must make the record count as implausible.
        EXPECT_EQ(AnyImplausible(hints), c.severity == HintSeverity::kWarning) << Describe(hints);
    }
}

TEST(Hints, ChineseTextsNameTheSameFacts) {
    DeviceConfig d = Plausible();
    d.imo = 9123456;
    // Mixes both kinds of objection in one name: two lower-case letters, which are sent as
    // capitals, and one character that cannot be sent at all. They come out as two separate hints,
    // the lower-case one first.
    StoreRecordText(d.name, "ab\xD6\xD0");
    const auto hints = HintsFor(d, TestDecoder);
    // The hints follow a fixed order of fields, not one of severity: the warnings on imo and name
    // stand between the information on mmsi and shipType. Chinese texts use their own quotation
    // marks and list separator.
    const std::vector<FieldHint> expected = {
        {"mmsi", HintSeverity::kInfo, "ship station, China", "船舶电台，中国"},
        {"imo", HintSeverity::kWarning, "IMO 9123456: the check digit should be 3, not 6",
         "IMO 9123456 校验位错误：应为 3，而不是 6"},
        {"name", HintSeverity::kWarning, "lower case is sent as upper case: \"a\", \"b\"", "小写字母将以大写发送：“a”、“b”"},
        {"name", HintSeverity::kWarning, "cannot be sent over the air: \"中\"", "无法通过 AIS 发送：“中”"},
        {"shipType", HintSeverity::kInfo, "fishing", "捕捞"},
        {"sartNumber", HintSeverity::kInfo, "AIS-SART, maker 01, serial 2345", "AIS 搜救应答器，厂商代码 01，序号 2345"},
    };
    EXPECT_EQ(hints, expected) << Describe(hints);
}

TEST(Hints, WithoutADecoderDoubleByteCharactersShowAsHex) {
    DeviceConfig d = Plausible();
    StoreRecordText(d.name, "\xD6\xD0");
    // No decoder is passed, so the pair cannot be turned into a character.
    const auto hints = HintsFor(d);
    ASSERT_TRUE(AnyImplausible(hints));
    const auto name = std::find_if(hints.begin(), hints.end(), [](const FieldHint& h) { return h.field == "name"; });
    // The iterator is dereferenced next, which would be undefined behaviour if no hint for name
    // existed.
    ASSERT_NE(name, hints.end());
    // Both bytes stand inside one pair of quotes because they form one character. Stray single
    // bytes, as in the call sign case of the rule table, are quoted one by one.
    EXPECT_EQ(name->english, "cannot be sent over the air: \"\\xD6\\xD0\"");
}

TEST(MidTable, CountriesAndGaps) {
    // The rows without a country cover zero, numbers just outside the range (200 and 776), gaps
    // within it such as 217 and 260, and the largest three-digit number. A gap must give nullptr,
    // not the nearest country.
    const struct {
        int mid;
        const char* english;  // nullptr: no country holds it
    } cases[] = {
        {201, "Albania"}, {204, "Azores (Portugal)"}, {254, "Monaco"}, {255, "Madeira (Portugal)"},
        {263, "Portugal"}, {279, "Serbia"}, {306, "Curaçao, Sint Maarten, Bonaire, Sint Eustatius and Saba (Netherlands)"},
        {338, "United States"}, {370, "Panama"}, {412, "China"}, {416, "Taiwan (China)"}, {453, "Macao (China)"},
        {461, "Oman"}, {463, "Pakistan"}, {477, "Hong Kong (China)"}, {538, "Marshall Islands"}, {548, "Philippines"},
        {636, "Liberia"}, {665, "Saint Helena (United Kingdom)"}, {775, "Venezuela"},
        {0, nullptr}, {200, nullptr}, {217, nullptr}, {260, nullptr}, {280, nullptr}, {300, nullptr}, {456, nullptr},
        {600, nullptr}, {680, nullptr}, {700, nullptr}, {776, nullptr}, {999, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mid);
        const MidCountry* country = FindMid(c.mid);
        if (!c.english) {
            EXPECT_EQ(country, nullptr);
            continue;
        }
        ASSERT_NE(country, nullptr);
        EXPECT_EQ(country->english, c.english);
    }
    // Sweeps all three-digit values, so that entries not listed above are checked too. An entry
    // must carry the number it was looked up by, which catches a search that stops at a neighbour,
    // and must have a name in both languages.
    for (int mid = 0; mid < 1000; ++mid) {
        const MidCountry* country = FindMid(mid);
        if (!country) continue;
        SCOPED_TRACE(mid);
        EXPECT_EQ(country->mid, mid);
        EXPECT_TRUE(mid >= 201 && mid <= 775);
        EXPECT_FALSE(country->english.empty());
        EXPECT_FALSE(country->chinese.empty());
    }
}

TEST(ShipTypes, NamesAndReservedCodes) {
    using enum ShipTypeStatus;
    // For a class such as 2x or 7x the second digit picks the detail: 0 is all ships of the type,
    // 1 to 4 are hazardous categories A to D, 5 to 8 are reserved and 9 is no additional
    // information. So 72 is a cargo ship of category B and 68 a reserved passenger code. The 3x
    // and 5x codes have names of their own, and 38, 39 and codes from 100 up are reserved without
    // a class name.
    const struct {
        unsigned code;
        ShipTypeStatus status;
        const char* english;
        const char* chinese;
    } cases[] = {
        {0, kNotAvailable, "not available", "未提供"},
        {1, kReserved, "reserved for future use", "保留，未定义"},
        {19, kReserved, "reserved for future use", "保留，未定义"},
        {20, kDefined, "wing in ground (WIG), all ships of this type", "地效翼船，所有此类船舶"},
        {24, kDefined, "wing in ground (WIG), hazardous category D", "地效翼船，危险品 D 类"},
        {25, kReserved, "wing in ground (WIG), reserved for future use", "地效翼船，保留，未定义"},
        {29, kDefined, "wing in ground (WIG), no additional information", "地效翼船，无附加信息"},
        {32, kDefined, "towing, length over 200 m or breadth over 25 m", "拖带（长度超过 200 米或宽度超过 25 米）"},
        {37, kDefined, "pleasure craft", "游艇"},
        {38, kReserved, "reserved for future use", "保留，未定义"},
        {39, kReserved, "reserved for future use", "保留，未定义"},
        {49, kDefined, "high-speed craft (HSC), no additional information", "高速船，无附加信息"},
        {52, kDefined, "tug", "拖轮"},
        {57, kLocal, "spare, for local vessels", "备用，供地方船舶使用"},
        {59, kDefined, "non-combatant ship (RR Resolution No. 18)", "非战斗船舶（《无线电规则》第 18 号决议）"},
        {60, kDefined, "passenger ship, all ships of this type", "客船，所有此类船舶"},
        {68, kReserved, "passenger ship, reserved for future use", "客船，保留，未定义"},
        {72, kDefined, "cargo ship, hazardous category B", "货船，危险品 B 类"},
        {83, kDefined, "tanker, hazardous category C", "油轮，危险品 C 类"},
        {99, kDefined, "other type of ship, no additional information", "其他类型船舶，无附加信息"},
        {100, kReserved, "reserved for future use", "保留，未定义"},
        {255, kReserved, "reserved for future use", "保留，未定义"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const ShipTypeName name = DescribeShipType(c.code);
        // The status is checked apart from the text because the severity of a hint goes with it:
        // in the rule table a reserved code is a warning, while a local one such as 56 is
        // information.
        EXPECT_EQ(name.status, c.status);
        EXPECT_EQ(name.english, c.english);
        EXPECT_EQ(name.chinese, c.chinese);
    }
}

}  // namespace
