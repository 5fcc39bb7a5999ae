#include "presentation/line_description.h"

#include <cstdio>

#include "text/cp936.h"
#include "protocol/device_config.h"
#include "text/escaped_text.h"
#include "protocol/framing.h"
#include "protocol/parsers.h"
#include "protocol/record_text.h"

namespace {

// The mask keeps the value to two digits, so with the NUL it fits the three bytes: 12 gives "0C".
std::string Hex2(unsigned value) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFFu);
    return buf;
}


// $PAMC,R,MID,...*0C   !AIVDM,...*5C   \s:B,c:1*hh\!AIVDM,...*5C (a tag block before the sentence)
void CheckChecksum(std::string_view line, LineDescription& out) {
    // A tag block carries a checksum of its own, so the check starts after the second backslash.
    // When that backslash is absent the line stays whole and, not starting with "$" or "!", counts
    // as kMissing.
    if (line.starts_with('\\')) {
        const size_t end = line.find('\\', 1);
        if (end != std::string_view::npos) line = line.substr(end + 1);
    }
    out.checksum = LineChecksum(line);
    if (out.checksum == ChecksumState::kGood) return;
    if (out.checksum == ChecksumState::kMissing) {
        out.checksumNote = "no checksum";
        return;
    }
    // Only kBad gets here, and LineChecksum returns that only after finding a "*", so both substr
    // calls stay in range.
    const size_t star = line.rfind('*');
    const std::string_view given = line.substr(star + 1);
    out.checksumNote = "bad checksum *" + EscapeForDisplay(given.substr(0, 8)) + (given.size() > 8 ? "..." : "") +
                       ", expected *" + Hex2(NmeaChecksum(line.substr(0, star)));
}

// ReadNumber accepts an empty field as 0, hence the extra test: an empty field shows as '' and not
// as a number. "009123456" gives 9123456, while "12A" or ten digits are quoted as received.
std::string Number(std::string_view line, int n) {
    const NumberField f = ReadNumberField(line, n);
    return f.ok() && !FieldText(line, n).empty() ? std::to_string(f.value) : "'" + EscapeForDisplay(FieldText(line, n)) + "'";
}

// The sense is inverted: 0 means on. Other values appear as numbers, so a reply holding "A" reads
// "transmit switch 17" (65 - 48).
std::string Transmitter(unsigned txSwitch) {
    if (txSwitch == 0) return "transmitter on";
    if (txSwitch == 1) return "transmitter off";
    return "transmit switch " + std::to_string(txSwitch);
}

std::string Access(unsigned tdmaMode) {
    if (tdmaMode == 0) return "SO-TDMA";
    if (tdmaMode == 1) return "CS-TDMA";
    return "TDMA mode " + std::to_string(tdmaMode);
}

// Anything but a single digit comes back in quotes, so it can never equal the "0" or "1" that
// PamcConfig tests for: "01" becomes "'01'".
std::string Digit(std::string_view field) {
    if (field.size() == 1 && field[0] >= '0' && field[0] <= '9') return std::string(1, field[0]);
    return "'" + EscapeForDisplay(field) + "'";
}

// $PAMC,R,MID,412345678,009123456*0C: read with the tool's own parser, so the words say what a
// Read stores.
std::string PamcReply(std::string_view line, std::string_view type) {
    // Starting from a fresh record, a number the parser refuses shows as its default 0, as does a
    // group ID above 99999.
    DeviceConfig d;
    ParsePamcReply(line, d);
    const std::string head = std::string(type) + " reply: ";
    if (type == "MID") return head + "MMSI " + std::to_string(d.mmsi) + ", IMO " + std::to_string(d.imo);
    if (type == "DBG") return head + Transmitter(d.txSwitch);
    if (type == "MOD") return head + Access(d.tdmaMode);
    if (type == "NET") return head + "group ID " + std::to_string(d.groupId);
    if (type == "VER") return head + "version " + EscapeForDisplay(RecordText(d.version));
    // Pamc passes only its six known types, so what is left here is SRT.
    return head + "SART number " + std::to_string(d.sartNumber);
}

