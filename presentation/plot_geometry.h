// The geometry of the plot of stations heard, shared by the Status panel's picture and the
// survey report's: north up, the own position at the centre, the outer ring at a range that fits
// what is heard and rings at its quarters, a station at its distance and bearing.
#pragma once

#include <span>

// The outer ring's distances, nautical miles; the rings inside it are its quarters.
std::span<const double> PlotRanges();
inline constexpr int kPlotRings = 4;
// The smallest range that holds `farthestNm` a little inside its ring (the largest when none does).
double PlotFitRange(double farthestNm);

struct PlotOffset {
    double x = 0, y = 0;  // from the centre, y pointing down the page or screen
};
// Where a station `distanceNm` away on `bearingDeg` lies on a plot whose outer ring, of
// `radius`, stands for `rangeNm`.
PlotOffset PlotPlace(double distanceNm, double bearingDeg, double radius, double rangeNm);
// A reception sector's outline: its farthest report's distance, kept within the outer ring.
double PlotSectorRadius(double farthestNm, double radius, double rangeNm);
