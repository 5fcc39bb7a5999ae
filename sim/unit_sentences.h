// What the simulated unit makes of a line it receives, and what it says back. Plain functions on
// text and a DeviceConfig: no I/O.
#pragma once

#include <cstdint>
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

// The largest value the unit takes for each number of a $PAMC configuration sentence; a switch is
// one digit. These are the unit's own limits, kept apart from our table of writable fields
// (protocol/writable_fields.h) on purpose: the real unit on the other side of the line never
// reads our table, and a simulated unit that did would take a wrong bound of ours as its own and
// pass every end-to-end test with it. One test compares the two, so that neither drifts unseen.
// (The static and voyage data the unit reads with the reply parsers, as it stores what it is sent.)
struct UnitLimit {
    std::string_view key;  // the record's member
    uint32_t max;
};
inline constexpr UnitLimit kUnitLimits[] = {
    {"mmsi", 999'999'999},
    {"imo", 999'999'999},
    {"groupId", 99'999},
    {"sartNumber", 999'999'999},
};
// The limit of the member `key`; 0 for a member the unit does not bound.
constexpr uint32_t UnitMax(std::string_view key) {
    for (const UnitLimit& limit : kUnitLimits) {
        if (limit.key == key) return limit.max;
    }
    return 0;
}

// Applies one configuration sentence. False, with `config` untouched, when a value is not one
// the unit accepts.
bool ApplyConfigSentence(std::string_view line, DeviceConfig& config);

// The first seven characters of the version reply's field 3; the version follows them.
inline constexpr std::string_view kVersionPrefix = "VMSIM01";
