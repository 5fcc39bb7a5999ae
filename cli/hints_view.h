// read --explain: the hints for a record, as a JSON object keyed by field (only fields that have
// hints), and as text lines under the record.
//
//   "hints": {"mmsi": [{"severity": "info", "english": "ship station, China", "chinese": "船舶电台，中国"}],
//             "imo": [{"severity": "warning", "english": "IMO 9123456: the check digit ...", ...}]}
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "presentation/hints.h"

// All hints for the record's writable fields, texts in UTF-8.
std::vector<FieldHint> RecordHints(const DeviceConfig& device);

nlohmann::ordered_json HintsToJson(const std::vector<FieldHint>& hints);

// "\nhints:\n  mmsi: ship station, China (船舶电台，中国)\n  imo: warning: ...\n"; empty without hints.
std::string HintsToText(const std::vector<FieldHint>& hints);
