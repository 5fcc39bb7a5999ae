#include "sim/unit_sentences.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "protocol/framing.h"
#include "protocol/parsers.h"
#include "protocol/record_text.h"
#include "protocol/sentences.h"

namespace {

// Takes off one CR at most. With "\r\r" the second stays, and WellFormed then refuses the line.
std::string_view WithoutCr(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// "$" + body + "*hh" with the right checksum, nothing after the two digits.
bool WellFormed(std::string_view line) {
    // The line ends are tested apart from the checksum, so a leftover CR after the two digits is
    // refused whatever LineChecksum makes of it.
    return line.starts_with('$') && !line.ends_with('\r') && !line.ends_with('\n') &&
           LineChecksum(line) == ChecksumState::kGood;
}

// "$ECAIQ" has a two-letter talker and the formatter in characters 3 to 5.
bool FormatterIs(std::string_view line, std::string_view formatter) {
    // Field 0 includes the "$", hence six characters. The size test must come first, since
    // substr(3) throws on an address shorter than three; it also keeps "$PAMC", with five, from
    // matching a formatter.
    const std::string_view address = FieldText(line, 0);
    return address.size() == 6 && address.substr(3) == formatter;
}

bool IsProprietary(std::string_view line, char direction) {
    return FieldText(line, 0) == "$PAMC" && FieldText(line, 1) == std::string_view(&direction, 1);
}

// The precision for a "%.*s", which printf requires as an int. It limits what is printed to the
// text RecordText finds in the fixed-size field.
template <size_t N>
int Len(const char (&text)[N]) {
    return static_cast<int>(RecordText(text).size());
}

// A reply from a printf-style body, framed with the unit's "\r\n" line end; none when the body
// would not fit the unit's 256-byte buffer.
__attribute__((format(printf, 1, 2))) std::string Reply(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, not what it stored, so a body that was
    // cut short is caught here instead of being sent with a valid checksum. The longest body let
    // through is 250 characters, as 250 + 6 = 256.
    if (n < 0 || static_cast<size_t>(n) + 6 > sizeof buf) return {};
    return Framed(std::string_view(buf, static_cast<size_t>(n)), "\r\n");
}

// $PAMC,R,MID,123456789,000000000*hh   $PAMC,R,DBG,030,0,,,,,,*hh   $PAMC,R,MOD,0,*hh
// $PAMC,R,NET,00123,*hh   $PAMC,R,VER,VMSIM010140,*hh   $PAMC,R,SRT,970012345,*hh
std::string ProprietaryReply(std::string_view type, const DeviceConfig& c) {
    // Zero padding keeps the width fixed: 1234567 goes out as "001234567".
    if (type == "MID") return Reply("$PAMC,R,MID,%09u,%09u", c.mmsi, c.imo);
    if (type == "DBG") return Reply("$PAMC,R,DBG,030,%u,,,,,,", unsigned{c.txSwitch});
    if (type == "MOD") return Reply("$PAMC,R,MOD,%u,", unsigned{c.tdmaMode});
    if (type == "NET") return Reply("$PAMC,R,NET,%05u,", c.groupId);
    if (type == "VER") {
        // A string_view promises no terminating zero, so the prefix is printed by length too.
        // "VMSIM01" followed by the version "0140" gives "VMSIM010140".
        return Reply("$PAMC,R,VER,%.*s%.*s,", static_cast<int>(kVersionPrefix.size()), kVersionPrefix.data(),
                     Len(c.version), c.version);
    }
    if (type == "SRT") return Reply("$PAMC,R,SRT,%09u,", c.sartNumber);
    return {};
}

// $AISSD,BX123,SEA STAR,010,020,03,04,0,AI*hh
std::string SsdReply(const DeviceConfig& c) {
    // The widths are minimums: a dimC of 3 prints as "03", while 120 would still print all its
    // digits.
    return Reply("$AISSD,%.*s,%.*s,%03u,%03u,%02u,%02u,0,AI", Len(c.callSign), c.callSign, Len(c.name), c.name,
                 unsigned{c.dimA}, unsigned{c.dimB}, unsigned{c.dimC}, unsigned{c.dimD});
}

// $AIVSD,30,5.2,12,SHANGHAI,123000,24,12,0,*hh
std::string VsdReply(const DeviceConfig& c) {
    return Reply("$AIVSD,%u,%.*s,%u,%.*s,%.*s,%u,%u,%u,", unsigned{c.shipType}, Len(c.draught), c.draught,
                 unsigned{c.persons}, Len(c.destination), c.destination, Len(c.etaTime), c.etaTime,
                 unsigned{c.etaDay}, unsigned{c.etaMonth}, unsigned{c.navStatus});
}

// Accepts exactly one digit, so "" and "12" both fail and leave `out` as it was.
bool SingleDigit(std::string_view field, uint8_t& out) {
    if (field.size() != 1 || field[0] < '0' || field[0] > '9') return false;
    out = static_cast<uint8_t>(field[0] - '0');
    return true;
}

bool Number(std::string_view line, int n, uint32_t max, uint32_t& out) {
    const NumberField f = ReadNumberField(line, n);
    // An empty field is refused by its own test rather than taken as zero. A value of -1 becomes
    // 4294967295 in the cast, above every `max` passed in this file.
    if (!f.ok() || FieldText(line, n).empty() || static_cast<uint32_t>(f.value) > max) return false;
    out = static_cast<uint32_t>(f.value);
    return true;
}

// $PAMC,C,MID,123456789,000000000*1D   $PAMC,C,DBG,30,1,,,,,,*2F   $PAMC,C,MOD,1,*2B
// $PAMC,C,NET,00123,*33   $PAMC,C,SRT,970012345,*36
bool ApplyProprietary(std::string_view line, DeviceConfig& c) {
    const std::string_view type = FieldText(line, 2);
    DeviceConfig next = c;
    bool ok = false;
    if (type == "MID") {
        ok = Number(line, 3, UnitMax("mmsi"), next.mmsi) && Number(line, 4, UnitMax("imo"), next.imo);
    } else if (type == "DBG") {
        const std::string_view item = FieldText(line, 3);
        ok = (item == "30" || item == "030") && SingleDigit(FieldText(line, 4), next.txSwitch);
    } else if (type == "MOD") {
        ok = SingleDigit(FieldText(line, 3), next.tdmaMode);
    } else if (type == "NET") {
        ok = Number(line, 3, UnitMax("groupId"), next.groupId);
    } else if (type == "SRT") {
        ok = Number(line, 3, UnitMax("sartNumber"), next.sartNumber);
    }
    if (ok) c = next;
    return ok;
}

}  // namespace

UnitSentence ClassifyLine(std::string_view rawLine) {
    const std::string_view line = WithoutCr(rawLine);
    if (!WellFormed(line)) return UnitSentence::kMalformed;
    if (IsProprietary(line, 'Q') || FormatterIs(line, "AIQ")) return UnitSentence::kQuery;
    // The talker is not looked at, so "$AISSD" counts as configuration just as "$ECSSD" does. A
    // "$PAMC,R,..." line matches neither direction and ends as kOther.
    if (IsProprietary(line, 'C') || FormatterIs(line, "SSD") || FormatterIs(line, "VSD")) return UnitSentence::kConfig;
    return UnitSentence::kOther;
}

std::string BuildReply(std::string_view rawQuery, const DeviceConfig& config) {
    const std::string_view query = WithoutCr(rawQuery);
    // A proprietary query is settled here even when its type is unknown: the empty reply is
    // returned without trying the AIQ forms.
    if (IsProprietary(query, 'Q')) return ProprietaryReply(FieldText(query, 2), config);
    if (!FormatterIs(query, "AIQ")) return {};
    const std::string_view asked = FieldText(query, 1);
    if (asked == "SSD") return SsdReply(config);
    if (asked == "VSD") return VsdReply(config);
    return {};
}

bool ApplyConfigSentence(std::string_view rawLine, DeviceConfig& config) {
    const std::string_view line = WithoutCr(rawLine);
    if (IsProprietary(line, 'C')) return ApplyProprietary(line, config);
    if (FormatterIs(line, "SSD")) {
        ParseSsd(line, config);
        return true;
    }
    if (FormatterIs(line, "VSD")) {
        ParseVsd(line, config);
        return true;
    }
    return false;
}
