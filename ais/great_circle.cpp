/*
 * Solves two great-circle problems on a sphere: the distance and first bearing between two points,
 * and the point reached from a start, a bearing and a distance. Angles become radians on entry and
 * degrees again on return.
 */
#include "ais/great_circle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kEarthRadiusNm = 6371008.8 / 1852.0;
constexpr double kRad = std::numbers::pi / 180.0;

}  // namespace

GreatCircle GreatCircleBetween(double fromLat, double fromLon, double toLat, double toLon) {
    const double phi1 = fromLat * kRad;
    const double phi2 = toLat * kRad;
    const double dPhi = phi2 - phi1;
    const double dLambda = (toLon - fromLon) * kRad;

    // Haversine: well conditioned for the short distances that matter here.
    const double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                     std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    GreatCircle out;
    // One degree of arc comes to about 60.04 miles. Near opposite points rounding can push h just
    // past 1, where asin would give NaN.
    out.distanceNm = 2 * kEarthRadiusNm * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));

    const double y = std::sin(dLambda) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
    double bearing = std::atan2(y, x) / kRad;
    if (bearing < 0) bearing += 360.0;
    // A tiny negative bearing plus 360 can round to exactly 360, which must become 0.
    if (bearing >= 360.0) bearing -= 360.0;
    out.bearingDeg = out.distanceNm == 0 ? 0.0 : bearing;
    return out;
}

GeoPosition GreatCircleDestination(double fromLat, double fromLon, double bearingDeg, double distanceNm) {
    const double d = distanceNm / kEarthRadiusNm;
    const double theta = bearingDeg * kRad;
    const double phi1 = fromLat * kRad;
    const double phi2 = std::asin(std::clamp(std::sin(phi1) * std::cos(d) + std::cos(phi1) * std::sin(d) * std::cos(theta), -1.0, 1.0));
    const double lambda = std::atan2(std::sin(theta) * std::sin(d) * std::cos(phi1), std::cos(d) - std::sin(phi1) * std::sin(phi2));
    double lon = fromLon + lambda / kRad;
    // For 181 this is 721, remainder 1, so -179. Adding 540 keeps the argument positive, as fmod
    // takes its sign.
    lon = std::fmod(lon + 540.0, 360.0) - 180.0;
    return {phi2 / kRad, lon};
}
