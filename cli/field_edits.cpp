#include "field_edits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include <nlohmann/json.hpp>

#include "codec/cp936.h"
#include "protocol/record_text.h"

namespace {

// Stores keep the low bits, as the dialog stores a wider value into a narrower field; the bounds
// have already made that exact.
constexpr WritableField kFields[] = {
    {"mmsi", false, 999'999'999, [](DeviceConfig& d, const FieldEdit& e) { d.mmsi = e.number; }},
    {"imo", false, 999'999'999, [](DeviceConfig& d, const FieldEdit& e) { d.imo = e.number; }},
    {"name", true, sizeof DeviceConfig::name - 1, [](DeviceConfig& d, const FieldEdit& e) { StoreRecordText(d.name, e.gbk); }},
    {"callSign", true, sizeof DeviceConfig::callSign - 1,
     [](DeviceConfig& d, const FieldEdit& e) { StoreRecordText(d.callSign, e.gbk); }},
    {"dimA", false, 511, [](DeviceConfig& d, const FieldEdit& e) { d.dimA = static_cast<uint16_t>(e.number); }},
    {"dimB", false, 511, [](DeviceConfig& d, const FieldEdit& e) { d.dimB = static_cast<uint16_t>(e.number); }},
    {"dimC", false, 511, [](DeviceConfig& d, const FieldEdit& e) { d.dimC = static_cast<uint16_t>(e.number); }},
    {"dimD", false, 511, [](DeviceConfig& d, const FieldEdit& e) { d.dimD = static_cast<uint16_t>(e.number); }},
    {"shipType", false, 255, [](DeviceConfig& d, const FieldEdit& e) { d.shipType = static_cast<uint8_t>(e.number); }},
    {"txSwitch", false, 1, [](DeviceConfig& d, const FieldEdit& e) { d.txSwitch = static_cast<uint8_t>(e.number); }},
    {"tdmaMode", false, 1, [](DeviceConfig& d, const FieldEdit& e) { d.tdmaMode = static_cast<uint8_t>(e.number); }},
    {"groupId", false, 99'999, [](DeviceConfig& d, const FieldEdit& e) { d.groupId = e.number; }},
    {"sartNumber", false, 999'999'999, [](DeviceConfig& d, const FieldEdit& e) { d.sartNumber = e.number; }},
};

std::string Bounds(const WritableField& f) {
    if (f.isText) return "at most " + std::to_string(f.max) + " bytes in code page 936";
    if (f.max == 1) return "0 or 1";
    return "0.." + std::to_string(f.max);
}

CliFailure Refused(const WritableField& f, const std::string& why) {
    return {kExitBadValue, std::string(f.name) + ": " + why + " (" + Bounds(f) + ")"};
}

std::optional<CliFailure> CheckNumber(const WritableField& f, uint64_t value, FieldEdit& out) {
    if (value > f.max) return Refused(f, std::to_string(value) + " is out of bounds");
    out = FieldEdit{&f, static_cast<uint32_t>(value), {}};
    return std::nullopt;
}

// Plain decimal digits, nothing else. A minus sign or too many digits is a number out of bounds.
std::optional<CliFailure> NumberFromText(const WritableField& f, std::string_view text, FieldEdit& out) {
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!allDigits) return Refused(f, "'" + std::string(text) + "' is not a number");
    if (negative) return Refused(f, std::string(text) + " is out of bounds");
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return Refused(f, std::string(text) + " is out of bounds");
    return CheckNumber(f, value, out);
}

// Texts go on the line inside a sentence, so a control character (a line feed above all) would
// cut the sentence and start another one: refused.
std::optional<CliFailure> TextFromUtf8(const WritableField& f, std::string_view utf8, FieldEdit& out) {
    if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return Refused(f, "control characters cannot be sent");
    }
    std::optional<std::string> gbk = Utf8ToCp936(utf8);
    if (!gbk) return Refused(f, "has a character that code page 936 cannot hold");
    if (gbk->size() > f.max) return Refused(f, "takes " + std::to_string(gbk->size()) + " bytes, too long");
    out = FieldEdit{&f, 0, std::move(*gbk)};
    return std::nullopt;
}

}  // namespace

const WritableField* FindWritableField(std::string_view name) {
    for (const WritableField& f : kFields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

std::optional<CliFailure> EditFromAssignment(std::string_view assignment, FieldEdit& out) {
    const size_t eq = assignment.find('=');
    const std::string_view name = assignment.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : assignment.substr(eq + 1);
    const WritableField* f = FindWritableField(name);
    if (f == nullptr) {
        std::string all;
        for (const WritableField& w : kFields) all += (all.empty() ? "" : ", ") + std::string(w.name);
        return CliFailure{kExitUsage, "'" + std::string(name) + "' is not a writable field; those are " + all};
    }
    return f->isText ? TextFromUtf8(*f, value, out) : NumberFromText(*f, value, out);
}

std::optional<CliFailure> EditFromJson(const WritableField& f, const nlohmann::ordered_json& value, FieldEdit& out) {
    if (f.isText) {
        if (!value.is_string()) return Refused(f, "wants a JSON string");
        return TextFromUtf8(f, value.get_ref<const std::string&>(), out);
    }
    if (value.is_number_unsigned()) return CheckNumber(f, value.get<uint64_t>(), out);
    if (value.is_number_integer()) return Refused(f, std::to_string(value.get<int64_t>()) + " is out of bounds");
    return Refused(f, value.is_number() ? "wants a whole number" : "wants a JSON number");
}
