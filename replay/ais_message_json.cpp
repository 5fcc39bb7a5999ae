#include "replay/ais_message_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

void AppendKey(std::string& out, std::string_view name) {
    out += ",\"";
    out += name;  // a table's name: plain ASCII letters and '_'
    out += "\":";
}

void AppendNumber(std::string& out, double value) {
    char buf[32];
    std::to_chars_result r{};
    const double whole = std::trunc(value);
    // Whole values take the integer form, since the double form may choose an exponent: 100000
    // would print as 1e+05. The bound keeps the cast within int64_t. NaN and infinity, which JSON
    // lacks, fall through to null.
    if (whole == value && std::fabs(value) < 1e15) {
        r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
    } else if (std::isfinite(value)) {
        r = std::to_chars(buf, buf + sizeof buf, value);  // the shortest form that reads back the same
    } else {
        out += "null";
        return;
    }
    out.append(buf, r.ptr);
}

void AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

void AppendAisMessageJson(std::string& out, const AisMessage& m) {
    out += "{\"class\":\"AIS\",\"type\":";
    AppendNumber(out, m.type);
    if (m.channel != 0) {
        out += ",\"channel\":";
        AppendString(out, std::string_view(&m.channel, 1));
    }
    if (m.Has(AisField::kMmsi)) {
        AppendKey(out, "mmsi");
        AppendNumber(out, m.Value(AisField::kMmsi));
    }
    const AisLayout* layout = FindAisLayout(m);
    if (layout != nullptr) {
        for (const AisFieldRow& row : layout->fields) {
            if (row.field == AisField::kMmsi || !m.Has(row.field)) continue;
            AppendKey(out, row.name);
            switch (row.kind) {
                case AisFieldKind::kText:
                case AisFieldKind::kTrailingText: AppendString(out, m.Text(row.field)); break;
                case AisFieldKind::kData: AppendString(out, m.DataText()); break;
                case AisFieldKind::kUnsigned:
                case AisFieldKind::kSigned:
                case AisFieldKind::kUnsignedAtEnd: AppendNumber(out, m.Value(row.field)); break;
            }
        }
    }
    out += "}\n";
}
