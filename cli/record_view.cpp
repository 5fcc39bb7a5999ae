#include "record_view.h"

#include <cstdio>

std::string EscapeControls(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string DeviceToText(const DeviceConfig& device) {
    // The JSON view has every field in record order, texts already decoded.
    const nlohmann::ordered_json fields = DeviceToJson(device);
    std::string out;
    for (const auto& [key, value] : fields.items()) {
        out += key;
        out += ": ";
        out += value.is_string() ? EscapeControls(value.get<std::string>()) : std::to_string(value.get<uint64_t>());
        out += '\n';
    }
    return out;
}
