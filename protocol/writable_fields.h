// The thirteen fields that a Write takes from the user, sends and compares after the read-back:
// the one table that says what each is called, how large it may be, and how it moves in and out
// of the record. The snapshot, the comparison, the CLI's checks and help, the dialog's bounds
// and the fuzz oracle all walk this table.
//
//   key         label                          kind    bound        digits  compare result   reply
//   mmsi        MMSI Number (MMSI 编号)        number  999999999    9       number differs   MID
//   ...         (rows in comparison order: the numbers, then name, then callSign)
//
// A fourteenth field is one more row here; only the data exchange's steps and the sentence
// builders name fields one by one, because their order is the unit's. Everything else walks the
// rows: the dialog's stores into the record and its reply updates, the parsers' bounds, the
// Write's checks and its read-back (tasks/), the CLI's edits and views.
#pragma once

#include <array>
#include <type_traits>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/device_config.h"
#include "protocol/record_text.h"
#include "protocol/reply_kind.h"

enum class FieldKind : uint8_t {
    kNumber,  // decimal, 0..max
    kSwitch,  // a two-way choice shown as a radio pair: 0 or 1
    kText,    // at most `max` bytes of code page 936, none that ends the field (wire_text.h)
};

// Names a row of kWritableFields; the rows stand in this order.
enum WritableFieldId : int {
    kFieldMmsi, kFieldImo, kFieldDimA, kFieldDimB, kFieldDimC, kFieldDimD, kFieldShipType,
    kFieldTxSwitch, kFieldTdmaMode, kFieldGroupId, kFieldSartNumber, kFieldName, kFieldCallSign,
    kWritableFieldCount,
};

struct WritableField {
    std::string_view key;    // the record's member name, and the JSON key
    std::string_view label;  // the form's label, English then Chinese (UTF-8)
    FieldKind kind;
    uint32_t max;            // numbers: the largest value; texts: the most bytes
    uint8_t digits;          // numbers: the form shows a reply's value zero-filled to at least this many
    WriteCompare differs;    // what CompareWithWritten returns when this field is the first to differ
    ReplyKind reply;         // the reply to the query burst that carries it

    // Numbers and switches (a wider value keeps its low bits, as the record's stores always do).
    uint32_t (*number)(const DeviceConfig&);
    void (*setNumber)(DeviceConfig&, uint32_t);
    // Texts, as code page 936 bytes; setText refuses a text longer than the array holds.
    std::string_view (*text)(const DeviceConfig&);
    bool (*setText)(DeviceConfig&, std::string_view);
    // The field alone, copied (texts as whole arrays) and compared (texts up to the terminator).
    void (*copy)(DeviceConfig& to, const DeviceConfig& from);
    bool (*equal)(const DeviceConfig&, const DeviceConfig&);

    bool isText() const { return kind == FieldKind::kText; }
};

namespace writable_fields_detail {

template <auto Member>
constexpr WritableField Number(std::string_view key, std::string_view label, uint32_t max, ReplyKind reply,
                               uint8_t digits = 0, FieldKind kind = FieldKind::kNumber) {
    using T = std::remove_reference_t<decltype(DeviceConfig{}.*Member)>;
    return {key, label, kind, max, digits, kWriteNumberDiffers, reply,
            [](const DeviceConfig& d) { return static_cast<uint32_t>(d.*Member); },
            [](DeviceConfig& d, uint32_t v) { d.*Member = static_cast<T>(v); },
            nullptr, nullptr,
            [](DeviceConfig& to, const DeviceConfig& from) { to.*Member = from.*Member; },
            [](const DeviceConfig& a, const DeviceConfig& b) { return a.*Member == b.*Member; }};
}

template <auto Member>
constexpr WritableField Text(std::string_view key, std::string_view label, WriteCompare differs) {
    constexpr size_t kSize = sizeof(DeviceConfig{}.*Member);
    return {key, label, FieldKind::kText, static_cast<uint32_t>(kSize - 1), 0, differs, ReplyKind::kSsd,
            nullptr, nullptr,
            [](const DeviceConfig& d) { return RecordText(d.*Member); },
            [](DeviceConfig& d, std::string_view t) { return StoreRecordText(d.*Member, t); },
            [](DeviceConfig& to, const DeviceConfig& from) {
                for (size_t i = 0; i < kSize; ++i) (to.*Member)[i] = (from.*Member)[i];
            },
            [](const DeviceConfig& a, const DeviceConfig& b) { return RecordText(a.*Member) == RecordText(b.*Member); }};
}

}  // namespace writable_fields_detail