// $PAMC,C,MID,123456789,000000000*1D   $PAMC,C,DBG,30,1,,,,,,*2F   $PAMC,C,MOD,1,*2B
// $PAMC,C,NET,00123,*33   $PAMC,C,SRT,970012345,*36
std::string PamcConfig(std::string_view line, std::string_view type) {
    const std::string head = std::string(type) + " config: ";
    if (type == "MID") return head + "MMSI " + Number(line, 3) + ", IMO " + Number(line, 4);
    // The switch is field 4, after the "30" in field 3: "$PAMC,C,DBG,30,1" gives v = "1" and so
    // "transmitter off".
    if (type == "DBG") {
        const std::string v = Digit(FieldText(line, 4));
        return head + (v == "0" || v == "1" ? Transmitter(static_cast<unsigned>(v[0] - '0')) : "transmit switch " + v);
    }
    if (type == "MOD") {
        const std::string v = Digit(FieldText(line, 3));
        return head + (v == "0" || v == "1" ? Access(static_cast<unsigned>(v[0] - '0')) : "TDMA mode " + v);
    }
    if (type == "NET") return head + "group ID " + Number(line, 3);
    if (type == "SRT") return head + "SART number " + Number(line, 3);
    return head + "version " + EscapeForDisplay(FieldText(line, 3));
}

std::string Pamc(std::string_view line) {
    const std::string_view direction = FieldText(line, 1);
    // Three characters decide, as in ParsePamcReply, so "MIDX" counts as MID. The two type lists
    // must stay in step.
    const std::string_view type = FieldText(line, 2).substr(0, 3);
    static constexpr std::string_view kTypes[] = {"MID", "DBG", "MOD", "NET", "VER", "SRT"};
    bool known = false;
    for (std::string_view t : kTypes) known = known || t == type;
    if (!known) return "$PAMC sentence of unknown type '" + EscapeForDisplay(FieldText(line, 2)) + "'";
    // The direction must match as a whole field. ParsePamcReply looks only at its first character,
    // so a line sent on as "R" is always one it will read.
    if (direction == "Q") return std::string(type) + " query";
    if (direction == "R") return PamcReply(line, type);
    if (direction == "C") return PamcConfig(line, type);
    return "$PAMC " + std::string(type) + " sentence";
}

// $AISSD,BX123,SEA STAR,010,020,03,04,0,AI*39
std::string Ssd(std::string_view line, const char* what) {
    // The sample above gives "A 10 B 20 C 3 D 4". A distance longer than three characters is not
    // taken by ParseSsd and shows as 0.
    DeviceConfig d;
    ParseSsd(line, d);
    return std::string("SSD ") + what + ": " + EscapeForDisplay(RecordText(d.callSign)) + ", " +
           EscapeForDisplay(RecordText(d.name)) + ", A " + std::to_string(d.dimA) + " B " + std::to_string(d.dimB) +
           " C " + std::to_string(d.dimC) + " D " + std::to_string(d.dimD);
}

// $AIVSD,30,5.2,12,SHANGHAI,123000,24,12,0,*6A
std::string Vsd(std::string_view line, const char* what) {
    // Draught and time stay text, so "5.2" and "123000" show as received; the day comes before the
    // month, giving "ETA 123000 24/12" for the sample.
    DeviceConfig d;
    ParseVsd(line, d);
    return std::string("VSD ") + what + ": ship type " + std::to_string(d.shipType) + ", draught " +
           EscapeForDisplay(RecordText(d.draught)) + ", persons " + std::to_string(d.persons) + ", destination " +
           EscapeForDisplay(RecordText(d.destination)) + ", ETA " + EscapeForDisplay(RecordText(d.etaTime)) + " " +
           std::to_string(d.etaDay) + "/" + std::to_string(d.etaMonth) + ", status " + std::to_string(d.navStatus);
}

