// What a unit in a harbour says on its own, as whole sentences on a timetable: its own Class B
// position report (!AIVDO type 18) every few seconds with the MMSI it is configured with, its
// static reports (type 24 A and B: name, call sign, ship type, size), what it hears from other
// ships (!AIVDM types 1, 3, 18, 5 in two sentences, 24; with farStations also 4, 9, 14, 21, 27),
// and now and then $AIALR and $AITXT.
// Plain text and arithmetic, no I/O: the caller says what time it is.
//
//   AirTraffic traffic({.linesPerSecond = 20, .seed = 7});
//   while (traffic.NextDue() <= elapsed) send(traffic.Take(elapsed, config, utcSeconds));
//
// The line rate is the whole rate: the unit's own lines take their slots on their own periods,
// the ships heard fill the others. The same seed gives the same sequence of lines for the same
// times.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "protocol/device_config.h"

struct AirTrafficOptions {
    double linesPerSecond = 20;
    uint32_t seed = 1;
    bool noGps = false;  // own position, speed and course "not available", and an alarm saying so
    // Stations spread farther round the berth, each at its own fixed place: a base station, an
    // aid to navigation, a SAR aircraft, a SART (type 1 reports and its type 14 broadcast), a
    // ship heard only in long-range reports (type 27), and one whose position is wrong (250 nm
    // off). The harbour's ships then ride at anchor and the own fix holds still, so each
    // station's every report comes from the same place and bearing.
    bool farStations = false;
    bool sartActive = false;  // with farStations: the SART says "SART ACTIVE", not "SART TEST"
    std::chrono::milliseconds ownReportPeriod{3000};
    std::chrono::milliseconds ownStaticPeriod{30000};
    std::chrono::milliseconds alarmPeriod{30000};
    std::chrono::milliseconds textPeriod{60000};
    // Every so many ships' messages, the ship heard next takes an MMSI never heard before, so that
    // a long run meets ever new vessels (0: the same fleet throughout).
    uint32_t freshMmsiEvery = 0;
    // Ships in the harbour: 0 for the usual few; more (a busy port's thousands) are named after
    // them with a number, each with an MMSI of its own.
    size_t ships = 0;
};
// The most lines a second the traffic runs at.
inline constexpr double kMaxTrafficRate = 5000;

// Where the unit lies: a berth in a river harbour.
inline constexpr double kHarbourLat = 31.2400;
inline constexpr double kHarbourLon = 121.4900;

class AirTraffic {
public:
    using Duration = std::chrono::nanoseconds;

    explicit AirTraffic(const AirTrafficOptions& options);

    // When the next line is due, from the start of the traffic.
    Duration NextDue() const;
    // The next line, "\r\n" included, for a time at or after NextDue(). `own` is the unit's
    // configuration now; `utcSeconds` the time of day for the sentences' time fields.
    std::string Take(Duration now, const DeviceConfig& own, double utcSeconds);
    // Gives up the slots of the ships heard that are more than `lag` late (a line that could not
    // keep up), so no backlog builds. The unit's own lines stay due.
    void CatchUp(Duration now, Duration lag = std::chrono::seconds(1));

    // Faults of the unit's own position reports, from the next one on.
    struct OwnFaults {
        bool noUtc = false;        // time stamp 60
        bool lowAccuracy = false;  // accuracy 0 and no RAIM
        bool noHeading = false;    // heading 511: no heading sensor connected
    };
    void SetOwnFaults(const OwnFaults& faults) { m_ownFaults = faults; }
    // The own static report goes out next, as after a Write.
    void SendStaticNow(Duration now);

    // The unit's own position report now, as it would send it.
    std::string OwnPositionLine(Duration now, const DeviceConfig& own, double utcSeconds);

private:
    struct Vessel {
        uint32_t mmsi;
        bool classA;
        std::string name;
        std::string callSign;
        uint8_t shipType;
        double centreLat, centreLon;
        double radiusNm;     // 0: at anchor
        double periodS;      // one turn of its circle
        double phase;
    };
    struct Timed {
        Duration next;
        Duration period;
        int kind;
    };

    uint64_t Random();
    void QueueOwnStatic(const DeviceConfig& own);
    void QueueAlarm(double utcSeconds);
    void QueueText();
    void QueueHeard(Duration now, double utcSeconds);
    void QueueFarStation(double utcSeconds);
    void Queue(const std::vector<std::string>& lines);
    char NextChannel();
    int NextSequence();

    AirTrafficOptions m_options;
    double m_rate;        // lines a second
    uint64_t m_slot = 0;
    uint64_t m_random;
    std::vector<Vessel> m_vessels;
    std::vector<Timed> m_timed;
    std::deque<std::string> m_queue;   // lines of a message in several sentences, in order
    double m_ownDriftLat = 0, m_ownDriftLon = 0;
    OwnFaults m_ownFaults;
    uint32_t m_channel = 0;
    uint64_t m_farReports = 0;
    int m_sequence = 0;
    uint64_t m_heard = 0;      // ships' messages queued
    uint32_t m_freshMmsi = 0;  // fresh MMSIs given out
};
