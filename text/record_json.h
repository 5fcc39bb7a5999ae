// The record as JSON, the one format that velmor-cli prints and reads and that the dialog saves
// and opens: an object keyed by the record's field names in record order, numbers as JSON
// numbers, texts as UTF-8 strings (code page 936 on the line).
//
//   {"mmsi": 412345678, "imo": 9123456, "callSign": "BX123", "name": "海星", "dimA": 10, ...,
//    "version": "0140", "sartNumber": 970012345}
//
// Reading a file back yields edits of the thirteen writable fields (protocol/writable_fields.h)
// and every problem found, each with its field's key, so that a caller can name them all at once:
//   - a writable field's value is checked as --set checks it: numbers must be whole JSON numbers
//     within the field's bounds, texts JSON strings that code page 936 can hold within the
//     field's byte limit, without a character that would end their field on the line
//     (, * $ ! \ ^ ~ and control characters: protocol/wire_text.h);
//   - the record's other fields (version, draught, persons, destination, etaTime, etaDay,
//     etaMonth, navStatus) are accepted with any value and ignored: they describe the unit that
//     was read, a Write never sends them, and so `read --json` output feeds `write --from` as it is;
//   - "hints" (what `read --explain` adds) is ignored likewise;
//   - any other key is a problem (a misspelt "shiptype" must not pass silently).
// Plain C++ with nlohmann's JSON; no Qt, no I/O beyond reading the one file asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/device_config.h"
#include "protocol/writable_fields.h"

// Every field of the record, texts decoded (a byte that is not code page 936 becomes U+FFFD).
nlohmann::ordered_json DeviceToJson(const DeviceConfig& device);

// The JSON text, indented by two, and a line feed. Never throws: bytes that are not UTF-8 become
// U+FFFD.
std::string JsonLine(const nlohmann::ordered_json& value);
// The same on one line, for a stream of JSON lines: compact, then a line feed.
std::string JsonOneLine(const nlohmann::ordered_json& value);

// The key under which `read --json --explain` puts its hints; a file may carry it.
inline constexpr const char* kHintsKey = "hints";

// True for the record's field names: the writable ones and the read-only ones.
bool IsRecordKey(std::string_view key);

// One value, already checked, ready to store into a record.
struct FieldEdit {
    const WritableField* field = nullptr;
    uint32_t number = 0;
    std::string gbk;  // a text's bytes in code page 936

    bool operator==(const FieldEdit&) const = default;
};

enum class EditProblemKind : uint8_t {
    kUnreadable,   // the file could not be read (the key is empty)
    kNotJson,      // not JSON, or not a JSON object, or larger or more deeply nested than any record
                   // (the key is empty)
    kUnknownKey,   // a key that is no field of the record
    kWrongType,    // a string for a number, a number for a text, a fraction
    kNotANumber,   // text for a number field that is not decimal digits (--set, CSV cells)
    kOutOfBounds,  // a number below 0 or above the field's bound
    kTooLong,      // a text over the field's byte limit in code page 936
    kNotEncodable, // a text with a character that code page 936 cannot hold
    kNotSendable,  // a text with a character that would end its field on the line: , * $ ! \ ^ ~ or a
                   // control character (protocol/wire_text.h)
};

struct EditProblem {
    std::string key;  // the field's key, or the unknown key; empty for the document as a whole
    EditProblemKind kind = EditProblemKind::kNotJson;
    // One line naming the key, the value as typed (escaped: text/escaped_text.h), the fault
    // and the bounds:
    // "dimB: 600 is out of bounds (0..511)", "dimA: -0 is out of bounds (0..511): a minus sign is
    // not allowed", "name: ',' cannot be sent: it separates a sentence's fields".
    std::string message;

    bool operator==(const EditProblem&) const = default;
};

struct RecordEdits {
    std::vector<FieldEdit> edits;        // in the document's order; only when `problems` is empty
    std::vector<EditProblem> problems;   // in the document's order
    bool ok() const { return problems.empty(); }
};

// A field's bounds in words: "0..511", "0 or 1", "at most 20 bytes in code page 936".
std::string FieldBounds(const WritableField& field);

// The checks, one value at a time; `out` is set only when there is no problem.
std::optional<EditProblem> EditFromNumber(const WritableField& field, uint64_t value, FieldEdit& out);
// Decimal digits as typed (--set, a CSV cell): "-1" and "1e3" are refused with their reasons.
std::optional<EditProblem> EditFromDecimalText(const WritableField& field, std::string_view text, FieldEdit& out);
// A text field's value in UTF-8.
std::optional<EditProblem> EditFromUtf8(const WritableField& field, std::string_view utf8, FieldEdit& out);
// A value from a JSON document.
std::optional<EditProblem> EditFromJson(const WritableField& field, const nlohmann::ordered_json& value, FieldEdit& out);

// A whole document, as above. The writable fields in `skip` are passed over, values and all
// (another source sets them).
RecordEdits EditsFromJson(const nlohmann::ordered_json& document, FieldSet skip = 0);
RecordEdits EditsFromJsonText(std::string_view text, FieldSet skip = 0);
// The file at `path` (at most 1 MiB). A document nested more than 64 deep is refused as a whole
// while it is parsed: it is no record, and building it could exhaust the stack.
RecordEdits EditsFromJsonFile(const std::string& path, FieldSet skip = 0);

// Stores the edits into `device` in order; the checks have already made every store exact.
void ApplyEdit(const FieldEdit& edit, DeviceConfig& device);
void ApplyEdits(const std::vector<FieldEdit>& edits, DeviceConfig& device);
