#include "cli/record_view.h"

#include <cstdio>

std::string DeviceToText(const DeviceConfig& device) {
    // The JSON view has every field in record order, texts already decoded.
    const nlohmann::ordered_json fields = DeviceToJson(device);
    std::string out;
    for (const auto& [key, value] : fields.items()) {
        out += key;
        out += ": ";
        // Any non-string has to convert to an unsigned number: get throws on null, an array or an
        // object.
        out += value.is_string() ? EscapeControls(value.get<std::string>()) : std::to_string(value.get<uint64_t>());
        out += '\n';
    }
    return out;
}

nlohmann::ordered_json FieldKeyArray(FieldSet fields) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        if ((fields & FieldBit(i)) != 0) keys.push_back(kWritableFields[i].key);
    }
    return keys;
}

nlohmann::ordered_json WritableFieldsJson(const DeviceConfig& device) {
    nlohmann::ordered_json fields = DeviceToJson(device);
    for (auto it = fields.begin(); it != fields.end();) {
        // Erasing invalidates the iterator, so the loop continues from the one erase returns.
        it = FindWritableField(it.key()) != nullptr ? std::next(it) : fields.erase(it);
    }
    return fields;
}
