// How velmor-cli shows what a unit said on the air: a summary for people, or one JSON object.
//
//   {"own": {"mmsi": 412345678, "lat": 31.2401, "lon": 121.4902, "sog": 0.2, "cog": 127.5, "reports": 4},
//    "gps": "fix", "vessels": [{"mmsi": 413000001, "name": "ZHE YU 1234", "lat": 31.34, "lon": 121.49,
//    "distanceNm": 6.004, "messages": 3}], "alarms": [{"id": "026", "text": "...", "active": true}],
//    "texts": ["AIS: internal GNSS in use"], "lines": 203, "badChecksum": 0}
//
// Values are as the unit sent them: a position "not available" stays lat 91, lon 181 (and sog
// 102.3, cog 360); a ship with no position report yet has null for both, and distanceNm is null
// unless both it and the own station have a current position.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "ais/on_air_tracker.h"

nlohmann::ordered_json OnAirToJson(const OnAirSnapshot& snapshot);
std::string OnAirToText(const OnAirSnapshot& snapshot);
