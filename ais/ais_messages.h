// AIS messages as tables of fields. Each supported message type (1, 2, 3, 4, 5, 9, 14, 18, 19,
// 21, 24 A and B, 27) is one table of rows: name, bit offset, width, kind, scale, "not available" value. One
// decoder and one encoder walk the tables, so a new type is a new table.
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
    // The one long text (type 14's, up to 161 characters), kept apart from the short ones.
    kText,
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
    kCount
};
inline constexpr size_t kAisFieldCount = static_cast<size_t>(AisField::kCount);
inline constexpr size_t kAisTextFieldCount = static_cast<size_t>(AisField::kRepeat);
// The short texts, each in an AisText of its own.
inline constexpr size_t kAisShortTextFieldCount = static_cast<size_t>(AisField::kText);
// The longest text: type 14's, 1008 bits less its 40-bit head.
inline constexpr size_t kAisLongTextChars = 161;
static_assert(kAisFieldCount <= 64, "AisMessage keeps its field marks in 64 bits");

enum class AisFieldKind : uint8_t {
    kUnsigned,
    kSigned,
    kText,          // width / 6 characters; trailing '@' and spaces dropped
    kTrailingText,  // as kText, but as many whole characters as the payload still has, up to width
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
    int8_t part;          // type 24: 0 (A) or 1 (B); -1 for the others
    bool auxiliary;       // type 24 B from an auxiliary craft (MMSI 98xxxxxxx): mothership MMSI
    uint16_t minBits;     // shorter than this is truncated; fields past the end are absent
    uint16_t bits;        // the length the encoder writes (before any trailing text)
    std::span<const AisFieldRow> fields;
};

// The table for a type (with its part and auxiliary flag for type 24), or nullptr.
const AisLayout* FindAisLayout(uint8_t type, int part = -1, bool auxiliary = false);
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
    uint64_t present = 0;  // bit per AisField: the message carried it
    uint64_t missing = 0;  // bit per AisField: carried, with its "not available" value
    std::array<double, kAisFieldCount> values{};
    std::array<AisText, kAisShortTextFieldCount> texts{};
    // kText's characters, apart from the short texts so that a message without one stays small
    // and cheap to copy (empty, nothing allocated).
    std::string longText;

    static constexpr uint64_t Bit(AisField f) { return uint64_t{1} << static_cast<unsigned>(f); }
    bool Has(AisField f) const { return (present & Bit(f)) != 0; }
    // Carried and not "not available".
    bool Available(AisField f) const { return Has(f) && (missing & Bit(f)) == 0; }
    // The value in its unit; 0 when absent.
    double Value(AisField f) const { return Has(f) ? values[static_cast<size_t>(f)] : 0.0; }
    uint32_t Mmsi() const { return static_cast<uint32_t>(Value(AisField::kMmsi)); }
    // Empty for a field that is absent or not a text.
    std::string_view Text(AisField f) const;

    // For building a message to encode: a number in its unit, or a text (cut to the field's
    // longest: 20 characters, or kAisLongTextChars for kText).
    void Set(AisField f, double value);
    void SetText(AisField f, std::string_view text);
};
