#include "presentation/plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace {
constexpr double kRanges[] = {0.5, 1, 2, 3, 5, 10, 15, 20, 30, 50, 100, 200};
}  // namespace

std::span<const double> PlotRanges() {
    return kRanges;
}

double PlotFitRange(double farthestNm) {
    for (double range : kRanges) {
        if (farthestNm <= range * 0.95) return range;  // the farthest stays inside the ring
    }
    return kRanges[std::size(kRanges) - 1];
}

PlotOffset PlotPlace(double distanceNm, double bearingDeg, double radius, double rangeNm) {
    const double r = rangeNm > 0 ? radius * distanceNm / rangeNm : 0;
    const double a = bearingDeg * std::numbers::pi / 180.0;
    return {r * std::sin(a), -r * std::cos(a)};
}

double PlotSectorRadius(double farthestNm, double radius, double rangeNm) {
    return rangeNm > 0 ? std::min(radius * farthestNm / rangeNm, radius) : 0;
}
