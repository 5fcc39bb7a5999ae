#include <gtest/gtest.h>

#include <string>

#include "protocol/framing.h"
#include "protocol/replies.h"
#include "protocol/sentences.h"

namespace {

// A reply framed as the unit frames it, ending in the "\r" that a received line keeps.
std::string Reply(std::string_view body) { return Framed(body, "\r"); }

FieldSet Bits(std::initializer_list<WritableFieldId> ids) {
    FieldSet set = 0;
    for (const WritableFieldId id : ids) set |= FieldBit(id);
    return set;
}

// The "$", the direction letter and a full known type all have to match: "C" in place of "R", "!"
// in place of "$", or a type cut to "MI" gives no kind. For SSD and VSD the talker is free, so
// "$GPVSD" counts as well as "$AISSD".
TEST(AnswerKind, OnlyALineThatAnswersAQueryFromItsStart) {
    const struct {
        const char* line;
        std::optional<ReplyKind> kind;
    } cases[] = {
        {"$PAMC,R,MID,412345678,000000000*0C", ReplyKind::kMid},
        {"$PAMC,R,SRT,970012345,*27", ReplyKind::kSrt},
        {"$AISSD,BX123,SEA STAR,010,020,03,04,0,AI*39", ReplyKind::kSsd},
        {"$GPVSD,30,5.2,12,X,123000,24,12,0,*00", ReplyKind::kVsd},
        {"$PAMC,C,MID,412345678,000000000*1D", std::nullopt},  // a configuration, not an answer
        {"$PAMC,R,XYZ,1,*00", std::nullopt},                    // no such query
        {"x$PAMC,R,MID,1,2*00", std::nullopt},                  // noise before the "$"
        {"!AISSD,BX1,N,1,2,3,4,0,AI*00", std::nullopt},
        {"$PAMC,R,MI", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerKind(c.line), c.kind) << c.line;
}

TEST(FieldsStoredBy, WhatTheParsersTakeFromTheLineWhateverTheRecordHeld) {
    // The set covers writable fields only, so a full VSD reply yields just the ship type, and a
    // VER reply yields nothing. The checksum plays no part: the line with "9X" XORs to 0x50 but
    // carries 00, and its mmsi is still reported.
    const struct {
        const char* line;
        FieldSet stored;
    } cases[] = {
        {"$PAMC,R,MID,412345678,009123456*0C", Bits({kFieldMmsi, kFieldImo})},
        {"$PAMC,R,MID,412345678,9X*00", Bits({kFieldMmsi})},  // a malformed IMO is left as it was
        {"$PAMC,R,DBG,030,1,,,,,,*0E", Bits({kFieldTxSwitch})},
        {"$PAMC,R,DBG,031,1,,,,,,*0F", 0},  // not the transmit switch's channel
        {"$AISSD,BX123,SEA STAR,010,020,03,04,0,AI*39",
         Bits({kFieldCallSign, kFieldName, kFieldDimA, kFieldDimB, kFieldDimC, kFieldDimD})},
        {"$AIVSD,30,5.2,12,SHANGHAI,123000,24,12,0,*6A", Bits({kFieldShipType})},
        {"$PAMC,R,VER,VMSIM010140,*44", 0},
        {"$PAMC,R,XYZ,1,*00", 0},
        {"!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2D7k,0*46", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldsStoredBy(c.line), c.stored) << c.line;
}

// The receipt of one burst, line by line: only a whole answer confirms, and the last copy of a
// reply counts.
TEST(BurstReceipt, ConfirmsOnlyWhatArrivedWhole) {
    const std::string mid = Reply("$PAMC,R,MID,412345678,009123456");
    const std::string ssd = Reply("$AISSD,BX123,SEA STAR,010,020,03,04,0,AI");
    const FieldSet midFields = Bits({kFieldMmsi, kFieldImo});
    const FieldSet ssdFields = Bits({kFieldCallSign, kFieldName, kFieldDimA, kFieldDimB, kFieldDimC, kFieldDimD});
    std::string badSum = mid;
    // Changes the first checksum digit to another valid one, so the line stays well formed and
    // only the sum is wrong. The body XORs to 0x0F, so "*0F" becomes "*1F".
    badSum[badSum.find('*') + 1] = badSum[badSum.find('*') + 1] == '0' ? '1' : '0';
    // A kind is never both whole and damaged in these cases: a later copy moves it from one set to
    // the other and takes its confirmed fields along. The NUL replaces the character at index 12,
    // the first digit of the mmsi, so the length and the written checksum stay as they were. A
    // "!AISSD" line has no kind for AnswerKind, but it still turns an earlier whole SSD into a
    // damaged one.
    const struct {
        const char* label;
        std::vector<std::string> lines;
        ReplySet whole, damaged;
        FieldSet confirmed;
    } cases[] = {
        {"whole replies", {mid, ssd}, ReplyBit(ReplyKind::kMid) | ReplyBit(ReplyKind::kSsd), 0, midFields | ssdFields},
        {"a wrong checksum", {badSum}, 0, ReplyBit(ReplyKind::kMid), 0},
        {"cut short, no checksum", {"$PAMC,R,MID,412345678"}, 0, ReplyBit(ReplyKind::kMid), 0},
        {"a NUL inside", {mid.substr(0, 12) + std::string(1, '\0') + mid.substr(13)}, 0, ReplyBit(ReplyKind::kMid), 0},
        {"a damaged copy after a whole one", {mid, badSum}, 0, ReplyBit(ReplyKind::kMid), 0},
        {"a whole copy after a damaged one", {badSum, mid}, ReplyBit(ReplyKind::kMid), 0, midFields},
        {"noise before the $: not a reply at all", {"\x01" + mid}, 0, 0, 0},
        {"a configuration echoed", {Reply("$PAMC,C,MID,412345678,009123456")}, 0, 0, 0},
        {"another talker's SSD after a whole one", {ssd, Reply("!AISSD,X,Y,1,2,3,4,0,AI")}, 0, ReplyBit(ReplyKind::kSsd), 0},
        {"a DBG reply of another channel", {Reply("$PAMC,R,DBG,031,1,,,,,,")}, ReplyBit(ReplyKind::kDbg), 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh receipt for each case, because Note adds to what earlier lines left in it.
        BurstReceipt receipt;
        for (const std::string& line : c.lines) receipt.Note(line);
        EXPECT_EQ(receipt.whole, c.whole) << c.label;
        EXPECT_EQ(receipt.damaged, c.damaged) << c.label;
        EXPECT_EQ(receipt.confirmed, c.confirmed) << c.label;
    }
}

TEST(BurstReceipt, NamesWhatIsMissingAndWhy) {
    BurstReceipt receipt;
    receipt.Note(Reply("$PAMC,R,DBG,031,1,,,,,,"));   // whole, but says nothing of the switch
    receipt.Note("$AISSD,BX123,SEA ST");                // cut
    receipt.Note(Reply("$AIVSD,30,5.2,12,SHANGHAI,123000,24,12,0,"));
    // The set passed in holds the fields the user supplies. With the SART number among them, the
    // SRT reply is not needed; VER is not needed either, as it fills no writable field.
    const ReplySet needed = RepliesNeededToSendBack(Bits({kFieldSartNumber}));
    EXPECT_EQ(needed, kAllReplies & ~ReplyBit(ReplyKind::kVer) & ~ReplyBit(ReplyKind::kSrt));
    // The three wordings tell apart a reply that never came, one that came whole without the
    // value, and one that came damaged. VSD arrived whole, so it has no line. The lines follow a
    // fixed order, not that of arrival: DBG was noted first but comes after MID.
    EXPECT_EQ(MissingReplies(receipt, needed, kAllWritableFields & ~Bits({kFieldSartNumber})),
              "no MID reply (mmsi, imo)\n"
              "the DBG reply did not give txSwitch\n"
              "no MOD reply (tdmaMode)\n"
              "no NET reply (groupId)\n"
              "the SSD reply arrived damaged (dimA, dimB, dimC, dimD, name, callSign)");
    // Everything set by the user still needs the voyage data, which always goes back as read.
    EXPECT_EQ(RepliesNeededToSendBack(kAllWritableFields), ReplyBit(ReplyKind::kVsd));
}

}  // namespace
