// AIS messages as tables of fields. Each message type of ITU-R M.1371-5 (1 to 27; type 24 in parts
// A and B, types 22, 25 and 26 in the variants their flags choose) is one table of rows: name,
// bit offset, width, kind, scale, "not available" value. One decoder and one encoder walk the
// tables, so a new type is a new table.
//
//   lat: offset 89, 27 bits, signed, 1/600000 degree, not available 91 degrees (54600000)
//
// A decoded message keeps each numeric field as a number in its unit (degrees, knots, metres),
// the "not available" value included as such (lat 91, lon 181, sog 102.3, cog 360, heading 511).
// A type with coarser fields has its own raw "not available" (type 9's sog 1023 knots, type 27's
// sog 63 and cog 511): `missing` says which, whatever the number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class AisField : uint8_t {
    // Texts come first: they have their own storage in AisMessage.
    kCallSign,
    kName,
    kDestination,
    kVendorId,
    kNameExtension,
    // The one long text (type 14's, up to 161 characters; type 12's), kept apart from the short ones.
    kText,
    // Binary data (types 6, 8, 17, 25, 26): bits, kept apart too (AisMessage::data).
    kData,
    // Numbers.
    kRepeat,
    kMmsi,
    kNavStatus,
    kRot,
    kSog,
    kAccuracy,
    kLon,
    kLat,
    kCog,
    kHeading,
    kSecond,
    kManeuver,
    kRaim,
    kRadio,
    kAisVersion,
    kImo,
    kShipType,
    kToBow,
    kToStern,
    kToPort,
    kToStarboard,
    kEpfd,
    kEtaMonth,
    kEtaDay,
    kEtaHour,
    kEtaMinute,
    kDraught,
    kDte,
    kRegional,
    kCsUnit,
    kDisplay,
    kDsc,
    kBand,
    kMsg22,
    kAssigned,
    kPartNumber,
    kModel,
    kSerial,
    kMothershipMmsi,
    kAidType,
    kOffPosition,
    kVirtualAid,
    kYear,        // type 4's UTC date and time (its second is kSecond)
    kUtcMonth,
    kUtcDay,
    kUtcHour,
    kUtcMinute,
    kAltitude,    // type 9, metres
    kLatency,     // type 27: 1 when the position is more than 5 s old
    // Addressed and binary messages (6, 7, 8, 10, 12, 13, 15, 16, 25, 26).
    kSeqno,
    kDestMmsi,
    kRetransmit,
    kDac,
    kFid,
    kMmsi1, kMmsiSeq1, kMmsi2, kMmsiSeq2, kMmsi3, kMmsiSeq3, kMmsi4, kMmsiSeq4,
    // Interrogation (15): the message types asked for and their slot offsets.
    kType1_1, kOffset1_1, kType1_2, kOffset1_2, kType2_1, kOffset2_1,
    // Assignment (16) and data link management (20): slot offsets, numbers, time-outs, increments.
    kOffset1, kNumber1, kTimeout1, kIncrement1,
    kOffset2, kNumber2, kTimeout2, kIncrement2,
    kOffset3, kNumber3, kTimeout3, kIncrement3,
    kOffset4, kNumber4, kTimeout4, kIncrement4,
    // Channel management (22) and group assignment (23).
    kChannelA, kChannelB, kTxRx, kPower,
    kNeLon, kNeLat, kSwLon, kSwLat,  // the area's corners, degrees
    kDest1, kDest2,
    kAddressed, kBandA, kBandB, kZoneSize,
    kStationType, kInterval, kQuiet,
    kStructured,  // types 25 and 26: an application identifier (dac, fid) leads the data
    kCount
};
inline constexpr size_t kAisFieldCount = static_cast<size_t>(AisField::kCount);
inline constexpr size_t kAisTextFieldCount = static_cast<size_t>(AisField::kRepeat);
// The short texts, each in an AisText of its own.
inline constexpr size_t kAisShortTextFieldCount = static_cast<size_t>(AisField::kText);
// The longest text: type 14's, 1008 bits less its 40-bit head.
inline constexpr size_t kAisLongTextChars = 161;
// The longest binary data: type 26's, 1064 bits less its head and its communication state.
inline constexpr size_t kAisMaxDataBits = 1024;

// A mark per field, for what a message carries.
struct AisFieldMask {
    std::array<uint64_t, 2> words{};
    constexpr AisFieldMask& operator|=(const AisFieldMask& o) {
        words[0] |= o.words[0];
        words[1] |= o.words[1];
        return *this;
    }
    constexpr AisFieldMask operator&(const AisFieldMask& o) const { return {{words[0] & o.words[0], words[1] & o.words[1]}}; }
    constexpr AisFieldMask operator~() const { return {{~words[0], ~words[1]}}; }
    constexpr bool operator==(const AisFieldMask&) const = default;
    constexpr bool Empty() const { return words[0] == 0 && words[1] == 0; }
};
static_assert(kAisFieldCount <= 128, "AisMessage keeps its field marks in 128 bits");

