// How velmor-cli shows what a unit said on the air: a summary for people, or one JSON object.
//
//   {"own": {"mmsi": 412345678, "lat": 31.2401, "lon": 121.4902, "sog": 0.2, "cog": 127.5, "reports": 4},
//    "gps": "fix", "vessels": [{"mmsi": 413000001, "kind": "class-a", "name": "ZHE YU 1234", "lat": 31.34, "lon": 121.49,
//    "distanceNm": 6.004, "messages": 3}], "stations": {"heard": 1, "listed": 1},
//    "alarms": [{"id": "026", "text": "...", "active": true}], "texts": ["AIS: internal GNSS in use"],
//    "reception": {...}, "lines": 203, "badChecksum": 0}
//
// "stations" says how many were heard within the forgetting time and how many of them "vessels"
// lists: more are heard than listed once the tracker's table is full. With "heardAtLeast": true
// (there only then) "heard" is a lower bound: stations still current went uncounted for its cap.
//
// "reception" sums up the session (ReceptionToJson): {"ownPosition": true, "sectors": [{"from": 0,
// "to": 30, "farthestNm": 18.4, "reports": 7}, ... 12 in all], "farthestNm": 18.4,
// "farthestBearing": 40, "reports": 93, "channelA": 47, "channelB": 46, "withoutOwnPosition": 0,
// "beyondRange": 0, "summary": "farthest 18.4 nm at 040°; ..."}.
//
// Values are as the unit sent them: a position "not available" stays lat 91, lon 181 (and sog
// 102.3, cog 360); a ship with no position report yet has null for both, and distanceNm is null
// unless both it and the own station have a current position.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "ais/on_air_tracker.h"

nlohmann::ordered_json OnAirToJson(const OnAirSnapshot& snapshot);
nlohmann::ordered_json ReceptionToJson(const ReceptionReport& report);
std::string OnAirToText(const OnAirSnapshot& snapshot);
// How many stations were heard, and how many listed once more were heard than the tracker could
// list ("30000+" once its cap made the count a lower bound):
//   kSummaryLine  "vessels heard: 12", or "vessels: 2153 stations heard, 1000 listed"
//   kStatusLine   "12 stations" ("1 station"), or "2153 stations heard, 1000 listed"
enum class StationsWording : uint8_t { kSummaryLine, kStatusLine };
std::string StationsText(const OnAirSnapshot& snapshot, StationsWording wording);
// monitor's live status line, ASCII: "listened 0:01:23: 12 stations, 3456 lines; own MMSI
// 412345678 31.24010 N 121.49020 E, 0.4 s ago" ("played" for a replay, on the file's clock), or
// "...; no own report yet".
std::string LiveStatusText(const OnAirSnapshot& snapshot, bool replay);
