// How velmor-cli shows a record: `field: value` lines, or the record's JSON (text/record_json.h:
// DeviceToJson, JsonLine), keyed by the record's field names in record order. Texts are code
// page 936 on the line and UTF-8 here.
#pragma once

#include <string>

#include "text/record_json.h"
#include "text/escaped_text.h"

// One "field: value" line per field. Control characters from the unit are shown as \xNN, so a
// terminal never takes them as commands.
std::string DeviceToText(const DeviceConfig& device);

// The keys of `fields` as a JSON array, in table order.
nlohmann::ordered_json FieldKeyArray(FieldSet fields);

// The writable fields of `device` alone, as DeviceToJson has them and in record order: what a
// Write sends, in the shape `write --from` takes back.
nlohmann::ordered_json WritableFieldsJson(const DeviceConfig& device);
