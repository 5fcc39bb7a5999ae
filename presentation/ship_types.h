// The ITU's ship and cargo types (0..99), as an AIS static data report carries them.
#pragma once

#include <string>

enum class ShipTypeStatus : unsigned char {
    kNotAvailable,  // 0, the default: no type given
    kDefined,
    kLocal,         // 56, 57: spare, for assignment to local vessels
    kReserved,      // reserved for future use, or above 99
};

struct ShipTypeName {
    ShipTypeStatus status = ShipTypeStatus::kNotAvailable;
    std::string english;
    std::string chinese;  // UTF-8
};

ShipTypeName DescribeShipType(unsigned code);
