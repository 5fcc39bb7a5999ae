/*
 * Holds the field tables that drive both decoding and encoding, with the lookups over them.
 * Constexpr builders and macros make the rows, each table lists one message's rows in bit order,
 * and kLayouts ties a table to its type, part and lengths. FindAisLayout picks the layout that the
 * decoder and encoder then walk. Compile-time checks hold the text rows to the storage in
 * AisMessage, whose accessors read and fill that storage.
 */
#include "ais/ais_messages.h"

#include <algorithm>

namespace {

using F = AisField;
using K = AisFieldKind;

// The scale is 1, so value and raw number agree. Without a sentinel nothing is marked missing: a 0
// in to_bow reads as an ordinary 0.
constexpr AisFieldRow U(F f, std::string_view name, uint16_t offset, uint16_t width,
                         int32_t notAvailable = kAisNoSentinel) {
    return {f, name, offset, width, K::kUnsigned, 1.0, notAvailable};
}
// Takes a length in characters but stores bits: 20 characters become a width of 120. There is no
// sentinel; the decoder marks a text missing when only padding was sent.
constexpr AisFieldRow Text(F f, std::string_view name, uint16_t offset, uint16_t chars) {
    return {f, name, offset, static_cast<uint16_t>(chars * 6), K::kText, 1.0, kAisNoSentinel};
}
// Positions in 1/10000 minute; 91 and 181 degrees say "not available".
constexpr AisFieldRow Lon(uint16_t offset) { return {F::kLon, "lon", offset, 28, K::kSigned, 600000.0, 181 * 600000}; }
// The sentinel must fit the signed width: 91 * 600000 = 54600000 is below 2^26 = 67108864, the
// limit for 27 bits.
constexpr AisFieldRow Lat(uint16_t offset) { return {F::kLat, "lat", offset, 27, K::kSigned, 600000.0, 91 * 600000}; }
// Tenths of a knot: raw 123 is 12.3, and raw 1023 reads as 102.3 and is marked missing. Types 9
// and 27 use whole knots, so they spell out their own rows.
constexpr AisFieldRow Sog(uint16_t offset) { return {F::kSog, "sog", offset, 10, K::kUnsigned, 10.0, 1023}; }
constexpr AisFieldRow Cog(uint16_t offset) { return {F::kCog, "cog", offset, 12, K::kUnsigned, 10.0, 3600}; }
constexpr AisFieldRow Heading(uint16_t offset) { return U(F::kHeading, "heading", offset, 9, 511); }
// Only 60 is marked missing. The 6 bits also hold 61 to 63, which come through as ordinary
// numbers.
constexpr AisFieldRow Second(uint16_t offset) { return U(F::kSecond, "second", offset, 6, 60); }
constexpr AisFieldRow ShipType(uint16_t offset) { return U(F::kShipType, "shiptype", offset, 8, 0); }

// Bits 6 to 37, the start of every table. The type in bits 0 to 5 is left out because the decoder
// and encoder handle it before they walk the rows.
#define AIS_HEADER U(F::kRepeat, "repeat", 6, 2), U(F::kMmsi, "mmsi", 8, 30)
// Takes 30 bits in all: with 240 the rows start at 240, 249, 258 and 264 and end at 270, where
// type 5's next row begins. Rows must not overlap, since the encoder fills gaps but cannot step
// back.
#define AIS_DIMENSIONS(at)                                                                     \
    U(F::kToBow, "to_bow", (at), 9), U(F::kToStern, "to_stern", (at) + 9, 9),                  \
        U(F::kToPort, "to_port", (at) + 18, 6), U(F::kToStarboard, "to_starboard", (at) + 24, 6)

// Types 1, 2, 3: Class A position report.
constexpr AisFieldRow kClassAPosition[] = {
    AIS_HEADER,
    U(F::kNavStatus, "status", 38, 4, 15),
    {F::kRot, "turn", 42, 8, K::kSigned, 1.0, -128},
    Sog(50),
    U(F::kAccuracy, "accuracy", 60, 1),
    Lon(61),
    Lat(89),
    Cog(116),
    Heading(128),
    Second(137),
    U(F::kManeuver, "maneuver", 143, 2),
    U(F::kRaim, "raim", 148, 1),
    U(F::kRadio, "radio", 149, 19),
};

// Type 4: base station report, with the station's UTC date and time.
constexpr AisFieldRow kBaseStation[] = {
    AIS_HEADER,
    U(F::kYear, "year", 38, 14, 0),
    U(F::kUtcMonth, "utc_month", 52, 4, 0),
    U(F::kUtcDay, "utc_day", 56, 5, 0),
    U(F::kUtcHour, "utc_hour", 61, 5, 24),
    U(F::kUtcMinute, "utc_minute", 66, 6, 60),
    Second(72),
    U(F::kAccuracy, "accuracy", 78, 1),
    Lon(79),
    Lat(107),
    U(F::kEpfd, "epfd", 134, 4),
    U(F::kRaim, "raim", 148, 1),
    U(F::kRadio, "radio", 149, 19),
};

// Type 9: standard SAR aircraft position report; its speed is in whole knots.
constexpr AisFieldRow kSarAircraft[] = {
    AIS_HEADER,
    U(F::kAltitude, "alt", 38, 12, 4095),
    {F::kSog, "sog", 50, 10, K::kUnsigned, 1.0, 1023},
    U(F::kAccuracy, "accuracy", 60, 1),
    Lon(61),
    Lat(89),
    Cog(116),
    Second(128),
    U(F::kDte, "dte", 142, 1),
    U(F::kAssigned, "assigned", 146, 1),
    U(F::kRaim, "raim", 147, 1),
    U(F::kRadio, "radio", 148, 20),
};

// Type 14: safety-related broadcast, a text of as many characters as the message has.
constexpr AisFieldRow kSafetyBroadcast[] = {
    AIS_HEADER,
    {F::kText, "text", 40, static_cast<uint16_t>(kAisLongTextChars * 6), K::kTrailingText, 1.0, kAisNoSentinel},
};

// Type 27: long-range broadcast; position in 1/10 minute, speed in knots, course in degrees.
constexpr AisFieldRow kLongRange[] = {
    AIS_HEADER,
    U(F::kAccuracy, "accuracy", 38, 1),
    U(F::kRaim, "raim", 39, 1),
    U(F::kNavStatus, "status", 40, 4, 15),
    {F::kLon, "lon", 44, 18, K::kSigned, 600.0, 181 * 600},
    {F::kLat, "lat", 62, 17, K::kSigned, 600.0, 91 * 600},
    {F::kSog, "sog", 79, 6, K::kUnsigned, 1.0, 63},
    {F::kCog, "cog", 85, 9, K::kUnsigned, 1.0, 511},
    U(F::kLatency, "latency", 94, 1),
};

// Type 5: static and voyage related data.
constexpr AisFieldRow kStaticVoyage[] = {
    AIS_HEADER,
    U(F::kAisVersion, "ais_version", 38, 2),
    U(F::kImo, "imo", 40, 30, 0),
    Text(F::kCallSign, "callsign", 70, 7),
    Text(F::kName, "shipname", 112, 20),
    ShipType(232),
    AIS_DIMENSIONS(240),
    U(F::kEpfd, "epfd", 270, 4),
    U(F::kEtaMonth, "month", 274, 4, 0),
    U(F::kEtaDay, "day", 278, 5, 0),
    U(F::kEtaHour, "hour", 283, 5, 24),
    U(F::kEtaMinute, "minute", 288, 6, 60),
    {F::kDraught, "draught", 294, 8, K::kUnsigned, 10.0, 0},
    Text(F::kDestination, "destination", 302, 20),
    U(F::kDte, "dte", 422, 1),
};

// Type 18: standard Class B position report.
constexpr AisFieldRow kClassBPosition[] = {
    AIS_HEADER,
    Sog(46),
    U(F::kAccuracy, "accuracy", 56, 1),
    Lon(57),
    Lat(85),
    Cog(112),
    Heading(124),
    Second(133),
    U(F::kRegional, "regional", 139, 2),
    U(F::kCsUnit, "cs", 141, 1),
    U(F::kDisplay, "display", 142, 1),
    U(F::kDsc, "dsc", 143, 1),
    U(F::kBand, "band", 144, 1),
    U(F::kMsg22, "msg22", 145, 1),
    U(F::kAssigned, "assigned", 146, 1),
    U(F::kRaim, "raim", 147, 1),
    U(F::kRadio, "radio", 148, 20),
};

// Type 19: extended Class B position report.
constexpr AisFieldRow kClassBExtended[] = {
    AIS_HEADER,
    Sog(46),
    U(F::kAccuracy, "accuracy", 56, 1),
    Lon(57),
    Lat(85),
    Cog(112),
    Heading(124),
    Second(133),
    U(F::kRegional, "regional", 139, 4),
    Text(F::kName, "shipname", 143, 20),
    ShipType(263),
    AIS_DIMENSIONS(271),
    U(F::kEpfd, "epfd", 301, 4),
    U(F::kRaim, "raim", 305, 1),
    U(F::kDte, "dte", 306, 1),
    U(F::kAssigned, "assigned", 307, 1),
};

// Type 21: aid-to-navigation report; the name may go on in up to 14 more characters.
constexpr AisFieldRow kAidToNavigation[] = {
    AIS_HEADER,
    U(F::kAidType, "aid_type", 38, 5),
    Text(F::kName, "name", 43, 20),
    U(F::kAccuracy, "accuracy", 163, 1),
    Lon(164),
    Lat(192),
    AIS_DIMENSIONS(219),
    U(F::kEpfd, "epfd", 249, 4),
    Second(253),
    U(F::kOffPosition, "off_position", 259, 1),
    U(F::kRegional, "regional", 260, 8),
    U(F::kRaim, "raim", 268, 1),
    U(F::kVirtualAid, "virtual_aid", 269, 1),
    U(F::kAssigned, "assigned", 270, 1),
    {F::kNameExtension, "name_ext", 272, 84, K::kTrailingText, 1.0, kAisNoSentinel},
};

// Type 24: static data report, part A (name) and part B (type, vendor, call sign, size).
constexpr AisFieldRow kStaticPartA[] = {
    AIS_HEADER,
    U(F::kPartNumber, "partno", 38, 2),
    Text(F::kName, "shipname", 40, 20),
};

// Shared by both part B tables up to bit 132 (the call sign is 90 + 7 * 6). Each table adds 30
// bits from there, so both end at 162, their minBits, and the encoder pads them to 168.
#define AIS_PART_B_HEAD                                                                        \
    AIS_HEADER, U(F::kPartNumber, "partno", 38, 2), ShipType(40), Text(F::kVendorId, "vendorid", 48, 3), \
        U(F::kModel, "model", 66, 4), U(F::kSerial, "serial", 70, 20), Text(F::kCallSign, "callsign", 90, 7)

constexpr AisFieldRow kStaticPartB[] = {AIS_PART_B_HEAD, AIS_DIMENSIONS(132)};
// An auxiliary craft names its mothership where the others give their size.
constexpr AisFieldRow kStaticPartBAuxiliary[] = {AIS_PART_B_HEAD, U(F::kMothershipMmsi, "mothership_mmsi", 132, 30)};

// The two lengths are minBits, then bits. minBits can lie before the table's end: type 18 needs
// 139, where its second field ends, so a 139-bit message still gives its position while the flags
// after it are absent. Order matters to AisFieldName, which takes the first match.
constexpr AisLayout kLayouts[] = {
    {1, -1, false, 143, 168, kClassAPosition},
    {2, -1, false, 143, 168, kClassAPosition},
    {3, -1, false, 143, 168, kClassAPosition},
    {4, -1, false, 168, 168, kBaseStation},
    {5, -1, false, 420, 424, kStaticVoyage},
    {9, -1, false, 168, 168, kSarAircraft},
    // An empty text is still sent as one '@': other decoders refuse a type 14 of 40 bits.
    {14, -1, false, 40, 46, kSafetyBroadcast},
    {18, -1, false, 139, 168, kClassBPosition},
    {19, -1, false, 301, 312, kClassBExtended},
    {21, -1, false, 272, 272, kAidToNavigation},
    {24, 0, false, 160, 160, kStaticPartA},
    {24, 1, false, 162, 168, kStaticPartB},
    {24, 1, true, 162, 168, kStaticPartBAuxiliary},
    {27, -1, false, 96, 96, kLongRange},
};

// The longest each text may be, from the tables.
constexpr size_t TextCapacity(AisField f) {
    size_t chars = 0;
    for (const AisLayout& layout : kLayouts) {
        for (const AisFieldRow& row : layout.fields) {
            // A field can appear in several tables, so the widest row counts; 120 bits give 20
            // characters.
            if (row.field == f) chars = std::max<size_t>(chars, row.width / 6u);
        }
    }
    return chars;
}
constexpr bool ShortTextsFit() {
    for (size_t i = 0; i < kAisShortTextFieldCount; ++i) {
        // Equal is already too long, because SetText adds a '\0': 20 characters fit in 24, but 24
        // would not.
        if (TextCapacity(static_cast<AisField>(i)) >= AisText{}.chars.size()) return false;
    }
    return true;
}
static_assert(ShortTextsFit());
static_assert(TextCapacity(AisField::kText) == kAisLongTextChars);

}  // namespace

