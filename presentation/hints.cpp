#include "presentation/hints.h"

#include <algorithm>
#include <cstdio>

#include "text/escaped_text.h"
#include "presentation/mid_table.h"
#include "protocol/record_text.h"
#include "presentation/ship_types.h"
#include "protocol/writable_fields.h"

namespace {

constexpr uint32_t kLargestNineDigits = 999'999'999;

class HintList {
public:
    void Info(std::string_view field, std::string english, std::string chinese) {
        m_hints.push_back({field, HintSeverity::kInfo, std::move(english), std::move(chinese)});
    }
    void Warn(std::string_view field, std::string english, std::string chinese) {
        m_hints.push_back({field, HintSeverity::kWarning, std::move(english), std::move(chinese)});
    }
    std::vector<FieldHint> Take() { return std::move(m_hints); }

private:
    std::vector<FieldHint> m_hints;
};

std::string Num(uint32_t value) { return std::to_string(value); }

// An MMSI, IMO or SART number as the nine digits it is written with, leading zeros included.
std::string NineDigits(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%09u", static_cast<unsigned>(value));
    return text;
}

int DigitCount(uint32_t value) { return static_cast<int>(Num(value).size()); }

// ---- MMSI -------------------------------------------------------------------------------------
//
// The kinds of station, by leading digits of the nine (M stands for the MID, x for any digit):
//   MMMxxxxxx ship   0MMMxxxxx group   00MMMxxxx coast   111MMMxxx SAR aircraft
//   98MMMxxxx craft associated with a parent ship   99MMMxxxx aid to navigation
//   970xxyyyy AIS-SART   972xxyyyy man overboard   974xxyyyy EPIRB-AIS

struct StationKind {
    std::string_view prefix;  // digits before the MID (or the whole prefix when there is no MID)
    bool hasMid;
    bool shipUnit;  // a ship's own AIS unit may plausibly carry it
    const char* english;
    const char* chinese;
};

// Longer prefixes first, so that "111" wins over a ship MID of 111 (which no country holds anyway).
constexpr StationKind kKinds[] = {
    {"00", true, false, "coast station (00MID)", "海岸电台（00MID）"},
    {"0", true, false, "group of ship stations (0MID)", "船舶电台群组（0MID）"},
    {"111", true, false, "SAR aircraft (111MID)", "搜救航空器（111MID）"},
    {"970", false, false, "AIS-SART (970)", "AIS 搜救应答器（970）"},
    {"972", false, false, "man overboard device (972)", "落水人员示位设备（972）"},
    {"974", false, false, "EPIRB-AIS (974)", "AIS 应急无线电示位标（974）"},
    {"98", true, true, "craft associated with a parent ship (98MID)", "母船附属船艇（98MID）"},
    {"99", true, true, "aid to navigation (99MID)", "助航设备（99MID）"},
    {"", true, true, "ship station", "船舶电台"},
};

void MmsiHints(uint32_t mmsi, HintList& out) {
    constexpr std::string_view kField = Writable(kFieldMmsi).key;
    if (mmsi == 0) {
        out.Warn(kField, "no MMSI set (0)", "未设置 MMSI（0）");
        return;
    }
    if (mmsi > kLargestNineDigits) {
        out.Warn(kField, Num(mmsi) + " has " + std::to_string(DigitCount(mmsi)) + " digits; an MMSI has nine",
                 "MMSI 应为 9 位数字，" + Num(mmsi) + " 有 " + std::to_string(DigitCount(mmsi)) + " 位");
        return;
    }
    const std::string digits = NineDigits(mmsi);
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const StationKind& k) { return digits.starts_with(k.prefix); });
    const std::string_view midText = std::string_view(digits).substr(kind->prefix.size(), 3);
    const int mid = (midText[0] - '0') * 100 + (midText[1] - '0') * 10 + (midText[2] - '0');
    const MidCountry* country = kind->hasMid ? FindMid(mid) : nullptr;

    if (kind->hasMid && !country) {
        // A number typed too short reads as a coast or group MMSI with a MID starting with 0 or 1:
        // telling the technician its length says more than naming the kind it would be.
        if (mmsi < 100'000'000 && mid < 200) {
            out.Warn(kField, Num(mmsi) + " has " + std::to_string(DigitCount(mmsi)) + " digits; an MMSI has nine",
                     "MMSI 应为 9 位数字，" + Num(mmsi) + " 有 " + std::to_string(DigitCount(mmsi)) + " 位");
        } else if (kind->prefix.empty() && (digits[0] < '2' || digits[0] > '7')) {
            out.Warn(kField, digits + " is no kind of station's MMSI",
                     digits + " 不符合任何电台类型的 MMSI 格式");
        } else {
            out.Warn(kField,
                     digits + ": " + kind->english + " with MID " + std::string(midText) + ", which no country holds",
                     digits + "：" + kind->chinese + "，MID " + std::string(midText) + " 未分配给任何国家或地区");
        }
        return;
    }
    std::string english = std::string(kind->english) + (country ? ", " + std::string(country->english) : "");
    std::string chinese = std::string(kind->chinese) + (country ? "，" + std::string(country->chinese) : "");
    if (kind->shipUnit) {
        out.Info(kField, std::move(english), std::move(chinese));
    } else {
        out.Warn(kField, digits + ": " + english + ", not an MMSI for a ship's AIS unit",
                 digits + "：" + chinese + "，不是船载 AIS 设备的 MMSI");
    }
}