std::string Meaning(TrafficDirection direction, std::string_view line) {
    const std::string_view address = FieldText(line, 0);
    if (address == "$PAMC") return Pamc(line);
    // "$PAMC" has five characters and must be handled before this test. Six means "$", two
    // characters and a three-letter formatter, so "$AISSD" leaves "SSD" after substr(3).
    if (address.size() != 6 || address.front() != '$') return {};  // the unit's own traffic, noise
    const std::string_view formatter = address.substr(3);
    // SSD and VSD look the same both ways; only the direction tells a configuration sent from a
    // reply received.
    const char* what = direction == TrafficDirection::kSent ? "config" : "reply";
    if (formatter == "AIQ") {
        const std::string_view asked = FieldText(line, 1);
        if (asked == "SSD" || asked == "VSD") return std::string(asked) + " query";
        return "query for '" + EscapeForDisplay(asked) + "'";
    }
    if (formatter == "SSD") return Ssd(line, what);
    if (formatter == "VSD") return Vsd(line, what);
    return {};
}

}  // namespace

std::string EscapeForDisplay(std::string_view bytes) {
    // Most lines decode whole, and the UTF-8 that comes of them is escaped as any outside text is.
    if (std::optional<std::string> all = Cp936ToUtf8(bytes)) return EscapeControls(*all);
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            AppendAsciiShown(out, byte);
            ++i;
            continue;
        }
        // A double-byte character: lead 0x81..0xFE, then a trail byte; iconv decides which pairs
        // are characters. Whatever does not decode is shown one byte at a time.
        const size_t run = i + 1 < bytes.size() ? 2 : 1;
        // A pair is consumed only when it decodes. Otherwise one byte is shown and the next gets
        // its own turn: 0x81 followed by a space becomes \x81 and a space, so a stray lead byte
        // does not swallow its neighbour.
        if (run == 2) {
            if (std::optional<std::string> utf8 = Cp936ToUtf8(bytes.substr(i, 2))) {
                out += EscapeControls(*utf8);
                i += 2;
                continue;
            }
        }
        // An empty result counts as not decoded, so no byte disappears from the display.
        if (std::optional<std::string> utf8 = Cp936ToUtf8(bytes.substr(i, 1)); utf8 && !utf8->empty()) {
            out += EscapeControls(*utf8);
        } else {
            AppendEscapedByte(out, byte);
        }
        ++i;
    }
    return out;
}

// Text and checksum cover the whole line, while the meaning stops at the first NUL as the parsers
// do; bytes after a NUL are therefore visible but never interpreted. The line end goes first, or
// it would show as \x0D\x0A.
LineDescription DescribeLine(TrafficDirection direction, std::string_view raw) {
    LineDescription out;
    const std::string_view line = WithoutLineEnd(raw);
    out.text = EscapeForDisplay(line);
    CheckChecksum(line, out);
    out.meaning = Meaning(direction, UpToNul(line));
    return out;
}

char ChecksumMark(ChecksumState state) {
    switch (state) {
        case ChecksumState::kGood: return ' ';
        case ChecksumState::kBad: return '!';
        case ChecksumState::kMissing: break;
    }
    return '?';
}

char DirectionMark(TrafficDirection direction) { return direction == TrafficDirection::kSent ? '>' : '<'; }

std::string FormatTraceLine(std::chrono::milliseconds sinceConnect, TrafficDirection direction,
                            const LineDescription& d, std::string_view port) {
    // The width of 8 is a minimum, not a cut. The longest 64-bit count takes 20 characters, which
    // with " ms " and the NUL makes 25 of the 32 bytes.
    char time[32];
    std::snprintf(time, sizeof time, "%8lld ms ", static_cast<long long>(sinceConnect.count()));
    std::string out = time;
    if (!port.empty()) out += EscapeForDisplay(port) + " ";
    out += DirectionMark(direction);
    out += ' ';
    out += ChecksumMark(d.checksum);
    out += ' ';
    // Text, meaning and note are appended as they are, so a LineDescription passed in must already
    // be escaped; only the port name is escaped here.
    out += d.text;
    if (!d.meaning.empty()) out += "  " + d.meaning;
    if (!d.checksumNote.empty()) out += " [" + d.checksumNote + "]";
    return out;
}

std::string FormatTraceLine(std::chrono::milliseconds sinceConnect, TrafficDirection direction, std::string_view line) {
    return FormatTraceLine(sinceConnect, direction, DescribeLine(direction, line));
}

std::string FormatTraceNote(std::chrono::milliseconds sinceConnect, std::string_view note) {
    char time[32];
    std::snprintf(time, sizeof time, "%8lld ms     ", static_cast<long long>(sinceConnect.count()));
    return time + std::string(note);
}
