/*
 * Sorts each heard position into a bearing sector around the own position and puts the result into
 * one sentence. Add() is a chain of filters (own position, reported position, distance): a report
 * that fails one leaves sectors, totals and channel counts alone. ReceptionSummary() reads nothing
 * but the report it is given, so a copy serves as well as the live one.
 */
#include "ais/reception_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ais/great_circle.h"

namespace {

std::string Degrees(int deg) {
    char text[16];
    // Wraps any whole degree into 0..359, negatives too: 390 gives 030, -30 gives 330. The two
    // bytes are the degree sign in UTF-8.
    std::snprintf(text, sizeof text, "%03d\xC2\xB0", ((deg % 360) + 360) % 360);
    return text;
}

std::string Miles(double nm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f nm", nm);
    return text;
}

std::string ReportsThere(uint64_t n) {
    if (n == 0) return "no reports there";
    return std::to_string(n) + (n == 1 ? " report there" : " reports there");
}

// A run of neighbouring weak sectors. `first + count` may pass the last sector, so users of the
// sum take it modulo the sector count.
struct WeakSpan {
    size_t first = 0, count = 0;
    uint64_t reports = 0;
};

}  // namespace

ReceptionCheck::ReceptionCheck() {
    for (size_t k = 0; k < kReceptionSectors; ++k) {
        // The struct's defaults describe sector 0, so each sector needs its own bounds here.
        m_report.sectors[k].fromDeg = static_cast<int>(k) * kReceptionSectorDeg;
        m_report.sectors[k].toDeg = static_cast<int>(k + 1) * kReceptionSectorDeg;
    }
}

ReceptionAdd ReceptionCheck::Add(double ownLat, double ownLon, double lat, double lon, char channel) {
    // The "not available" values 91 and 181 fail this test, and so does NaN, since its comparisons
    // are false.
    const auto onGlobe = [](double la, double lo) { return std::fabs(la) <= 90.0 && std::fabs(lo) <= 180.0; };
    if (!onGlobe(ownLat, ownLon)) {
        AddWithoutOwnPosition();
        return ReceptionAdd::kNoOwnPosition;
    }
    m_report.hasOwnPosition = true;
    if (!onGlobe(lat, lon)) return ReceptionAdd::kNotAvailable;
    const GreatCircle gc = GreatCircleBetween(ownLat, ownLon, lat, lon);
    // Written as a negated <= so that a NaN distance is turned away too.
    if (!(gc.distanceNm <= kReceptionMaxNm)) {
        ++m_report.implausible;
        return ReceptionAdd::kImplausible;
    }
    // Bearing 185 gives 185 / 30 = 6. The min keeps a bearing of exactly 360 in the last sector
    // instead of indexing past the array.
    const size_t k = std::min(kReceptionSectors - 1, static_cast<size_t>(std::max(0.0, gc.bearingDeg) / kReceptionSectorDeg));
    ReceptionSector& sector = m_report.sectors[k];
    ++sector.reports;
    sector.farthestNm = std::max(sector.farthestNm, gc.distanceNm);
    ++m_report.reports;
    // The first report is taken even at distance 0, so that the bearing always belongs to a real
    // report.
    if (m_report.reports == 1 || gc.distanceNm > m_report.farthestNm) {
        m_report.farthestNm = gc.distanceNm;
        // 359.6 rounds to 360, which the modulo turns into 0.
        m_report.farthestBearingDeg = static_cast<int>(std::lround(gc.bearingDeg)) % 360;
    }
    if (channel == 'A' || channel == '1') ++m_report.channelA;
    if (channel == 'B' || channel == '2') ++m_report.channelB;
    return ReceptionAdd::kCounted;
}

void ReceptionCheck::AddWithoutOwnPosition() { ++m_report.withoutOwnPosition; }

std::string ReceptionSummary(const ReceptionReport& r) {
    if (!r.hasOwnPosition) {
        std::string out = "no own position, so no reception check";
        if (r.withoutOwnPosition > 0) out += " (" + std::to_string(r.withoutOwnPosition) + " reports heard)";
        return out;
    }
    if (r.reports == 0) return "no position reports heard";
    std::string out = "farthest " + Miles(r.farthestNm) + " at " + Degrees(r.farthestBearingDeg);
    // A sector with no reports has a farthest distance of 0, so it counts as weak.
    const auto weak = [&](size_t k) { return r.sectors[k % kReceptionSectors].farthestNm < kReceptionWeakNm; };
    char threshold[32];
    std::snprintf(threshold, sizeof threshold, "%g nm", kReceptionWeakNm);
    const size_t strong = [&] {
        for (size_t k = 0; k < kReceptionSectors; ++k) {
            if (!weak(k)) return k;
        }
        return kReceptionSectors;
    }();
    if (strong == kReceptionSectors) return out + "; nothing beyond " + threshold + " in any direction";

    // Runs of weak sectors, starting after a strong one so that a run across north stays whole.
    std::vector<WeakSpan> spans;
    // With sectors 11 and 0 weak and `strong` 1, the walk goes 2, 3, ... 11, 0, 1 and yields one
    // span, first 11 and count 2, printed as 330° to 030°.
    for (size_t i = 1; i <= kReceptionSectors; ++i) {
        const size_t k = (strong + i) % kReceptionSectors;
        if (!weak(k)) continue;
        if (spans.empty() || (spans.back().first + spans.back().count) % kReceptionSectors != k) spans.push_back({k, 0, 0});
        ++spans.back().count;
        spans.back().reports += r.sectors[k].reports;
    }
    // The walk began after `strong`, not at north, so the spans are put back in order of bearing.
    std::sort(spans.begin(), spans.end(), [](const WeakSpan& a, const WeakSpan& b) { return a.first < b.first; });
    for (const WeakSpan& s : spans) {
        const int from = r.sectors[s.first].fromDeg;
        const int to = from + static_cast<int>(s.count) * kReceptionSectorDeg;
        out += "; nothing beyond " + std::string(threshold) + " between " + Degrees(from) + " and " + Degrees(to) + ", " +
               ReportsThere(s.reports);
    }
    return out;
}
