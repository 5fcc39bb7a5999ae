// The ITU's Maritime Identification Digits: the three digits in an MMSI that say which country
// or geographical area the station belongs to.
#pragma once

#include <string_view>

struct MidCountry {
    int mid = 0;
    std::string_view english;
    std::string_view chinese;  // UTF-8
};

// The country holding `mid` (201..775), or nullptr when no country holds it.
const MidCountry* FindMid(int mid);
