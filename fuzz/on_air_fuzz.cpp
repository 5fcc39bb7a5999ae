// libFuzzer entry for what the unit says on the air: the input is cut into lines at "\n", each
// line copied to the end of its own heap block (a read past it is an AddressSanitizer report) and
// fed to the on-air tracker, which runs the AIS decoder, the $--ALR and $--TXT readers and the
// checksum check, with a clock that moves on by the line's first byte.
// Properties: the counts add up; a snapshot stays within its caps, its stations distinct and
// counted no fewer than listed; every text kept for showing (names, alarms, texts) is printable
// ASCII; the GPS state follows the own report's position.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "ais/on_air_tracker.h"

namespace {

[[noreturn]] void Violated(const char* what, int line) {
    std::fprintf(stderr, "on_air_fuzz.cpp:%d: property violated: %s\n", line, what);
    std::abort();
}
#define ON_AIR_REQUIRE(cond) ((cond) ? void() : Violated(#cond, __LINE__))

void RequirePrintable(const std::string& text) {
    for (const char c : text) ON_AIR_REQUIRE(c >= 0x20 && c <= 0x7E);
}

// Small caps, so that an input can reach them.
constexpr OnAirLimits kLimits{.maxVessels = 4, .maxCountedOnly = 3, .maxAlarms = 3, .maxTexts = 2, .maxOwnMmsis = 2,
                              .vesselMaxAgeMs = 60'000, .ownMaxAgeMs = 20'000, .alarmMaxAgeMs = 30'000,
                              .textMaxAgeMs = 40'000};

void Check(const OnAirTracker& tracker, int64_t now) {
    const OnAirSnapshot s = tracker.Snapshot(now);
    const OnAirCounts& c = s.counts;
    ON_AIR_REQUIRE(c.badChecksum <= c.lines);
    ON_AIR_REQUIRE(c.ownMessages + c.heardMessages == c.aisMessages);
    ON_AIR_REQUIRE(c.alarms + c.texts + c.otherSentences + c.badChecksum <= c.lines);
    ON_AIR_REQUIRE(s.vessels.size() <= kLimits.maxVessels);
    ON_AIR_REQUIRE(s.stationsHeard >= s.vessels.size());
    ON_AIR_REQUIRE(s.stationsHeard <= kLimits.maxVessels + kLimits.maxCountedOnly);
    ON_AIR_REQUIRE(!s.heardAtLeast || s.MoreHeardThanListed());
    for (size_t i = 1; i < s.vessels.size(); ++i) ON_AIR_REQUIRE(s.vessels[i - 1].mmsi < s.vessels[i].mmsi);  // distinct
    ON_AIR_REQUIRE(s.alarms.size() <= kLimits.maxAlarms);
    ON_AIR_REQUIRE(s.texts.size() <= kLimits.maxTexts);
    ON_AIR_REQUIRE(s.ownMmsis.size() <= kLimits.maxOwnMmsis);
    ON_AIR_REQUIRE(s.heardPerMinute <= s.messagesPerMinute);
    for (const OnAirVessel& v : s.vessels) {
        RequirePrintable(v.name);
        RequirePrintable(v.callSign);
        ON_AIR_REQUIRE(now - v.lastMs <= kLimits.vesselMaxAgeMs);
        if (v.fromOwn) {
            ON_AIR_REQUIRE(v.fromOwn->distanceNm >= 0 && v.fromOwn->distanceNm <= 10'900);
            ON_AIR_REQUIRE(v.fromOwn->bearingDeg >= 0 && v.fromOwn->bearingDeg < 360);
        }
    }
    for (const OnAirAlarm& a : s.alarms) {
        RequirePrintable(a.text);
        RequirePrintable(a.time);
        ON_AIR_REQUIRE(!a.id.empty() && a.id.size() <= 6);
    }
    for (const OnAirText& t : s.texts) RequirePrintable(t.text);
    if (s.own) {
        RequirePrintable(s.own->name);
        RequirePrintable(s.own->callSign);
        if (s.gps == GpsState::kFix) {
            ON_AIR_REQUIRE(std::fabs(s.own->lat) <= 90 && std::fabs(s.own->lon) <= 180);
        }
    }
    if (s.gps != GpsState::kUnknown) ON_AIR_REQUIRE(s.own && s.own->reports > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OnAirTracker tracker(kLimits);
    std::unique_ptr<char[]> block(new char[size + 1]);
    int64_t now = 0;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n') continue;
        const size_t n = i - start;
        char* line = block.get() + (size + 1 - n);
        std::memcpy(line, data + start, n);
        if (n > 0) now += static_cast<unsigned char>(line[0]) * 97;
        tracker.AddLine(std::string_view(line, n), now);
        Check(tracker, now);
        start = i + 1;
    }
    Check(tracker, now + 100'000);
    return 0;
}