// ---- SART number: 970xxyyyy, xx the maker's code and yyyy its serial number -------------------

void SartHints(uint32_t sart, HintList& out) {
    constexpr std::string_view kField = Writable(kFieldSartNumber).key;
    if (sart == 0) return;
    const std::string digits = NineDigits(sart);
    if (sart > kLargestNineDigits || !digits.starts_with("970")) {
        out.Warn(kField, Num(sart) + ": an AIS-SART number is nine digits starting with 970",
                 Num(sart) + "：AIS 搜救应答器号码应为以 970 开头的 9 位数字");
        return;
    }
    out.Info(kField, "AIS-SART, maker " + digits.substr(3, 2) + ", serial " + digits.substr(5),
             "AIS 搜救应答器，厂商代码 " + digits.substr(3, 2) + "，序号 " + digits.substr(5));
}

// ---- IMO number: seven digits, the last a check digit -----------------------------------------
//
//   9074729: 9×7 + 0×6 + 7×5 + 4×4 + 7×3 + 2×2 = 139, and 9 is the last digit of 139

void ImoHints(uint32_t imo, HintList& out) {
    constexpr std::string_view kField = Writable(kFieldImo).key;
    if (imo == 0) return;
    if (imo < 1'000'000 || imo > 9'999'999) {
        out.Warn(kField, Num(imo) + " has " + std::to_string(DigitCount(imo)) + " digits; an IMO number has seven",
                 "IMO 编号应为 7 位数字，" + Num(imo) + " 有 " + std::to_string(DigitCount(imo)) + " 位");
        return;
    }
    const std::string digits = Num(imo);
    int sum = 0;
    for (int i = 0; i < 6; ++i) sum += (digits[i] - '0') * (7 - i);
    const int expected = sum % 10;
    const int actual = digits[6] - '0';
    if (expected != actual) {
        out.Warn(kField,
                 "IMO " + digits + ": the check digit should be " + std::to_string(expected) + ", not " +
                     std::to_string(actual),
                 "IMO " + digits + " 校验位错误：应为 " + std::to_string(expected) + "，而不是 " + std::to_string(actual));
    }
}

// ---- Ship type ---------------------------------------------------------------------------------

void ShipTypeHints(uint8_t shipType, HintList& out) {
    constexpr std::string_view kField = Writable(kFieldShipType).key;
    ShipTypeName name = DescribeShipType(shipType);
    if (name.status == ShipTypeStatus::kReserved) {
        out.Warn(kField, Num(shipType) + ": " + name.english + ", no ship type is defined for it",
                 Num(shipType) + "：" + name.chinese + "，不是已定义的船舶类型");
    } else {
        out.Info(kField, std::move(name.english), std::move(name.chinese));
    }
}

// ---- Dimensions: AIS sends A and B in 9 bits, C and D in 6 ------------------------------------

// The largest each can say; the largest means "this many metres or more".
constexpr uint16_t kLargestAOrB = 511;
constexpr uint16_t kLargestCOrD = 63;

void TooLargeToSend(std::string_view field, uint16_t value, uint16_t largest, HintList& out) {
    if (value <= largest) return;
    out.Warn(field,
             Num(value) + " m cannot be sent: AIS sends at most " + Num(largest) + ", meaning " + Num(largest) +
                 " m or more",
             Num(value) + " 米无法发送：AIS 最大只能发送 " + Num(largest) + "，表示 " + Num(largest) + " 米或以上");
}

