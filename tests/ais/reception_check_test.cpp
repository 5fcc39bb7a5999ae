/*
 * Checks that position reports are sorted by bearing into 30-degree sectors, that unusable ones
 * are kept out of the counts, and that the totals become the right summary sentence. Test
 * positions are computed from a bearing and a distance around one fixed own position, so the
 * expected sector and range are known beforehand. Each scenario starts from a fresh ReceptionCheck
 * because its counts build up from call to call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>

#include "ais/reception_check.h"

namespace {

constexpr double kOwnLat = 31.24, kOwnLon = 121.49;

struct LatLon {
    double lat, lon;
};

// The position `nm` from the own one on the initial true bearing `deg`, on the same sphere as
// the great-circle code.
LatLon Away(double deg, double nm) {
    constexpr double kRad = std::numbers::pi / 180.0;
    // Distance as an angle in radians: the radius in metres over 1852 is about 3440.07 nm, so 199
    // nm gives about 0.0578.
    const double d = nm / (6371008.8 / 1852.0);
    const double theta = deg * kRad, phi1 = kOwnLat * kRad, lambda1 = kOwnLon * kRad;
    const double phi2 = std::asin(std::sin(phi1) * std::cos(d) + std::cos(phi1) * std::sin(d) * std::cos(theta));
    // atan2 keeps the sign of the bearing's sine, so westerly bearings lower the longitude. The
    // result is not wrapped at 180; even 3000 nm due east from here ends near 175.8.
    const double lambda2 =
        lambda1 + std::atan2(std::sin(theta) * std::sin(d) * std::cos(phi1), std::cos(d) - std::sin(phi1) * std::sin(phi2));
    return {phi2 / kRad, lambda2 / kRad};
}

ReceptionAdd AddAt(ReceptionCheck& check, double deg, double nm, char channel = 'A') {
    const LatLon p = Away(deg, nm);
    return check.Add(kOwnLat, kOwnLon, p.lat, p.lon, channel);
}

TEST(ReceptionCheck, EachReportGoesToItsSectorWithItsDistance) {
    ReceptionCheck check;
    // Bearing, distance, channel; the sector each lands in.
    const struct {
        double deg, nm;
        char channel;
        size_t sector;
    } cases[] = {
        {0.2, 5.0, 'A', 0},    {29.8, 7.5, 'B', 0},    {30.2, 1.0, '1', 1},   {59.8, 12.25, '2', 1},
        {180.3, 0.4, 'A', 6},  {200.0, 3.0, 'B', 6},   {270.3, 150.0, 'A', 9}, {359.8, 2.5, 'B', 11},
        {330.1, 199.0, 0, 11},
    };
    // Bearings such as 29.8 and 30.2 sit just either side of a sector edge, far enough off that
    // rounding in the position cannot move them across.
    for (const auto& c : cases) ASSERT_EQ(AddAt(check, c.deg, c.nm, c.channel), ReceptionAdd::kCounted) << c.deg;

    const ReceptionReport& r = check.Report();
    const struct {
        size_t sector;
        double farthestNm;
        uint64_t reports;
    } sectors[] = {{0, 7.5, 2}, {1, 12.25, 2}, {2, 0, 0}, {6, 3.0, 2}, {9, 150.0, 1}, {10, 0, 0}, {11, 199.0, 2}};
    // Sectors 2 and 10 got no report and must stay at zero, although their neighbours were filled.
    for (const auto& s : sectors) {
        SCOPED_TRACE(s.sector);
        EXPECT_EQ(r.sectors[s.sector].fromDeg, static_cast<int>(s.sector) * 30);
        EXPECT_EQ(r.sectors[s.sector].toDeg, static_cast<int>(s.sector) * 30 + 30);
        EXPECT_NEAR(r.sectors[s.sector].farthestNm, s.farthestNm, 1e-6);
        EXPECT_EQ(r.sectors[s.sector].reports, s.reports);
    }
    EXPECT_EQ(r.reports, 9u);
    // The distance is recomputed from rounded coordinates, so it is compared with a tolerance, not
    // exactly.
    EXPECT_NEAR(r.farthestNm, 199.0, 1e-6);
    EXPECT_EQ(r.farthestBearingDeg, 330);
    // '1' and '2' are A and B; a report with no channel counts in neither.
    EXPECT_EQ(r.channelA, 4u);
    EXPECT_EQ(r.channelB, 4u);
    EXPECT_TRUE(r.hasOwnPosition);
}

TEST(ReceptionCheck, LeavesOutWhatSaysNothingAboutReception) {
    ReceptionCheck check;
    // Together with the 199 nm report counted in the test above, this puts the plausibility limit
    // between 199 and 200.5 nm.
    EXPECT_EQ(AddAt(check, 90, 200.5), ReceptionAdd::kImplausible);
    EXPECT_EQ(AddAt(check, 90, 3000), ReceptionAdd::kImplausible);
    EXPECT_EQ(check.Add(kOwnLat, kOwnLon, 91, 181, 'A'), ReceptionAdd::kNotAvailable);
    // A longitude of 181 alone is enough to make the position unavailable, even with a valid
    // latitude.
    EXPECT_EQ(check.Add(kOwnLat, kOwnLon, kOwnLat, 181, 'A'), ReceptionAdd::kNotAvailable);
    EXPECT_EQ(check.Add(91, 181, kOwnLat, kOwnLon, 'A'), ReceptionAdd::kNoOwnPosition);
    const ReceptionReport& r = check.Report();
    EXPECT_EQ(r.reports, 0u);
    EXPECT_EQ(r.channelA, 0u);
    // Only the two far reports count here; the two unavailable positions add to neither this
    // counter nor the next.
    EXPECT_EQ(r.implausible, 2u);
    EXPECT_EQ(r.withoutOwnPosition, 1u);
    for (const ReceptionSector& s : r.sectors) EXPECT_EQ(s.reports, 0u);
}

TEST(ReceptionCheck, SummaryNamesTheFarthestAndTheWeakSpans) {
    const auto summary = [](std::initializer_list<std::pair<double, double>> reports) {
        ReceptionCheck check;
        for (const auto& [deg, nm] : reports) AddAt(check, deg, nm);
        return ReceptionSummary(check.Report());
    };
    // Strong all round but for 180-240, where three reports came from near by.
    EXPECT_EQ(summary({{40, 18.4}, {15, 6}, {75, 9}, {100, 4}, {130, 5}, {165, 3}, {190, 1.2}, {200, 0.5},
                       {230, 1.9}, {250, 7}, {280, 8}, {310, 9}, {340, 10}}),
              "farthest 18.4 nm at 040\xC2\xB0; nothing beyond 2 nm between 180\xC2\xB0 and 240\xC2\xB0, 3 reports there");
    // A weak span across north stays one span; one with nothing at all says so.
    EXPECT_EQ(summary({{40, 18.4}, {75, 9}, {100, 4}, {130, 5}, {165, 3}, {190, 2.5}, {230, 2.1}, {250, 7},
                       {280, 8}, {359, 1.0}}),
              "farthest 18.4 nm at 040\xC2\xB0; nothing beyond 2 nm between 300\xC2\xB0 and 030\xC2\xB0, 1 report there");
    // The 3 nm report at 10 degrees keeps north out of the weak spans, leaving the empty sectors
    // from 180 to 240.
    EXPECT_EQ(summary({{40, 18.4}, {75, 9}, {100, 4}, {130, 5}, {165, 3}, {250, 7}, {280, 8}, {310, 3}, {340, 3},
                       {10, 3}}),
              "farthest 18.4 nm at 040\xC2\xB0; nothing beyond 2 nm between 180\xC2\xB0 and 240\xC2\xB0, no reports there");
    // With 1.5 nm as the farthest, no sector gets beyond 2 nm, so the wording replaces a span from
    // 0 to 360.
    EXPECT_EQ(summary({{45, 1.5}, {200, 0.3}}), "farthest 1.5 nm at 045\xC2\xB0; nothing beyond 2 nm in any direction");
    // With no reports Add never runs, so no own position is ever supplied.
    EXPECT_EQ(summary({}), "no own position, so no reception check");

    ReceptionCheck quiet;
    quiet.OwnPositionKnown();
    EXPECT_EQ(ReceptionSummary(quiet.Report()), "no position reports heard");
    ReceptionCheck blind;
    blind.AddWithoutOwnPosition();
    blind.AddWithoutOwnPosition();
    EXPECT_EQ(ReceptionSummary(blind.Report()), "no own position, so no reception check (2 reports heard)");
}

}  // namespace
