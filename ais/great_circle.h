// Distance and bearing between two positions on the Earth, as a chart plotter shows them for a
// ship heard: along the great circle, in nautical miles, and the initial true bearing.
#pragma once

struct GreatCircle {
    double distanceNm = 0;
    double bearingDeg = 0;  // 0..360, true, from the first position towards the second
};

// Degrees in, latitude -90..90 and longitude -180..180. A nautical mile is 1852 m on a sphere of
// the Earth's mean radius (6371.0088 km): within 0.5 % of the ellipsoid, ample for "how far off".
GreatCircle GreatCircleBetween(double fromLat, double fromLon, double toLat, double toLon);

struct GeoPosition {
    double lat = 0, lon = 0;
};

// Where one arrives going `distanceNm` along the great circle that leaves (fromLat, fromLon) on
// the true bearing `bearingDeg`; the same sphere as above, longitude kept within -180..180.
GeoPosition GreatCircleDestination(double fromLat, double fromLon, double bearingDeg, double distanceNm);