const AisLayout* FindAisLayout(uint8_t type, int part, bool auxiliary) {
    for (const AisLayout& layout : kLayouts) {
        if (layout.type != type) continue;
        // A layout with part -1 matches whatever part and flag are passed, so callers need not
        // clear them for types without parts.
        if (layout.part >= 0 && (layout.part != part || layout.auxiliary != auxiliary)) continue;
        return &layout;
    }
    return nullptr;
}

std::span<const AisLayout> AisLayouts() { return kLayouts; }

std::string_view AisFieldName(AisField field) {
    for (const AisLayout& layout : kLayouts) {
        for (const AisFieldRow& row : layout.fields) {
            // The first table wins: kName is "name" in type 21 but "shipname" in type 5, which
            // comes earlier, so the result is "shipname".
            if (row.field == field) return row.name;
        }
    }
    return {};
}

// The view points into this message, so it must not outlive the message or a change to that text.
std::string_view AisMessage::Text(AisField f) const {
    const auto i = static_cast<size_t>(f);
    if (!Has(f)) return {};
    if (f == AisField::kText) return longText;
    return i < kAisShortTextFieldCount ? texts[i].View() : std::string_view{};
}

void AisMessage::Set(AisField f, double value) {
    const auto i = static_cast<size_t>(f);
    // Keeps kCount, or a number cast to AisField, from writing past the end of values.
    if (i >= kAisFieldCount) return;
    values[i] = value;
    present |= Bit(f);
}

void AisMessage::SetText(AisField f, std::string_view text) {
    const auto i = static_cast<size_t>(f);
    if (i >= kAisTextFieldCount) return;
    if (f == AisField::kText) {
        longText.assign(text.substr(0, kAisLongTextChars));
        present |= Bit(f);
        return;
    }
    AisText& t = texts[i];
    // Keeps at most 23 characters, leaving room for the '\0'. The encoder cuts further to the
    // row's width, so a call sign goes out with 7.
    t.size = static_cast<uint8_t>(std::min(text.size(), t.chars.size() - 1));
    std::copy_n(text.begin(), t.size, t.chars.begin());
    t.chars[t.size] = '\0';
    present |= Bit(f);
}
