// How far the unit hears, all round: for each 30-degree sector of bearing from the own position,
// the farthest position report heard and how many came from there, and how many came in on each
// channel. An antenna shadowed by a mast or a wheelhouse shows as sectors that hear only the
// nearest ships.
//
//   ReceptionCheck check;
//   check.Add(ownLat, ownLon, lat, lon, 'A');   // every position report heard, with the own fix
//   ReceptionSummary(check.Report());           // "farthest 18.4 nm at 040°; nothing beyond 2 nm
//                                               //  between 180° and 240°, 3 reports there"
//
// It sums up a whole session: nothing ages out, and it holds a fixed handful of numbers however
// many reports come.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Sector k spans bearings [30k, 30k + 30).
inline constexpr int kReceptionSectorDeg = 30;
inline constexpr size_t kReceptionSectors = 360 / kReceptionSectorDeg;
// A position farther than this from the own one is a wrong position, not a ship heard.
inline constexpr double kReceptionMaxNm = 200.0;
// A sector whose farthest report is nearer than this is named as weak in the summary.
inline constexpr double kReceptionWeakNm = 2.0;

struct ReceptionSector {
    int fromDeg = 0, toDeg = 30;
    double farthestNm = 0;
    uint64_t reports = 0;
};

struct ReceptionReport {
    bool hasOwnPosition = false;  // an own position was known for some report (or now)
    std::array<ReceptionSector, kReceptionSectors> sectors{};
    double farthestNm = 0;
    int farthestBearingDeg = 0;  // 0..359, of the farthest report
    uint64_t channelA = 0, channelB = 0;  // 'A' or '1', 'B' or '2'
    uint64_t reports = 0;                 // counted in the sectors
    // Left out: heard while no own position was known, and positions beyond kReceptionMaxNm.
    uint64_t withoutOwnPosition = 0;
    uint64_t implausible = 0;
};

enum class ReceptionAdd : uint8_t {
    kCounted,
    kNoOwnPosition,
    kNotAvailable,  // the report's position is "not available" or off the globe
    kImplausible,   // beyond kReceptionMaxNm
};

class ReceptionCheck {
public:
    ReceptionCheck();

    // One position report heard on `channel` ('A', 'B', '1', '2', or anything else for neither).
    ReceptionAdd Add(double ownLat, double ownLon, double lat, double lon, char channel);
    // One heard while the own position was not known.
    void AddWithoutOwnPosition();
    // The own position is known (so an empty check says "nothing heard", not "no own position").
    void OwnPositionKnown() { m_report.hasOwnPosition = true; }

    const ReceptionReport& Report() const { return m_report; }

private:
    ReceptionReport m_report;
};

// The check in words, for example "farthest 18.4 nm at 040°; nothing beyond 2 nm between 180°
// and 240°, 3 reports there". Neighbouring sectors nearer than kReceptionWeakNm are named as one
// span, with the reports heard there; with no reports, or no own position, it says so.
std::string ReceptionSummary(const ReceptionReport& report);
