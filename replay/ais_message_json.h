// A decoded AIS message as one line of JSON, the form position daemons' decoders print:
//
//   {"class":"AIS","type":1,"channel":"A","mmsi":412345678,"repeat":0,"status":0,"turn":-128,
//    "sog":10.2,"accuracy":1,"lon":121.49,"lat":31.24,"cog":127.5,"heading":511,...}
//
// After the type, the channel (when the sentence gave one) and the MMSI come the fields the
// message carried, in its table's order and by the table's names (ais/ais_messages.h), so a new
// table gets its fields here without a change. Numbers are in their unit and "not available"
// values stay as such (lat 91, heading 511); texts are JSON strings. This is the one writer of
// these lines: hand-made, since it is the hot path of a replay at full speed.
#pragma once

#include <string>

#include "ais/ais_messages.h"

// Appends the message's line, with its '\n', to `out`.
void AppendAisMessageJson(std::string& out, const AisMessage& message);