void DimensionHints(const DeviceConfig& d, HintList& out) {
    const unsigned length = unsigned{d.dimA} + d.dimB;
    const unsigned beam = unsigned{d.dimC} + d.dimD;
    TooLargeToSend(Writable(kFieldDimA).key, d.dimA, kLargestAOrB, out);
    // A pair's problem is told once, at the pair's first field.
    if (length == 0 && beam > 0) {
        out.Warn(Writable(kFieldDimA).key, "the length A+B is 0 while the beam C+D is set", "长度 A+B 为 0，而宽度 C+D 已设置");
    }
    TooLargeToSend(Writable(kFieldDimB).key, d.dimB, kLargestAOrB, out);
    TooLargeToSend(Writable(kFieldDimC).key, d.dimC, kLargestCOrD, out);
    if (beam == 0 && length > 0) {
        out.Warn(Writable(kFieldDimC).key, "the beam C+D is 0 while the length A+B is set", "宽度 C+D 为 0，而长度 A+B 已设置");
    } else if (length > 0 && beam > length) {
        out.Warn(Writable(kFieldDimC).key,
                 "the beam C+D (" + std::to_string(beam) + " m) is greater than the length A+B (" +
                     std::to_string(length) + " m)",
                 "宽度 C+D（" + std::to_string(beam) + " 米）大于长度 A+B（" + std::to_string(length) + " 米）");
    }
    TooLargeToSend(Writable(kFieldDimD).key, d.dimD, kLargestCOrD, out);
}

// ---- Name and call sign: what six-bit text cannot carry ---------------------------------------
//
// AIS sends names and call signs in six-bit text, 64 characters, upper case only:
//   @ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_ !"#$%&'()*+,-./0123456789:;<=>?
// Lower-case letters go as their capitals; everything else cannot go over the air as it is.

bool IsSixBitCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u <= 0x5F;  // ' '..'?' and '@'..'_' are exactly the 64
}

// One character of code page 936: a double-byte character when a lead byte (0x81..0xFE) has a
// trail byte (0x40..0xFE but 0x7F) after it, otherwise one byte.
size_t CharacterLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x81 || lead == 0xFF || at + 1 >= text.size()) return 1;
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

// A character as the hint shows it: printable ASCII as itself, a double-byte character through
// the decoder, anything else (and a backslash) as hex escapes, so no raw byte from the unit
// reaches the text and nothing in it passes for an escape.
std::string Shown(std::string_view character, Cp936Decoder decode) {
    std::string out;
    if (character.size() == 1) {
        AppendAsciiShown(out, static_cast<unsigned char>(character[0]));
        return out;
    }
    if (character.size() == 2 && decode) return EscapeControls(decode(character));
    return EscapeEveryByte(character);
}

std::string Listed(const std::vector<std::string>& items, std::string_view open, std::string_view close,
                   std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out.append(open).append(item).append(close);
    }
    return out;
}

void AddOnce(std::vector<std::string>& list, std::string item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

void SixBitHints(std::string_view field, std::string_view text, Cp936Decoder decode, HintList& out) {
    std::vector<std::string> lower;
    std::vector<std::string> unsendable;
    for (size_t at = 0; at < text.size();) {
        const size_t length = CharacterLength(text, at);
        const std::string_view character = text.substr(at, length);
        at += length;
        if (length == 1 && character[0] >= 'a' && character[0] <= 'z') {
            AddOnce(lower, std::string(character));
        } else if (length == 2 || !IsSixBitCharacter(character[0])) {
            AddOnce(unsendable, Shown(character, decode));
        }
    }
    if (!lower.empty()) {
        out.Warn(field, "lower case is sent as upper case: " + Listed(lower, "\"", "\"", ", "),
                 "小写字母将以大写发送：" + Listed(lower, "“", "”", "、"));
    }
    if (!unsendable.empty()) {
        out.Warn(field, "cannot be sent over the air: " + Listed(unsendable, "\"", "\"", ", "),
                 "无法通过 AIS 发送：" + Listed(unsendable, "“", "”", "、"));
    }
}

}  // namespace

std::vector<FieldHint> HintsFor(const DeviceConfig& device, Cp936Decoder decode) {
    HintList hints;
    MmsiHints(device.mmsi, hints);
    ImoHints(device.imo, hints);
    SixBitHints(Writable(kFieldCallSign).key, RecordText(device.callSign), decode, hints);
    SixBitHints(Writable(kFieldName).key, RecordText(device.name), decode, hints);
    DimensionHints(device, hints);
    ShipTypeHints(device.shipType, hints);
    SartHints(device.sartNumber, hints);
    return hints.Take();
}

bool AnyImplausible(const std::vector<FieldHint>& hints) {
    return std::any_of(hints.begin(), hints.end(), [](const FieldHint& h) { return h.severity == HintSeverity::kWarning; });
}
