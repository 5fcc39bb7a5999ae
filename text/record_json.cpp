#include "text/record_json.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text/cp936.h"
#include "text/escaped_text.h"
#include "protocol/record_text.h"
#include "protocol/wire_text.h"

namespace {

using Json = nlohmann::ordered_json;

// Far more than any record needs; a bigger file is a mistake, not a configuration.
constexpr size_t kMaxFileSize = 1 << 20;

// A record is one object of plain values; `read --json --explain` nests two deeper. Copying or
// comparing a document recurses once for each level, so a file nested thousands deep would end
// the program: anything deeper than this is refused while it is parsed, before it is built.
constexpr int kMaxNesting = 64;

struct FieldView {
    const char* name;
    bool isText;
    uint32_t number;
    std::string_view gbk;
};

// Every field of the record, in record order.
std::array<FieldView, 21> Fields(const DeviceConfig& d) {
    return {{
        {"mmsi", false, d.mmsi, {}},
        {"imo", false, d.imo, {}},
        {"callSign", true, 0, RecordText(d.callSign)},
        {"name", true, 0, RecordText(d.name)},
        {"dimA", false, d.dimA, {}},
        {"dimB", false, d.dimB, {}},
        {"dimC", false, d.dimC, {}},
        {"dimD", false, d.dimD, {}},
        {"shipType", false, d.shipType, {}},
        {"draught", true, 0, RecordText(d.draught)},
        {"persons", false, d.persons, {}},
        {"destination", true, 0, RecordText(d.destination)},
        {"etaTime", true, 0, RecordText(d.etaTime)},
        {"etaDay", false, d.etaDay, {}},
        {"etaMonth", false, d.etaMonth, {}},
        {"navStatus", false, d.navStatus, {}},
        {"txSwitch", false, d.txSwitch, {}},
        {"tdmaMode", false, d.tdmaMode, {}},
        {"groupId", false, d.groupId, {}},
        {"version", true, 0, RecordText(d.version)},
        {"sartNumber", false, d.sartNumber, {}},
    }};
}

// "dimA: -0 is out of bounds (0..511): a minus sign is not allowed"; `because` when the bounds
// alone do not say it.
EditProblem Problem(const WritableField& f, EditProblemKind kind, const std::string& why, std::string_view because = {}) {
    std::string message = std::string(f.key) + ": " + why + " (" + FieldBounds(f) + ")";
    if (!because.empty()) message += ": " + std::string(because);
    return {std::string(f.key), kind, std::move(message)};
}

constexpr std::string_view kNoMinus = "a minus sign is not allowed";

// A number's message quotes it as the user wrote it ("0512", "-0"), never as it was read.
std::optional<EditProblem> NumberEdit(const WritableField& f, uint64_t value, std::string_view typed, FieldEdit& out) {
    if (f.isText()) return Problem(f, EditProblemKind::kWrongType, "wants text, not a number");
    if (value > f.max) return Problem(f, EditProblemKind::kOutOfBounds, std::string(typed) + " is out of bounds");
    out = FieldEdit{&f, static_cast<uint32_t>(value), {}};
    return std::nullopt;
}

EditProblem Whole(EditProblemKind kind, std::string message) { return {{}, kind, std::move(message)}; }

class OpenedFile {
public:
    explicit OpenedFile(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {}
    ~OpenedFile() {
        if (m_file != nullptr) std::fclose(m_file);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    FILE* get() const { return m_file; }

private:
    FILE* m_file;
};

}  // namespace

Json DeviceToJson(const DeviceConfig& device) {
    Json out = Json::object();
    for (const FieldView& f : Fields(device)) {
        if (f.isText) {
            out[f.name] = Cp936ToUtf8Lossy(f.gbk);
        } else {
            out[f.name] = f.number;
        }
    }
    return out;
}

std::string JsonLine(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string JsonOneLine(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool IsRecordKey(std::string_view key) {
    const DeviceConfig none;
    for (const FieldView& f : Fields(none)) {
        if (key == f.name) return true;
    }
    return false;
}

std::string FieldBounds(const WritableField& f) {
    if (f.isText()) return "at most " + std::to_string(f.max) + " bytes in code page 936";
    if (f.max == 1) return "0 or 1";
    return "0.." + std::to_string(f.max);
}

std::optional<EditProblem> EditFromNumber(const WritableField& f, uint64_t value, FieldEdit& out) {
    return NumberEdit(f, value, std::to_string(value), out);
}

// Plain decimal digits, nothing else. A minus sign or too many digits is a number out of bounds.
std::optional<EditProblem> EditFromDecimalText(const WritableField& f, std::string_view text, FieldEdit& out) {
    if (f.isText()) return EditFromUtf8(f, text, out);
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!allDigits) return Problem(f, EditProblemKind::kNotANumber, "'" + EscapeControls(text) + "' is not a number");
    if (negative) {
        // "-0" reads as 0, which is within bounds: only the sign is wrong, so say so.
        const bool zero = digits.find_first_not_of('0') == std::string_view::npos;
        return Problem(f, EditProblemKind::kOutOfBounds, std::string(text) + " is out of bounds", zero ? kNoMinus : "");
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return Problem(f, EditProblemKind::kOutOfBounds, std::string(text) + " is out of bounds");
    }
    return NumberEdit(f, value, text, out);
}

// Texts go on the line inside a sentence with no escape, so a comma would split the field and a
// line feed start a sentence of its own: refused, naming the character.
std::optional<EditProblem> EditFromUtf8(const WritableField& f, std::string_view utf8, FieldEdit& out) {
    if (!f.isText()) return EditFromDecimalText(f, utf8, out);
    std::optional<std::string> gbk = Utf8ToCp936(utf8);
    if (!gbk) return Problem(f, EditProblemKind::kNotEncodable, "has a character that code page 936 cannot hold");
    if (const std::optional<size_t> at = FirstUnsendableByte(*gbk)) {
        const char c = (*gbk)[*at];
        return EditProblem{std::string(f.key), EditProblemKind::kNotSendable,
                           std::string(f.key) + ": " + UnsendableName(c) + " cannot be sent: " + std::string(UnsendableReason(c))};
    }
    if (gbk->size() > f.max) {
        return Problem(f, EditProblemKind::kTooLong, "takes " + std::to_string(gbk->size()) + " bytes, too long");
    }
    out = FieldEdit{&f, 0, std::move(*gbk)};
    return std::nullopt;
}

std::optional<EditProblem> EditFromJson(const WritableField& f, const Json& value, FieldEdit& out) {
    if (f.isText()) {
        if (!value.is_string()) return Problem(f, EditProblemKind::kWrongType, "wants a JSON string");
        return EditFromUtf8(f, value.get_ref<const std::string&>(), out);
    }
    if (value.is_number_unsigned()) return EditFromNumber(f, value.get<uint64_t>(), out);
    if (value.is_number_integer()) {
        // Only a minus sign makes a JSON integer signed, and JSON keeps no "-0": one that reads 0
        // was written "-0".
        const int64_t v = value.get<int64_t>();
        return Problem(f, EditProblemKind::kOutOfBounds, (v == 0 ? std::string("-0") : std::to_string(v)) + " is out of bounds",
                       v == 0 ? kNoMinus : "");
    }
    if (value.is_number_float()) {
        // JSON keeps no text of a number: 3.0 and 1e3 come as fractions, and so do integers too
        // long for 64 bits. Say what is wrong without quoting a value the user did not write.
        const double v = value.get<double>();
        if (std::trunc(v) != v) return Problem(f, EditProblemKind::kWrongType, "wants a whole number");
        if (std::fabs(v) >= 0x1p63) return Problem(f, EditProblemKind::kOutOfBounds, "the number is out of bounds");
        return Problem(f, EditProblemKind::kWrongType, "wants a whole number written without a point or an exponent");
    }
    return Problem(f, EditProblemKind::kWrongType, "wants a JSON number");
}

RecordEdits EditsFromJson(const Json& document, FieldSet skip) {
    RecordEdits out;
    if (!document.is_object()) {
        out.problems.push_back(Whole(EditProblemKind::kNotJson, "wants a JSON object keyed by field name"));
        return out;
    }
    for (const auto& [key, value] : document.items()) {
        const WritableField* field = FindWritableField(key);
        if (field == nullptr) {
            if (!IsRecordKey(key) && key != kHintsKey) {
                out.problems.push_back(
                    {key, EditProblemKind::kUnknownKey, "'" + EscapeControls(key) + "' is no field of the record"});
            }
            continue;
        }
        if ((skip & FieldBit(*field)) != 0) continue;
        FieldEdit edit;
        if (std::optional<EditProblem> p = EditFromJson(*field, value, edit)) {
            out.problems.push_back(std::move(*p));
        } else {
            out.edits.push_back(std::move(edit));
        }
    }
    if (!out.ok()) out.edits.clear();
    return out;
}

RecordEdits EditsFromJsonText(std::string_view text, FieldSet skip) {
    // The parser itself keeps its nesting on the heap; what it is told not to keep is never built.
    bool tooDeep = false;
    const Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMaxNesting) tooDeep = true;
        return !tooDeep;
    };
    const Json document = Json::parse(text.begin(), text.end(), limit, false);
    if (tooDeep) {
        const std::string why = "nested more than " + std::to_string(kMaxNesting) + " deep, not a record";
        return {{}, {Whole(EditProblemKind::kNotJson, why)}};
    }
    if (document.is_discarded()) return {{}, {Whole(EditProblemKind::kNotJson, "not valid JSON")}};
    return EditsFromJson(document, skip);
}

RecordEdits EditsFromJsonFile(const std::string& path, FieldSet skip) {
    const auto unreadable = [] { return RecordEdits{{}, {Whole(EditProblemKind::kUnreadable, std::string("cannot read it: ") + std::strerror(errno))}}; };
    OpenedFile file(path);
    if (file.get() == nullptr) return unreadable();
    std::string text;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, n);
        if (text.size() > kMaxFileSize) return {{}, {Whole(EditProblemKind::kNotJson, "larger than 1 MiB, not a record")}};
    }
    if (std::ferror(file.get())) return unreadable();
    return EditsFromJsonText(text, skip);
}

void ApplyEdit(const FieldEdit& edit, DeviceConfig& device) {
    if (edit.field->isText()) {
        edit.field->setText(device, edit.gbk);
    } else {
        edit.field->setNumber(device, edit.number);
    }
}

void ApplyEdits(const std::vector<FieldEdit>& edits, DeviceConfig& device) {
    for (const FieldEdit& e : edits) ApplyEdit(e, device);
}