// In comparison order: the numbers, then the name, then the call sign.
inline constexpr std::array<WritableField, kWritableFieldCount> kWritableFields = {{
    writable_fields_detail::Number<&DeviceConfig::mmsi>("mmsi", "MMSI Number (MMSI 编号)", 999'999'999, ReplyKind::kMid, 9),
    writable_fields_detail::Number<&DeviceConfig::imo>("imo", "IMO (IMO编号)", 999'999'999, ReplyKind::kMid, 9),
    writable_fields_detail::Number<&DeviceConfig::dimA>("dimA", "Distance A (距离A)", 511, ReplyKind::kSsd),
    writable_fields_detail::Number<&DeviceConfig::dimB>("dimB", "Distance B (距离B)", 511, ReplyKind::kSsd),
    writable_fields_detail::Number<&DeviceConfig::dimC>("dimC", "Distance C (距离C)", 511, ReplyKind::kSsd),
    writable_fields_detail::Number<&DeviceConfig::dimD>("dimD", "Distance D (距离D)", 511, ReplyKind::kSsd),
    writable_fields_detail::Number<&DeviceConfig::shipType>("shipType", "Ship Type (船类型)", 255, ReplyKind::kVsd),
    writable_fields_detail::Number<&DeviceConfig::txSwitch>("txSwitch", "TX Switch(上报开关)", 1, ReplyKind::kDbg, 0, FieldKind::kSwitch),
    writable_fields_detail::Number<&DeviceConfig::tdmaMode>("tdmaMode", "Mode(发射模式)", 1, ReplyKind::kMod, 0, FieldKind::kSwitch),
    writable_fields_detail::Number<&DeviceConfig::groupId>("groupId", "Tracking Group ID(网位仪组编号)", 99'999, ReplyKind::kNet, 3),
    writable_fields_detail::Number<&DeviceConfig::sartNumber>("sartNumber", "SART Number (SART 编号)", 999'999'999, ReplyKind::kSrt, 9),
    writable_fields_detail::Text<&DeviceConfig::name>("name", "Name (船名)", kWriteNameDiffers),
    writable_fields_detail::Text<&DeviceConfig::callSign>("callSign", "Call Sign (呼号)", kWriteCallSignDiffers),
}};

constexpr const WritableField& Writable(WritableFieldId id) { return kWritableFields[static_cast<size_t>(id)]; }
// The id of `field`, a row of kWritableFields.
constexpr WritableFieldId IdOf(const WritableField& field) {
    return static_cast<WritableFieldId>(&field - kWritableFields.data());
}

// The row with this key, or null.
constexpr const WritableField* FindWritableField(std::string_view key) {
    for (const WritableField& f : kWritableFields) {
        if (f.key == key) return &f;
    }
    return nullptr;
}

// A set of writable fields: bit i stands for row i of kWritableFields.
using FieldSet = uint32_t;
static_assert(kWritableFieldCount <= 32);

// The set of row `row` alone, by its index or its id.
constexpr FieldSet FieldBit(size_t row) { return FieldSet{1} << row; }
// The set of `field` alone; `field` is a row of kWritableFields.
constexpr FieldSet FieldBit(const WritableField& field) { return FieldBit(static_cast<size_t>(IdOf(field))); }
// The set of the rows named.
template <class... Ids>
constexpr FieldSet FieldBits(Ids... ids) {
    return (FieldSet{0} | ... | FieldBit(static_cast<size_t>(ids)));
}

// The keys of the fields in `fields`, in table order, with `separator` between them.
std::string FieldKeys(FieldSet fields, std::string_view separator = ", ");
// Every writable field.
inline constexpr FieldSet kAllWritableFields = FieldBit(kWritableFieldCount) - 1;

// The numbers and switches whose value in `device` lies beyond their bound (as a unit may report).
FieldSet FieldsOutOfBounds(const DeviceConfig& device);

// Copies the writable fields alone; the rest of `to` stays as it was.
void CopyWritableFields(DeviceConfig& to, const DeviceConfig& from);
// The writable fields whose values differ between what was written and what was read back.
FieldSet DifferingFields(const DeviceConfig& written, const DeviceConfig& readBack);
