#include "field_edits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "codec/cp936.h"
#include "protocol/record_text.h"

namespace {

std::string Bounds(const WritableField& f) {
    if (f.isText()) return "at most " + std::to_string(f.max) + " bytes in code page 936";
    if (f.max == 1) return "0 or 1";
    return "0.." + std::to_string(f.max);
}

CliFailure Refused(const WritableField& f, const std::string& why) {
    return {kExitBadValue, std::string(f.key) + ": " + why + " (" + Bounds(f) + ")"};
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

std::optional<CliFailure> EditFromAssignment(std::string_view assignment, FieldEdit& out) {
    const size_t eq = assignment.find('=');
    const std::string_view name = assignment.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : assignment.substr(eq + 1);
    const WritableField* f = FindWritableField(name);
    if (f == nullptr) {
        std::string all;
        for (const WritableField& w : kWritableFields) all += (all.empty() ? "" : ", ") + std::string(w.key);
        return CliFailure{kExitUsage, "'" + std::string(name) + "' is not a writable field; those are " + all};
    }
    return f->isText() ? TextFromUtf8(*f, value, out) : NumberFromText(*f, value, out);
}

std::optional<CliFailure> EditFromJson(const WritableField& f, const nlohmann::ordered_json& value, FieldEdit& out) {
    if (f.isText()) {
        if (!value.is_string()) return Refused(f, "wants a JSON string");
        return TextFromUtf8(f, value.get_ref<const std::string&>(), out);
    }
    if (value.is_number_unsigned()) return CheckNumber(f, value.get<uint64_t>(), out);
    if (value.is_number_integer()) return Refused(f, std::to_string(value.get<int64_t>()) + " is out of bounds");
    return Refused(f, value.is_number() ? "wants a whole number" : "wants a JSON number");
}

void ApplyEdit(const FieldEdit& edit, DeviceConfig& device) {
    // The bounds have already made the stores exact.
    if (edit.field->isText()) {
        edit.field->setText(device, edit.gbk);
    } else {
        edit.field->setNumber(device, edit.number);
    }
}

std::string WritableFieldsHelp() {
    // Fields with the same bounds share a line, in the order the table first names them.
    std::vector<std::pair<std::string, std::string>> lines;  // names, bounds
    for (const WritableField& f : kWritableFields) {
        std::string bounds = Bounds(f);
        if (f.isText()) bounds += " (" + std::to_string(f.max / 2) + " Chinese characters)";
        auto same = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.second == bounds; });
        if (same == lines.end()) {
            lines.emplace_back(std::string(f.key), std::move(bounds));
        } else {
            same->first += ", " + std::string(f.key);
        }
    }
    std::string out;
    for (const auto& [names, bounds] : lines) {
        std::string line = "  " + names;
        line.resize(std::max<size_t>(line.size() + 2, 26), ' ');
        out += line + bounds + "\n";
    }
    return out;
}
