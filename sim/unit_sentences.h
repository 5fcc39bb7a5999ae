// What the simulated unit makes of a line it receives, and what it says back. Plain functions on
// text and a DeviceConfig: no I/O.
#pragma once

#include <string>
#include <string_view>

#include "protocol/device_config.h"

enum class UnitSentence {
    kMalformed,  // no "$", no "*hh", or a checksum that does not match: ignored
    kQuery,      // $PAMC,Q,... or $--AIQ,...
    kConfig,     // $PAMC,C,... or $--SSD / $--VSD
    kOther,      // well formed, but nothing the unit acts on
};

// `line` without its "\n"; one "\r" before it is allowed.
UnitSentence ClassifyLine(std::string_view line);

// The framed reply ("\r\n" included) to a query, or an empty text for a query the unit does not
// know.
std::string BuildReply(std::string_view query, const DeviceConfig& config);

// Applies one configuration sentence. False, with `config` untouched, when a value is not one
// the unit accepts.
bool ApplyConfigSentence(std::string_view line, DeviceConfig& config);

// The first seven characters of the version reply's field 3; the version follows them.
inline constexpr std::string_view kVersionPrefix = "VMSIM01";
