/*
 * Pins the sentences that send a DeviceConfig to the unit, byte for byte with checksum and line
 * feed. Each builder turns one record into one sentence in a caller's SentenceBuffer, and
 * kConfigBuilders lists the builders in sending order. Numbers are padded to a minimum width,
 * while a text is cut at the first byte that would end its field, so the fields behind it keep
 * their places. The longest voyage sentence shows how much room the buffer has to offer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "protocol/record_text.h"
#include "protocol/sentences.h"
#include "protocol/writable_fields.h"

namespace {

// The set function changes a newly constructed record, so the expected text also shows the
// defaults: an untouched imo goes out as nine zeros and untouched persons as 63.
struct BuildCase {
    const char* label;
    SentenceBuilder build;
    std::function<void(DeviceConfig&)> set;
    const char* expected;
};

TEST(Builders, WriteTheSentenceByteForByte) {
    // Widths are minimums: distances A and B are padded to three digits, C and D to two, and the
    // group to five, so 123 becomes 00123 while a C of 511 goes out whole. The DBG item is written
    // as "30", unlike the "030" that ParsePamcReply looks for in a reply.
    const BuildCase cases[] = {
        {"MID", BuildMidSentence, [](DeviceConfig& d) { d.mmsi = 123456789; },
         "$PAMC,C,MID,123456789,000000000*1D\n"},
        {"SSD", BuildSsdSentence,
         [](DeviceConfig& d) {
             StoreRecordText(d.callSign, "BX123");
             StoreRecordText(d.name, "SEA STAR");
             d.dimA = 10, d.dimB = 20, d.dimC = 3, d.dimD = 4;
         },
         "$ECSSD,BX123,SEA STAR,010,020,03,04,0,*3F\n"},
        {"VSD with construction voyage values", BuildVsdSentence, [](DeviceConfig& d) { d.shipType = 30; },
         "$ECVSD,30,,63,,,0,0,0,*5D\n"},
        {"DBG", BuildDbgSentence, [](DeviceConfig& d) { d.txSwitch = 1; }, "$PAMC,C,DBG,30,1,,,,,,*2F\n"},
        {"MOD", BuildModSentence, [](DeviceConfig& d) { d.tdmaMode = 1; }, "$PAMC,C,MOD,1,*2B\n"},
        {"NET", BuildNetSentence, [](DeviceConfig& d) { d.groupId = 123; }, "$PAMC,C,NET,00123,*33\n"},
        {"SRT", BuildSrtSentence, [](DeviceConfig& d) { d.sartNumber = 970012345; },
         "$PAMC,C,SRT,970012345,*36\n"},
        {"minimum widths never cut", BuildSsdSentence, [](DeviceConfig& d) { d.dimC = 511; },
         "$ECSSD,,,000,000,511,00,0,*47\n"},
        {"a comma in the name ends the name there", BuildSsdSentence,
         [](DeviceConfig& d) { StoreRecordText(d.name, "A,999"); }, "$ECSSD,,A,000,000,00,00,0,*33\n"},
        {"a Chinese name goes whole, a second byte 0x5C included", BuildSsdSentence,
         [](DeviceConfig& d) { StoreRecordText(d.name, "\xBA\xA3\x81\x5C"); }, "$ECSSD,,\xBA\xA3\x81\x5C,000,000,00,00,0,*B6\n"},
        {"empty call sign and name are adjacent empty fields", BuildSsdSentence, [](DeviceConfig&) {},
         "$ECSSD,,,000,000,00,00,0,*72\n"},
        {"voyage fields as received", BuildVsdSentence,
         [](DeviceConfig& d) {
             d.shipType = 70;
             StoreRecordText(d.draught, "5.2");
             d.persons = 12;
             StoreRecordText(d.destination, "SHANGHAI");
             StoreRecordText(d.etaTime, "123000");
             d.etaDay = 24, d.etaMonth = 12, d.navStatus = 5;
         },
         "$ECVSD,70,5.2,12,SHANGHAI,123000,24,12,5,*65\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceConfig d;
        c.set(d);
        SentenceBuffer out;
        // Filling the buffer with x first shows that the builder writes the terminator itself;
        // otherwise the x characters would follow the sentence in the comparison.
        std::memset(out, 'x', sizeof out);
        c.build(d, out);
        EXPECT_EQ(std::string(out), c.expected);
        EXPECT_EQ(out[std::strlen(c.expected)], '\0');
    }
}

// A record text that skipped the checks (a unit's own name sent back, say) never shifts the
// fields after it: it is cut at the first byte that would end its field.
TEST(Builders, ATextNeverEndsItsFieldEarly) {
    const std::string breakers = std::string(",*$!\\^~\n\r\t\x01\x7F");
    for (const char c : breakers) {
        for (const WritableFieldId id : {kFieldName, kFieldCallSign}) {
            // Going through the field's own setText lets one loop cover both the name and the call
            // sign; the five characters stored below fit the shorter of the two.
            const WritableField& field = Writable(id);
            SCOPED_TRACE(std::string(field.key) + " byte " + std::to_string(static_cast<int>(c)));
            DeviceConfig cut;
            // A distance other than zero makes the field after the texts easy to recognise: if a
            // comma got through, "999" would stand where "010" belongs.
            cut.dimA = 10;
            field.setText(cut, "A");
            // Copying the record leaves the text as the sole difference, so equal sentences mean
            // that the breaking byte and the "999" behind it were both dropped.
            DeviceConfig d = cut;
            field.setText(d, std::string("A") + c + "999");
            SentenceBuffer got;
            SentenceBuffer want;
            BuildSsdSentence(d, got);
            BuildSsdSentence(cut, want);
            EXPECT_EQ(std::string(got), std::string(want));
        }
    }
}

TEST(Builders, LongestSentenceFitsTheBuffer) {
    // Every field of the VSD sentence is set to its widest form: 255 for 8-bit numbers, 65535 for
    // persons, and texts of 5, 20 and 6 characters.
    DeviceConfig d;
    d.shipType = 255;
    StoreRecordText(d.draught, "99999");
    d.persons = 65535;
    StoreRecordText(d.destination, "DDDDDDDDDDDDDDDDDDDD");
    StoreRecordText(d.etaTime, "235959");
    d.etaDay = d.etaMonth = d.navStatus = 255;
    SentenceBuffer out;
    BuildVsdSentence(d, out);
    // The header and its comma take 7 characters, the eight fields with their commas 56, the
    // checksum 3 and the line feed 1. That makes 67, and the terminator brings it to 68.
    EXPECT_EQ(std::strlen(out) + 1, 68u);
    // The line feed is written last, so finding it at the end shows that the sentence was not cut
    // short.
    EXPECT_EQ(std::string(out).back(), '\n');
}

TEST(Builders, ConfigurationOrderIsMidSsdVsdDbgModNetSrt) {
    const DeviceConfig d;
    std::string types;
    for (SentenceBuilder build : kConfigBuilders) {
        SentenceBuffer out;
        build(d, out);
        const std::string s(out);
        // The type stands in two places: after "$PAMC,C," it starts at index 8, while in "$ECSSD"
        // it follows the two talker letters at index 3.
        types += s.substr(0, 6) == "$PAMC," ? s.substr(8, 3) : s.substr(3, 3);
        types += ' ';
    }
    EXPECT_EQ(types, "MID SSD VSD DBG MOD NET SRT ");
}

}  // namespace
