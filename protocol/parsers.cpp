#include "protocol/parsers.h"

#include <cstdint>
#include <cstring>

#include "protocol/framing.h"
#include "protocol/record_text.h"
#include "protocol/writable_fields.h"

namespace {

// Leading white space, an optional sign, then digits up to the first other byte; no digits reads
// 0. The value wraps like the record's unsigned fields do when a wider number is stored.
uint32_t DecimalLowBits(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    uint32_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(field[i] - '0');
    }
    return negative ? 0u - value : value;
}

// Stores a $PAMC number only when the field reads as one; a malformed field leaves the record
// as it was instead of storing a value that looks real.
void StoreNumber(uint32_t& dst, std::string_view field) {
    const NumberField f = ReadNumber(field);
    if (f.ok()) dst = static_cast<uint32_t>(f.value);
}

// Compares three bytes from `pos`; the line's end reads as NUL, so a short field (whose
// separator takes part) matches nothing.
bool Starts3(std::string_view line, size_t pos, const char* three) {
    return CharAt(line, pos) == three[0] && CharAt(line, pos + 1) == three[1] &&
           CharAt(line, pos + 2) == three[2];
}

// The digit arithmetic of the switch replies: "0" gives 0, "1" gives 1, anything else its code
// minus 48, as the unit's firmware has always been read.
uint8_t DigitByte(std::string_view line, size_t pos) {
    return static_cast<uint8_t>(static_cast<uint8_t>(CharAt(line, pos)) - uint8_t{'0'});
}

}  // namespace

// The $PAMC replies: field 1 is the direction ("R"), field 2 the type, values from field 3 on.
//
//   type  reply (one real one each)                  fields read          width   malformed value
//   MID   $PAMC,R,MID,123456789,000000000*0C        3 mmsi, 4 imo        9 each  field left as it was
//   DBG   $PAMC,R,DBG,030,1,,,,,,*0E                3 "030", 4 txSwitch  1       its code - 48 ("1" -> 1)
//   MOD   $PAMC,R,MOD,1,*3A                         3 tdmaMode           1       its code - 48
//   NET   $PAMC,R,NET,00123,*22                     3 groupId            9       left; above its bound -> 0
//   VER   $PAMC,R,VER,VMSIM010140,*44               3, bytes 8..11       4       what is there, NUL-filled
//   SRT   $PAMC,R,SRT,970012345,*27                 3 sartNumber         9       field left as it was
int ParsePamcReply(std::string_view rawLine, DeviceConfig& d) {
    const std::string_view line = UpToNul(rawLine);
    FieldSpan fields[5];
    SplitFields(line, fields);
    const char direction = CharAt(line, fields[1].pos);
    const size_t typePos = fields[2].pos;

    static constexpr const char* kTypes[] = {"MID", "DBG", "MOD", "NET", "VER", "SRT"};
    int kind = -1;
    for (int k = 0; k < 6 && kind < 0; ++k) {
        if (Starts3(line, typePos, kTypes[k])) kind = k;
    }
    if (kind < 0) return kPamcMid;
    if (direction != 'R') return kind;

    const size_t value = fields[3].pos;
    switch (kind) {
        case kPamcMid:
            StoreNumber(d.mmsi, TextOf(line, fields[3]));
            StoreNumber(d.imo, TextOf(line, fields[4]));
            break;
        case kPamcDbg:
            if (Starts3(line, value, "030")) d.txSwitch = DigitByte(line, fields[4].pos);
            break;
        case kPamcMod:
            d.tdmaMode = DigitByte(line, value);
            break;
        case kPamcNet: {
            const NumberField f = ReadNumber(TextOf(line, fields[3]));
            const auto value = static_cast<uint32_t>(f.value);
            if (f.ok()) d.groupId = value > Writable(kFieldGroupId).max ? 0u : value;
            break;
        }
        case kPamcVer: {
            std::memset(d.version, 0, sizeof d.version);
            for (size_t i = 0; i < 4 && value + 7 + i < line.size(); ++i) d.version[i] = line[value + 7 + i];
            break;
        }
        case kPamcSrt:
            StoreNumber(d.sartNumber, TextOf(line, fields[3]));
            break;
    }
    return kind;
}

// $AISSD,BX123,SEA STAR,010,020,03,04,0,AI*39   call sign, name, A, B, C, D, DTE, source
//
// Each distance is taken when it has at most three characters. The standard's fields for C and D
// are two wide (AIS carries 0 to 63), but the SSD sentence sends what the form allows, up to 511,
// and a value the tool can write must be one it can read back.
void ParseSsd(std::string_view rawLine, DeviceConfig& d) {
    const std::string_view line = UpToNul(rawLine);
    FieldSpan fields[7];
    SplitFields(line, fields);
    StoreRecordText(d.callSign, TextOf(line, fields[1]));
    StoreRecordText(d.name, TextOf(line, fields[2]));
    uint16_t* const dims[] = {&d.dimA, &d.dimB, &d.dimC, &d.dimD};
    constexpr size_t kLongest = 3;
    for (int i = 0; i < 4; ++i) {
        const std::string_view field = TextOf(line, fields[3 + i]);
        if (field.size() <= kLongest) *dims[i] = static_cast<uint16_t>(DecimalLowBits(field));
    }
}

// $AIVSD,30,5.2,12,SHANGHAI,123000,24,12,0,*6A
//        type, draught, persons, destination, eta hhmmss, day, month, nav status, flags (ignored)
void ParseVsd(std::string_view rawLine, DeviceConfig& d) {
    const std::string_view line = UpToNul(rawLine);
    FieldSpan f[9];
    SplitFields(line, f);
    d.shipType = static_cast<uint8_t>(DecimalLowBits(TextOf(line, f[1])));
    StoreRecordText(d.draught, TextOf(line, f[2]));
    d.persons = static_cast<uint16_t>(DecimalLowBits(TextOf(line, f[3])));
    StoreRecordText(d.destination, TextOf(line, f[4]));
    StoreRecordText(d.etaTime, TextOf(line, f[5]));
    d.etaDay = static_cast<uint8_t>(DecimalLowBits(TextOf(line, f[6])));
    d.etaMonth = static_cast<uint8_t>(DecimalLowBits(TextOf(line, f[7])));
    d.navStatus = static_cast<uint8_t>(DecimalLowBits(TextOf(line, f[8])));
}
