// AIS messages that tests build by hand.
#pragma once

#include <cstdint>

#include "ais/ais_messages.h"

// A position report (types 1 to 3, 18, 19) from `mmsi`.
inline AisMessage Position(uint8_t type, uint32_t mmsi, double lat, double lon, double sog = 0.1, double cog = 45.0) {
    AisMessage m;
    m.type = type;
    m.Set(AisField::kMmsi, mmsi);
    m.Set(AisField::kLat, lat);
    m.Set(AisField::kLon, lon);
    m.Set(AisField::kSog, sog);
    m.Set(AisField::kCog, cog);
    return m;
}
