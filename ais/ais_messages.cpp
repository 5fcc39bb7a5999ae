#include "ais/ais_messages.h"

#include <algorithm>

namespace {

using F = AisField;
using K = AisFieldKind;

constexpr AisFieldRow U(F f, std::string_view name, uint16_t offset, uint16_t width,
                         int32_t notAvailable = kAisNoSentinel) {
    return {f, name, offset, width, K::kUnsigned, 1.0, notAvailable};
}
constexpr AisFieldRow Text(F f, std::string_view name, uint16_t offset, uint16_t chars) {
    return {f, name, offset, static_cast<uint16_t>(chars * 6), K::kText, 1.0, kAisNoSentinel};
}
// Positions in 1/10000 minute; 91 and 181 degrees say "not available".
constexpr AisFieldRow Lon(uint16_t offset) { return {F::kLon, "lon", offset, 28, K::kSigned, 600000.0, 181 * 600000}; }
constexpr AisFieldRow Lat(uint16_t offset) { return {F::kLat, "lat", offset, 27, K::kSigned, 600000.0, 91 * 600000}; }
constexpr AisFieldRow Sog(uint16_t offset) { return {F::kSog, "sog", offset, 10, K::kUnsigned, 10.0, 1023}; }
constexpr AisFieldRow Cog(uint16_t offset) { return {F::kCog, "cog", offset, 12, K::kUnsigned, 10.0, 3600}; }
constexpr AisFieldRow Heading(uint16_t offset) { return U(F::kHeading, "heading", offset, 9, 511); }
constexpr AisFieldRow Second(uint16_t offset) { return U(F::kSecond, "second", offset, 6, 60); }
constexpr AisFieldRow ShipType(uint16_t offset) { return U(F::kShipType, "shiptype", offset, 8, 0); }

// Positions in 1/10 minute, in the shorter fields of types 17, 22, 23 and 27.
constexpr AisFieldRow CoarseLon(F f, std::string_view name, uint16_t offset) {
    return {f, name, offset, 18, K::kSigned, 600.0, 181 * 600};
}
constexpr AisFieldRow CoarseLat(F f, std::string_view name, uint16_t offset) {
    return {f, name, offset, 17, K::kSigned, 600.0, 91 * 600};
}
constexpr AisFieldRow Data(uint16_t offset, uint16_t most) { return {F::kData, "data", offset, most, K::kData, 1.0, kAisNoSentinel}; }

#define AIS_HEADER U(F::kRepeat, "repeat", 6, 2), U(F::kMmsi, "mmsi", 8, 30)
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


// Type 6: binary addressed message; the data's meaning is the application's (dac, fid).
constexpr AisFieldRow kBinaryAddressed[] = {
    AIS_HEADER,
    U(F::kSeqno, "seqno", 38, 2),
    U(F::kDestMmsi, "dest_mmsi", 40, 30),
    U(F::kRetransmit, "retransmit", 70, 1),
    U(F::kDac, "dac", 72, 10),
    U(F::kFid, "fid", 82, 6),
    Data(88, 920),
};

// Types 7 and 13: binary and safety-related acknowledgements, of one to four stations.
constexpr AisFieldRow kAcknowledge[] = {
    AIS_HEADER,
    U(F::kMmsi1, "mmsi1", 40, 30), U(F::kMmsiSeq1, "mmsiseq1", 70, 2),
    U(F::kMmsi2, "mmsi2", 72, 30), U(F::kMmsiSeq2, "mmsiseq2", 102, 2),
    U(F::kMmsi3, "mmsi3", 104, 30), U(F::kMmsiSeq3, "mmsiseq3", 134, 2),
    U(F::kMmsi4, "mmsi4", 136, 30), U(F::kMmsiSeq4, "mmsiseq4", 166, 2),
};

// Type 8: binary broadcast message.
constexpr AisFieldRow kBinaryBroadcast[] = {
    AIS_HEADER,
    U(F::kDac, "dac", 40, 10),
    U(F::kFid, "fid", 50, 6),
    Data(56, 952),
};

// Type 10: UTC and date inquiry.
constexpr AisFieldRow kUtcInquiry[] = {
    AIS_HEADER,
    U(F::kDestMmsi, "dest_mmsi", 40, 30),
};

// Type 12: addressed safety-related message.
constexpr AisFieldRow kSafetyAddressed[] = {
    AIS_HEADER,
    U(F::kSeqno, "seqno", 38, 2),
    U(F::kDestMmsi, "dest_mmsi", 40, 30),
    U(F::kRetransmit, "retransmit", 70, 1),
    {F::kText, "text", 72, 156 * 6, K::kTrailingText, 1.0, kAisNoSentinel},
};

// Type 15: interrogation, of one station for one or two messages, or of two stations.
constexpr AisFieldRow kInterrogation[] = {
    AIS_HEADER,
    U(F::kMmsi1, "mmsi1", 40, 30),
    U(F::kType1_1, "type1_1", 70, 6),
    U(F::kOffset1_1, "offset1_1", 76, 12),
    U(F::kType1_2, "type1_2", 90, 6),
    U(F::kOffset1_2, "offset1_2", 96, 12),
    U(F::kMmsi2, "mmsi2", 110, 30),
    U(F::kType2_1, "type2_1", 140, 6),
    U(F::kOffset2_1, "offset2_1", 146, 12),
};

// Type 16: assigned mode command, to one or two stations.
constexpr AisFieldRow kAssignedMode[] = {
    AIS_HEADER,
    U(F::kMmsi1, "mmsi1", 40, 30),
    U(F::kOffset1, "offset1", 70, 12),
    U(F::kIncrement1, "increment1", 82, 10),
    U(F::kMmsi2, "mmsi2", 92, 30),
    U(F::kOffset2, "offset2", 122, 12),
    U(F::kIncrement2, "increment2", 134, 10),
};

// Type 17: DGNSS broadcast binary message: the reference station's position and its corrections.
constexpr AisFieldRow kDgnss[] = {
    AIS_HEADER,
    CoarseLon(F::kLon, "lon", 40),
    CoarseLat(F::kLat, "lat", 58),
    Data(80, 736),
};

// Type 20: data link management, up to four blocks of reserved slots.
#define AIS_SLOT_BLOCK(n, at)                                                                  \
    U(F::kOffset##n, "offset" #n, (at), 12), U(F::kNumber##n, "number" #n, (at) + 12, 4),      \
        U(F::kTimeout##n, "timeout" #n, (at) + 16, 3), U(F::kIncrement##n, "increment" #n, (at) + 19, 11)
constexpr AisFieldRow kDataLinkManagement[] = {
    AIS_HEADER,
    AIS_SLOT_BLOCK(1, 40),
    AIS_SLOT_BLOCK(2, 70),
    AIS_SLOT_BLOCK(3, 100),
    AIS_SLOT_BLOCK(4, 130),
};

// Type 22: channel management, for an area (its corners) or for two stations (addressed).
#define AIS_CHANNEL_HEAD                                                                       \
    AIS_HEADER, U(F::kChannelA, "channel_a", 40, 12), U(F::kChannelB, "channel_b", 52, 12),    \
        U(F::kTxRx, "txrx", 64, 4), U(F::kPower, "power", 68, 1)
#define AIS_CHANNEL_TAIL                                                                       \
    U(F::kAddressed, "addressed", 139, 1), U(F::kBandA, "band_a", 140, 1), U(F::kBandB, "band_b", 141, 1), \
        U(F::kZoneSize, "zonesize", 142, 3)
constexpr AisFieldRow kChannelArea[] = {
    AIS_CHANNEL_HEAD,
    CoarseLon(F::kNeLon, "ne_lon", 69),
    CoarseLat(F::kNeLat, "ne_lat", 87),
    CoarseLon(F::kSwLon, "sw_lon", 104),
    CoarseLat(F::kSwLat, "sw_lat", 122),
    AIS_CHANNEL_TAIL,
};
constexpr AisFieldRow kChannelAddressed[] = {
    AIS_CHANNEL_HEAD,
    U(F::kDest1, "dest1", 69, 30),
    U(F::kDest2, "dest2", 104, 30),
    AIS_CHANNEL_TAIL,
};

// Type 23: group assignment command, for the stations of an area, a kind and a ship type.
constexpr AisFieldRow kGroupAssignment[] = {
    AIS_HEADER,
    CoarseLon(F::kNeLon, "ne_lon", 40),
    CoarseLat(F::kNeLat, "ne_lat", 58),
    CoarseLon(F::kSwLon, "sw_lon", 75),
    CoarseLat(F::kSwLat, "sw_lat", 93),
    U(F::kStationType, "stationtype", 110, 4),
    U(F::kShipType, "shiptype", 114, 8),  // 0: every type
    U(F::kTxRx, "txrx", 144, 2),
    U(F::kInterval, "interval", 146, 4),
    U(F::kQuiet, "quiet", 150, 4),
};

// Types 25 and 26: single- and multiple-slot binary messages, broadcast or addressed, with or
// without an application identifier; type 26 ends with its communication state.
#define AIS_BINARY_FLAGS AIS_HEADER, U(F::kAddressed, "addressed", 38, 1), U(F::kStructured, "structured", 39, 1)
#define AIS_APPLICATION(at) U(F::kDac, "dac", (at), 10), U(F::kFid, "fid", (at) + 10, 6)
constexpr AisFieldRow kRadioAtEnd = {F::kRadio, "radio", 0, 20, K::kUnsignedAtEnd, 1.0, kAisNoSentinel};
constexpr AisFieldRow kSlotBroadcast[] = {AIS_BINARY_FLAGS, Data(40, 128)};
constexpr AisFieldRow kSlotBroadcastApp[] = {AIS_BINARY_FLAGS, AIS_APPLICATION(40), Data(56, 112)};
constexpr AisFieldRow kSlotAddressed[] = {AIS_BINARY_FLAGS, U(F::kDestMmsi, "dest_mmsi", 40, 30), Data(70, 98)};
constexpr AisFieldRow kSlotAddressedApp[] = {AIS_BINARY_FLAGS, U(F::kDestMmsi, "dest_mmsi", 40, 30), AIS_APPLICATION(70),
                                             Data(86, 82)};
constexpr AisFieldRow kSlotsBroadcast[] = {AIS_BINARY_FLAGS, Data(40, 1004), kRadioAtEnd};
constexpr AisFieldRow kSlotsBroadcastApp[] = {AIS_BINARY_FLAGS, AIS_APPLICATION(40), Data(56, 988), kRadioAtEnd};
constexpr AisFieldRow kSlotsAddressed[] = {AIS_BINARY_FLAGS, U(F::kDestMmsi, "dest_mmsi", 40, 30), Data(70, 974),
                                           kRadioAtEnd};
constexpr AisFieldRow kSlotsAddressedApp[] = {AIS_BINARY_FLAGS, U(F::kDestMmsi, "dest_mmsi", 40, 30), AIS_APPLICATION(70),
                                              Data(86, 958), kRadioAtEnd};

constexpr AisLayout kLayouts[] = {
    {1, -1, false, 143, 168, kClassAPosition},
    {2, -1, false, 143, 168, kClassAPosition},
    {3, -1, false, 143, 168, kClassAPosition},
    {4, -1, false, 168, 168, kBaseStation},
    {5, -1, false, 420, 424, kStaticVoyage},
    {6, -1, false, 88, 88, kBinaryAddressed},
    {7, -1, false, 72, 168, kAcknowledge},
    {8, -1, false, 56, 56, kBinaryBroadcast},
    {9, -1, false, 168, 168, kSarAircraft},
    {10, -1, false, 70, 72, kUtcInquiry},
    // Type 11, the answer to type 10, is laid out as a base station's report.
    {11, -1, false, 168, 168, kBaseStation},
    // An empty text is still sent as one '@', as for type 14.
    {12, -1, false, 72, 78, kSafetyAddressed},
    {13, -1, false, 72, 168, kAcknowledge},
    // An empty text is still sent as one '@': other decoders refuse a type 14 of 40 bits.
    {14, -1, false, 40, 46, kSafetyBroadcast},
    {15, -1, false, 88, 160, kInterrogation},
    {16, -1, false, 96, 144, kAssignedMode},
    {17, -1, false, 80, 80, kDgnss},
    {18, -1, false, 139, 168, kClassBPosition},
    {19, -1, false, 301, 312, kClassBExtended},
    {20, -1, false, 70, 160, kDataLinkManagement},
    {21, -1, false, 272, 272, kAidToNavigation},
    {22, 0, false, 145, 168, kChannelArea},
    {22, 1, false, 145, 168, kChannelAddressed},
    {23, -1, false, 154, 160, kGroupAssignment},
    {24, 0, false, 160, 160, kStaticPartA},
    {24, 1, false, 162, 168, kStaticPartB},
    {24, 1, true, 162, 168, kStaticPartBAuxiliary},
    {25, 0, false, 40, 40, kSlotBroadcast},
    {25, 1, false, 56, 56, kSlotBroadcastApp},
    {25, 2, false, 70, 70, kSlotAddressed},
    {25, 3, false, 86, 86, kSlotAddressedApp},
    {26, 0, false, 60, 40, kSlotsBroadcast, 20},
    {26, 1, false, 76, 56, kSlotsBroadcastApp, 20},
    {26, 2, false, 90, 70, kSlotsAddressed, 20},
    {26, 3, false, 106, 86, kSlotsAddressedApp, 20},
    {27, -1, false, 96, 96, kLongRange},
};

// The longest each text may be, from the tables.
constexpr size_t TextCapacity(AisField f) {
    size_t chars = 0;
    for (const AisLayout& layout : kLayouts) {
        for (const AisFieldRow& row : layout.fields) {
            if (row.field == f) chars = std::max<size_t>(chars, row.width / 6u);
        }
    }
    return chars;
}
constexpr bool ShortTextsFit() {
    for (size_t i = 0; i < kAisShortTextFieldCount; ++i) {
        if (TextCapacity(static_cast<AisField>(i)) >= AisText{}.chars.size()) return false;
    }
    return true;
}
static_assert(ShortTextsFit());
static_assert(TextCapacity(AisField::kText) == kAisLongTextChars);
constexpr bool DataFits() {
    for (const AisLayout& layout : kLayouts) {
        for (const AisFieldRow& row : layout.fields) {
            if (row.kind == AisFieldKind::kData && row.width > kAisMaxDataBits) return false;
        }
    }
    return true;
}
static_assert(DataFits());

}  // namespace

const AisLayout* FindAisLayout(uint8_t type, int part, bool auxiliary) {
    for (const AisLayout& layout : kLayouts) {
        if (layout.type != type) continue;
        // Only type 24's part B has an auxiliary craft's own table.
        if (layout.part >= 0 && (layout.part != part || (type == 24 && layout.auxiliary != auxiliary))) continue;
        return &layout;
    }
    return nullptr;
}

AisVariantBits AisVariantOf(uint8_t type) {
    switch (type) {
        case 24: case 25: case 26: return {38, 2};
        case 22: return {139, 1};
        default: return {};
    }
}

const AisLayout* FindAisLayout(const AisMessage& m) {
    int part = -1;
    const auto flag = [&](AisField f) { return m.Value(f) != 0 ? 1 : 0; };
    switch (m.type) {
        case 24: part = static_cast<int>(m.Value(AisField::kPartNumber)); break;
        case 22: part = flag(AisField::kAddressed); break;
        case 25: case 26: part = flag(AisField::kAddressed) * 2 + flag(AisField::kStructured); break;
        default: break;
    }
    return FindAisLayout(m.type, part, m.type == 24 && AisIsAuxiliaryMmsi(m.Mmsi()));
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

void AisMessage::SetData(std::string_view bytes, size_t bitCount) {
    bitCount = std::min({bitCount, bytes.size() * 8, kAisMaxDataBits});
    data.assign(bytes.substr(0, (bitCount + 7) / 8));
    // Bits past the count are no part of the data.
    if (bitCount % 8 != 0) data.back() = static_cast<char>(static_cast<uint8_t>(data.back()) & (0xFF00u >> (bitCount % 8)));
    dataBits = static_cast<uint16_t>(bitCount);
    present |= Bit(AisField::kData);
}

std::string AisMessage::DataText() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = std::to_string(dataBits) + ':';
    for (const char c : data) {
        const auto byte = static_cast<uint8_t>(c);
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

void AisMessage::SetText(AisField f, std::string_view text) {
    const auto i = static_cast<size_t>(f);
    if (i >= kAisTextFieldCount || f == AisField::kData) return;
    if (f == AisField::kText) {
        longText.assign(text.substr(0, kAisLongTextChars));
        present |= Bit(f);
        return;
    }
    AisText& t = texts[i];
    t.size = static_cast<uint8_t>(std::min(text.size(), t.chars.size() - 1));
    std::copy_n(text.begin(), t.size, t.chars.begin());
    t.chars[t.size] = '\0';
    present |= Bit(f);
}
