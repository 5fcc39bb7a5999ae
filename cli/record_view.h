// How velmor-cli shows a record: `field: value` lines, or a JSON object keyed by the record's
// field names, in record order. Texts are code page 936 on the line and UTF-8 here.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "protocol/device_config.h"

nlohmann::ordered_json DeviceToJson(const DeviceConfig& device);

// One "field: value" line per field. Control characters from the unit are shown as \xNN, so a
// terminal never takes them as commands.
std::string DeviceToText(const DeviceConfig& device);

// The JSON text and a line feed. Never throws: bytes that are not UTF-8 become U+FFFD.
std::string JsonLine(const nlohmann::ordered_json& value);