enum class AisFieldKind : uint8_t {
    kUnsigned,
    kSigned,
    kText,          // width / 6 characters; trailing '@' and spaces dropped
    kTrailingText,  // as kText, but as many whole characters as the payload still has, up to width
    kData,          // binary: the bits from the offset to the message's end (less its layout's
                    // tail), up to width
    kUnsignedAtEnd, // unsigned, in the last `width` bits of the message (type 26's state)
};

inline constexpr int32_t kAisNoSentinel = INT32_MIN;

struct AisFieldRow {
    AisField field;
    std::string_view name;
    uint16_t offset;
    uint16_t width;
    AisFieldKind kind;
    double scale;          // the value is the raw number divided by this
    int32_t notAvailable;  // the raw number that means "not available", or kAisNoSentinel
};

struct AisLayout {
    uint8_t type;
    // The variant of a type whose flags choose its layout, -1 for the others: type 24's part
    // (0 A, 1 B); type 22's addressed flag; types 25 and 26, addressed * 2 + structured.
    int8_t part;
    bool auxiliary;       // type 24 B from an auxiliary craft (MMSI 98xxxxxxx): mothership MMSI
    uint16_t minBits;     // shorter than this is truncated; fields past the end are absent
    uint16_t bits;        // the length the encoder writes (before any trailing text or data, and the tail)
    std::span<const AisFieldRow> fields;
    uint16_t tailBits = 0;  // bits after the data, at the message's end (type 26: 20)
};

// The table for a type (with its variant and auxiliary flag), or nullptr.
const AisLayout* FindAisLayout(uint8_t type, int part = -1, bool auxiliary = false);
// Where a type's variant is in its bits (type 24: 38, 2 bits; 22: 139, 1; 25 and 26: 38, 2);
// width 0 for a type of one layout.
struct AisVariantBits {
    uint16_t offset = 0, width = 0;
};
AisVariantBits AisVariantOf(uint8_t type);
struct AisMessage;
// The table for a message built or decoded, from its type, variant fields and MMSI, or nullptr.
const AisLayout* FindAisLayout(const AisMessage& message);
// Every table, for tests and documentation.
std::span<const AisLayout> AisLayouts();
// The name of a field as the tables give it ("lat", "sog", ...).
std::string_view AisFieldName(AisField field);

// An auxiliary craft's MMSI: 98MIDxxxx.
inline bool AisIsAuxiliaryMmsi(uint32_t mmsi) { return mmsi / 10000000u == 98u; }

// "Not available" values in each field's unit.
inline constexpr double kAisLatNotAvailable = 91.0;
inline constexpr double kAisLonNotAvailable = 181.0;
inline constexpr double kAisSogNotAvailable = 102.3;
inline constexpr double kAisCogNotAvailable = 360.0;
inline constexpr double kAisHeadingNotAvailable = 511.0;

enum class AisOrigin : uint8_t {
    kHeard,  // !--VDM: another station
    kOwn,    // !--VDO: the unit's own transmission
};

struct AisText {
    std::array<char, 24> chars{};  // the longest text field is 20 characters
    uint8_t size = 0;
    std::string_view View() const { return {chars.data(), size}; }
};

struct AisMessage {
    uint8_t type = 0;
    AisOrigin origin = AisOrigin::kHeard;
    char channel = 0;      // 'A', 'B', '1', '2', or 0 when the sentence gave none
    uint16_t bits = 0;     // payload bits the message had
    AisFieldMask present;  // bit per AisField: the message carried it
    AisFieldMask missing;  // bit per AisField: carried, with its "not available" value
    std::array<double, kAisFieldCount> values{};
    std::array<AisText, kAisShortTextFieldCount> texts{};
    // kText's characters, apart from the short texts so that a message without one stays small
    // and cheap to copy (empty, nothing allocated).
    std::string longText;
    // kData's bits, most significant first, packed into bytes (the last byte's low bits zero).
    std::string data;
    uint16_t dataBits = 0;

    static constexpr AisFieldMask Bit(AisField f) {
        const auto i = static_cast<unsigned>(f);
        AisFieldMask m;
        m.words[i / 64] = uint64_t{1} << (i % 64);
        return m;
    }
    bool Has(AisField f) const { return !(present & Bit(f)).Empty(); }
    // Carried and not "not available".
    bool Available(AisField f) const { return Has(f) && (missing & Bit(f)).Empty(); }
    // The value in its unit; 0 when absent.
    double Value(AisField f) const { return Has(f) ? values[static_cast<size_t>(f)] : 0.0; }
    uint32_t Mmsi() const { return static_cast<uint32_t>(Value(AisField::kMmsi)); }
    // Empty for a field that is absent or not a text.
    std::string_view Text(AisField f) const;

    // For building a message to encode: a number in its unit, or a text (cut to the field's
    // longest: 20 characters, or kAisLongTextChars for kText).
    void Set(AisField f, double value);
    void SetText(AisField f, std::string_view text);
    // Binary data: `bits` bits from `bytes`, most significant first (cut to kAisMaxDataBits and
    // to what `bytes` holds).
    void SetData(std::string_view bytes, size_t bits);
    // The data as gpsd writes it: "bits:hex" ("12:a5f0"), the hex in whole bytes.
    std::string DataText() const;
};
