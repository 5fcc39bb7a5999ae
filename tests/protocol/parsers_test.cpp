/*
 * Checks how received replies change a DeviceConfig. Each case parses one line into a record
 * seeded with known values, makes the expected changes to a second seeded record, and compares the
 * two whole, so a field written by mistake shows as well as one left out. ParsePamcReply also
 * returns the kind of reply; ParseSsd and ParseVsd return nothing, so the record is their whole
 * result. What a malformed field does differs between the parsers: it may keep the old value,
 * store zero or store a wrapped number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "protocol/record_text.h"
#include "protocol/parsers.h"
#include "support/device_config_printer.h"

namespace {

// A record with a recognisable value in every field, so that "stores nothing" is visible.
DeviceConfig Seeded() {
    DeviceConfig d;
    d.mmsi = 555, d.imo = 666, d.groupId = 77, d.sartNumber = 888;
    d.txSwitch = 1, d.tdmaMode = 1;
    StoreRecordText(d.callSign, "OLDCS");
    StoreRecordText(d.name, "OLD NAME");
    d.dimA = 1, d.dimB = 2, d.dimC = 3, d.dimD = 4;
    StoreRecordText(d.version, "0000");
    d.shipType = 9;
    StoreRecordText(d.draught, "1.0");
    d.persons = 5;
    StoreRecordText(d.destination, "OLD PORT");
    StoreRecordText(d.etaTime, "010101");
    d.etaDay = 1, d.etaMonth = 2, d.navStatus = 3;
    return d;
}

// The expect function names just the fields its line should store; whatever it leaves alone must
// still hold the seeded value after parsing.
struct PamcCase {
    const char* label;
    std::string line;
    int kind;
    std::function<void(DeviceConfig&)> expect;  // applied to Seeded() to give the expected record
};

// The number fields of one reply are judged separately: with an over-long first number and
// "000000003" as the second, mmsi keeps 555 while imo becomes 3. NET has a range as well: 99999 is
// stored, but 100000 becomes 0 instead of keeping the old group.
TEST(ParsePamcReply, StoresRepliesAndReturnsTheirKind) {
    const auto none = [](DeviceConfig&) {};
    // The switch and mode are one character minus '0', kept in 8 bits, with no test for a digit. A
    // comma gives 44 - 48 = -4, stored as 252; a star gives 42 - 48, stored as 250; the terminator
    // gives 0 - 48, stored as 208. The version is up to four characters from the eighth of its
    // field on, separators included: "VMSIM010140" gives "0140" and "ABCDE,XYZ*00" gives "YZ*0".
    const PamcCase cases[] = {
        {"MID, IMO of nine spaces", "$PAMC,R,MID,123456789,         *1D\r", kPamcMid,
         [](DeviceConfig& d) { d.mmsi = 123456789, d.imo = 0; }},
        {"query direction stores nothing", "$PAMC,Q,MID,123456789,         *1D", kPamcMid, none},
        {"DBG item 030", "$PAMC,R,DBG,030,1,,,,,,*2F\r", kPamcDbg, [](DeviceConfig& d) { d.txSwitch = 1; }},
        {"DBG item 030 switch on", "$PAMC,R,DBG,030,0,,,,,,*2F", kPamcDbg, [](DeviceConfig& d) { d.txSwitch = 0; }},
        {"DBG item 30 stores nothing", "$PAMC,R,DBG,30,0,,,,,,*2F", kPamcDbg, none},
        {"DBG empty switch reads the comma", "$PAMC,R,DBG,030,,*00", kPamcDbg,
         [](DeviceConfig& d) { d.txSwitch = 252; }},
        {"MOD", "$PAMC,R,MOD,0,*38\r", kPamcMod, [](DeviceConfig& d) { d.tdmaMode = 0; }},
        {"MOD empty reads the star", "$PAMC,R,MOD,*00", kPamcMod, [](DeviceConfig& d) { d.tdmaMode = 250; }},
        {"MOD at the end of the line reads the terminator", "$PAMC,R,MOD,", kPamcMod,
         [](DeviceConfig& d) { d.tdmaMode = 208; }},
        {"NET 99999", "$PAMC,R,NET,99999,*00", kPamcNet, [](DeviceConfig& d) { d.groupId = 99999; }},
        {"NET 100000 stores 0", "$PAMC,R,NET,100000,*00", kPamcNet, [](DeviceConfig& d) { d.groupId = 0; }},
        {"NET with leading zeros", "$PAMC,R,NET,00007,*00", kPamcNet, [](DeviceConfig& d) { d.groupId = 7; }},
        {"VER of eleven characters", "$PAMC,R,VER,VMSIM010140,*00\r", kPamcVer,
         [](DeviceConfig& d) { StoreRecordText(d.version, "0140"); }},
        {"VER short: nothing from the eighth character on", "$PAMC,R,VER,1,*00", kPamcVer,
         [](DeviceConfig& d) { StoreRecordText(d.version, ""); }},
        {"VER reads across separators", "$PAMC,R,VER,ABCDE,XYZ*00", kPamcVer,
         [](DeviceConfig& d) { StoreRecordText(d.version, "YZ*0"); }},
        {"SRT", "$PAMC,R,SRT,970012345,*36", kPamcSrt, [](DeviceConfig& d) { d.sartNumber = 970012345; }},
        {"type with more letters", "$PAMC,R,MIDX,1,2*00", kPamcMid,
         [](DeviceConfig& d) { d.mmsi = 1, d.imo = 2; }},
        {"unknown type", "$PAMC,R,XYZ,1,2*00", kPamcMid, none},
        {"short type lets the separator take part", "$PAMC,R,MI,1,2*00", kPamcMid, none},
        {"empty line", "", kPamcMid, none},
        // Malformed numbers keep what the record held, rather than a value that looks real.
        {"MID not numeric", "$PAMC,R,MID,12A,-1*00", kPamcMid, none},
        {"MID too long", "$PAMC,R,MID,1234567890,000000003*00", kPamcMid,
         [](DeviceConfig& d) { d.imo = 3; }},
        {"NET not numeric", "$PAMC,R,NET,1.5,*00", kPamcNet, none},
        {"SRT too long", "$PAMC,R,SRT,0000000004,*00", kPamcSrt, none},
        {"a NUL ends the line", std::string("$PAMC,R,SRT,97\0 12,*00", 22), kPamcSrt,
         [](DeviceConfig& d) { d.sartNumber = 97; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceConfig got = Seeded();
        DeviceConfig expected = Seeded();
        c.expect(expected);
        // The kind alone does not prove that a MID reply was read: an unknown type, a short type
        // and an empty line also return kPamcMid, with the record unchanged.
        EXPECT_EQ(ParsePamcReply(c.line, got), c.kind);
        EXPECT_EQ(got, expected);
    }
}

struct LineCase {
    const char* label;
    std::string line;
    std::function<void(DeviceConfig&)> expect;
};

// Both records start from fresh seeds in each case, so no case depends on what an earlier one
// stored. The parser comes in as a plain function pointer, which lets ParseSsd and ParseVsd share
// the loop.
void RunLineCases(void (*parse)(std::string_view, DeviceConfig&), const std::vector<LineCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceConfig got = Seeded();
        DeviceConfig expected = Seeded();
        c.expect(expected);
        parse(c.line, got);
        EXPECT_EQ(got, expected);
    }
}

TEST(ParseSsd, StoresCallSignNameAndDistancesWithinTheirBounds) {
    // The "hh" after the star is not a hexadecimal number, yet the fields are stored: ParseSsd
    // does not judge the checksum, so a caller that needs an undamaged line has to check that
    // separately.
    RunLineCases(ParseSsd, {
        {"a full reply", "$AISSD,BX123,SEA STAR,010,020,03,04,0,AI*hh\r",
         [](DeviceConfig& d) {
             StoreRecordText(d.callSign, "BX123");
             StoreRecordText(d.name, "SEA STAR");
             d.dimA = 10, d.dimB = 20, d.dimC = 3, d.dimD = 4;
         }},
        {"eight-character call sign is kept out", "$AISSD,ABCDEFGH,NAME,100,200,30,40,0,AI*hh",
         [](DeviceConfig& d) {
             // A call sign holds at most seven characters. The eight-character one is not cut to
             // fit; "OLDCS" stays, and the fields after it are stored as usual.
             StoreRecordText(d.name, "NAME");
             d.dimA = 100, d.dimB = 200, d.dimC = 30, d.dimD = 40;
         }},
        {"21-character name is kept out", "$AISSD,CS,ABCDEFGHIJKLMNOPQRSTU,1,2,3,4*hh",
         [](DeviceConfig& d) {
             // The name's limit is twenty characters, so one of 21 leaves "OLD NAME" in place.
             StoreRecordText(d.callSign, "CS");
             d.dimA = 1, d.dimB = 2, d.dimC = 3, d.dimD = 4;
         }},
        {"empty texts and distances", "$AISSD,,,,,,,0,AI*hh",
         [](DeviceConfig& d) {
             // An empty field is not an over-long one: it is stored, clearing the text or setting
             // the distance to 0.
             StoreRecordText(d.callSign, "");
             StoreRecordText(d.name, "");
             d.dimA = d.dimB = d.dimC = d.dimD = 0;
         }},
        {"C and D of three digits, as a Write sends them", "$AISSD,CS,N,010,020,300,511*hh",
         [](DeviceConfig& d) {
             StoreRecordText(d.callSign, "CS");
             StoreRecordText(d.name, "N");
             d.dimA = 10, d.dimB = 20, d.dimC = 300, d.dimD = 511;
         }},
        {"over-long distances keep their values", "$AISSD,CS,N,1000,2,0300,44*hh",
         [](DeviceConfig& d) {
             // A distance is refused by its length, not its value: "0300" has four characters and
             // is kept out although 300 would fit. So dimA stays 1 and dimC stays 3 from the seed.
             StoreRecordText(d.callSign, "CS");
             StoreRecordText(d.name, "N");
             d.dimB = 2, d.dimD = 44;
         }},
        {"any talker, GBK name bytes", "$GPSSD,BX1,\xC9\xCF\xBA\xA3\xBA\xC5,5,6,7,8*hh",
         [](DeviceConfig& d) {
             // The two letters after "$" do not matter here, and the name's bytes above 0x7F are
             // stored unchanged.
             StoreRecordText(d.callSign, "BX1");
             StoreRecordText(d.name, "\xC9\xCF\xBA\xA3\xBA\xC5");
             d.dimA = 5, d.dimB = 6, d.dimC = 7, d.dimD = 8;
         }},
        {"a bare header empties the texts and zeroes the distances", "$AISSD",
         [](DeviceConfig& d) {
             // Fields missing from the line read as empty, so a reply cut off after its header
             // wipes the call sign, name and distances instead of leaving them alone.
             StoreRecordText(d.callSign, "");
             StoreRecordText(d.name, "");
             d.dimA = d.dimB = d.dimC = d.dimD = 0;
         }},
    });
}

TEST(ParseVsd, StoresTheEightVoyageFields) {
    RunLineCases(ParseVsd, {
        {"a full reply", "$AIVSD,30,5.2,12,SHANGHAI,123000,24,12,0,*hh\r",
         [](DeviceConfig& d) {
             d.shipType = 30;
             StoreRecordText(d.draught, "5.2");
             d.persons = 12;
             StoreRecordText(d.destination, "SHANGHAI");
             StoreRecordText(d.etaTime, "123000");
             d.etaDay = 24, d.etaMonth = 12, d.navStatus = 0;
         }},
        {"ship type 300 keeps its low 8 bits, ninth field ignored", "$AIVSD,300,,63,,,0,0,0,7,8*hh",
         [](DeviceConfig& d) {
             // The ship type is kept in 8 bits: 300 - 256 = 44. The values 7 and 8 after the
             // eighth field have no effect.
             d.shipType = 44;
             StoreRecordText(d.draught, "");
             d.persons = 63;
             StoreRecordText(d.destination, "");
             StoreRecordText(d.etaTime, "");
             d.etaDay = d.etaMonth = d.navStatus = 0;
         }},
        {"over-long texts keep their values, the rest is stored",
         "$AIVSD,70,123456,70000,ABCDEFGHIJKLMNOPQRSTU,1234567, 7,-1,x*hh",
         [](DeviceConfig& d) {
             // The draught of six characters, the destination of 21 and the time of seven are each
             // one too long, so "1.0", "OLD PORT" and "010101" remain.
             d.shipType = 70;
             // Persons wrap at 16 bits, so 70000 is stored as 4464.
             d.persons = 70000 & 0xFFFF;
             // These numbers are read more loosely than ReadNumberField reads its own: a leading
             // space is skipped, "-1" wraps to 255 in 8 bits, and "x" gives 0 instead of keeping
             // the old value.
             d.etaDay = 7, d.etaMonth = 255, d.navStatus = 0;
         }},
    });
}

}  // namespace
