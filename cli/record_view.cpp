#include "record_view.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "codec/cp936.h"
#include "protocol/record_text.h"

namespace {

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

}  // namespace

nlohmann::ordered_json DeviceToJson(const DeviceConfig& device) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const FieldView& f : Fields(device)) {
        if (f.isText) {
            out[f.name] = Cp936ToUtf8Lossy(f.gbk);
        } else {
            out[f.name] = f.number;
        }
    }
    return out;
}

std::string DeviceToText(const DeviceConfig& device) {
    std::string out;
    for (const FieldView& f : Fields(device)) {
        out += f.name;
        out += ": ";
        out += f.isText ? EscapeControls(Cp936ToUtf8Lossy(f.gbk)) : std::to_string(f.number);
        out += '\n';
    }
    return out;
}

std::string JsonLine(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
