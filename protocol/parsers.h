// Reply parsers: each takes one received line (without its "\n"; a "\r" may end it) and stores
// what it reads into the record. A line is only read, and never past its end or its first NUL.
#pragma once

#include <string_view>

#include "protocol/device_config.h"

// What a $PAMC reply was about, by the first three characters of field 2.
enum PamcKind : int {
    kPamcMid = 0,  // mmsi, imo
    kPamcDbg = 1,  // txSwitch
    kPamcMod = 2,  // tdmaMode
    kPamcNet = 3,  // groupId
    kPamcVer = 4,  // version
    kPamcSrt = 5,  // sartNumber
};

// Returns the kind; stores only when field 1 begins with "R". An unknown type gives kPamcMid and
// stores nothing.
int ParsePamcReply(std::string_view line, DeviceConfig& device);
void ParseSsd(std::string_view line, DeviceConfig& device);
void ParseVsd(std::string_view line, DeviceConfig& device);
