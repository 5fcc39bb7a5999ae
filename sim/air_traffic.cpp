#include "sim/air_traffic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ais/ais_encoder.h"
#include "ais/great_circle.h"
#include "protocol/framing.h"
#include "protocol/record_text.h"

namespace {

using F = AisField;
using namespace std::chrono_literals;

enum TimedKind { kOwnPosition, kOwnStatic, kAlarm, kText };

// The index of a name settles the vessel's class and whether it lies at anchor. Keep at least
// three names: with fewer there is no Class B vessel, and the search in QueueHeard would never
// end.
constexpr const char* kNames[] = {"HAI XING 7",  "DONG FANG HONG", "CHANG JIANG 12", "NING BO STAR", "JIN HAI",
                                  "YANGTZE PEARL", "HUA YANG 3",    "PACIFIC DAWN",   "BLUE HERON",   "MING YUE"};
constexpr const char* kDestinations[] = {"SHANGHAI", "NINGBO", "BUSAN", "QINGDAO", "KAOHSIUNG", "SINGAPORE"};

// The stations farther off, by bearing and distance from the berth.
struct FarStation {
    uint32_t mmsi;
    uint8_t type;
    double bearingDeg, distanceNm;
    const char* name;
};
// QueueFarStation goes through these in the order written. Only the type 21 entry has its name
// read, so the others can leave it null.
constexpr FarStation kFarStations[] = {
    {4131234, 4, 62.0, 14.2, nullptr},                   // a base station up the coast
    {994131001, 21, 152.0, 3.3, "CJK LIGHT BUOY 7"},    // an aid to navigation down river
    {111413200, 9, 318.0, 35.5, nullptr},                // a SAR helicopter on station
    {970013579, 1, 204.0, 4.6, nullptr},                 // a SART
    {413123456, 27, 101.0, 58.0, nullptr},               // a ship heard only in long-range reports
    {413654321, 1, 20.0, 250.0, nullptr},                // a ship whose position is wrong
};

// The own boat's heading at its berth when it has no course to go by.
constexpr double kBerthHeading = 62;

// Positions as the messages carry them: 1/10000 minute, or 1/10 minute for type 27.
double Quantised(double degrees, double perDegree) { return std::round(degrees * perDegree) / perDegree; }

double Seconds(AirTraffic::Duration d) { return std::chrono::duration<double>(d).count(); }

// hhmmss.ss
std::string TimeOfDay(double utcSeconds) {
    // A negative time counts as 0 and a later day wraps to its own hours. For 3725.5 the whole
    // part is 3725, giving 01, 62 % 60 = 02 and 3725.5 - 3720 = 05.50, so "010205.50".
    const double day = std::fmod(std::max(utcSeconds, 0.0), 86400.0);
    const int whole = static_cast<int>(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%05.2f", whole / 3600, whole / 60 % 60, day - whole / 60 * 60);
    return text;
}

}  // namespace

AirTraffic::AirTraffic(const AirTrafficOptions& options)
    : m_options(options),
      m_rate(std::clamp(options.linesPerSecond, 0.1, kMaxTrafficRate)),
      m_random(0x9E3779B97F4A7C15ull ^ options.seed) {
    const size_t named = std::size(kNames);
    const size_t vessels = std::max(options.ships, named);
    for (size_t i = 0; i < vessels; ++i) {
        Vessel v;
        v.classA = i % 3 != 2;
        v.mmsi = static_cast<uint32_t>((v.classA ? 413000000u : 412700000u) + Random() % 100000u);
        v.name = kNames[i % named];
        if (i >= named) {
            v.mmsi = static_cast<uint32_t>((v.classA ? 414000000u : 412800000u) + i);
            v.name += " " + std::to_string(i / named);
        }
        char callSign[8];
        std::snprintf(callSign, sizeof callSign, "B%c%04u", static_cast<char>('A' + Random() % 26),
                      static_cast<unsigned>(Random() % 10000));
        v.callSign = callSign;
        v.shipType = static_cast<uint8_t>(v.classA ? (i % 2 ? 70 : 80) : (i % 2 ? 37 : 36));
        v.centreLat = kHarbourLat + (static_cast<double>(Random() % 4001) - 2000) / 100000.0;
        v.centreLon = kHarbourLon + (static_cast<double>(Random() % 4001) - 2000) / 100000.0;
        v.radiusNm = i % 4 == 3 ? 0.0 : 0.3 + static_cast<double>(Random() % 20) / 10.0;
        v.periodS = 600 + static_cast<double>(Random() % 1200);
        v.phase = static_cast<double>(Random() % 6283) / 1000.0;
        // Far stations: the harbour's ships lie still, so a bearing never wanders across a sector.
        if (options.farStations) v.radiusNm = 0;
        m_vessels.push_back(v);
    }
    m_timed = {
        {0ns, options.ownReportPeriod, kOwnPosition},
        {std::min<Duration>(1s, options.ownStaticPeriod), options.ownStaticPeriod, kOwnStatic},
        {options.noGps ? Duration(500ms) : Duration(2s), options.alarmPeriod, kAlarm},
        {5s, options.textPeriod, kText},
    };
}

// Slot k is due at k / rate seconds, worked out whole so that no rounding adds up.
AirTraffic::Duration AirTraffic::NextDue() const {
    // Rounded up, so a slot is never due early: at 3 lines a second slot 1 is due at 333333334 ns
    // and slot 10 at 3333333334, not ten times the rounded step.
    return Duration(static_cast<int64_t>(std::ceil(static_cast<double>(m_slot) * 1e9 / m_rate)));
}

// A delay up to lag is left for the caller to work off; beyond it the missed slots are given up.
// At 10 lines a second, with slot 20 due at 2 s, now at 5 s and a lag of 1 s, the count jumps to
// 50, which is due at once.
void AirTraffic::CatchUp(Duration now, Duration lag) {
    if (now - NextDue() > lag) m_slot = static_cast<uint64_t>(Seconds(now) * m_rate);
}

// The slot is spent even when the result is empty. As nothing new is made while sentences wait,
// the parts of one message leave on successive calls with nothing between them.
std::string AirTraffic::Take(Duration now, const DeviceConfig& own, double utcSeconds) {
    ++m_slot;
    if (m_queue.empty()) {
        Timed* due = nullptr;
        for (Timed& t : m_timed) {
            // The earliest due wins; on a tie the strict comparison keeps the one listed first in
            // m_timed.
            if (t.period > Duration::zero() && t.next <= now && (due == nullptr || t.next < due->next)) due = &t;
        }
        if (due != nullptr) {
            // Missed periods do not pile up. If an item was due at 10 s with a period of 2 s and
            // now is 30 s, it is next due at 30 s, not 12, so one extra report follows instead of
            // ten.
            due->next = std::max(due->next + due->period, now);
            switch (due->kind) {
                case kOwnPosition: m_queue.push_back(OwnPositionLine(now, own, utcSeconds)); break;
                case kOwnStatic: QueueOwnStatic(own); break;
                case kAlarm: QueueAlarm(utcSeconds); break;
                default: QueueText(); break;
            }
        } else {
            QueueHeard(now, utcSeconds);
        }
    }
    if (m_queue.empty()) return {};
    std::string line = std::move(m_queue.front());
    m_queue.pop_front();
    return line;
}

std::string AirTraffic::OwnPositionLine(Duration, const DeviceConfig& own, double utcSeconds) {
    AisMessage m;
    m.type = 18;
    m.Set(F::kMmsi, own.mmsi);
    if (m_options.noGps) {
        m.Set(F::kSecond, 63);  // positioning system inoperative; position, speed, course left out
    } else {
        // A boat at its berth: the fix wanders by a few metres.
        const auto step = [&] { return (static_cast<double>(Random() % 5) - 2) / 100000.0; };
        if (!m_options.farStations) {
            m_ownDriftLat = std::clamp(m_ownDriftLat + step(), -0.0003, 0.0003);
            m_ownDriftLon = std::clamp(m_ownDriftLon + step(), -0.0003, 0.0003);
        }
        m.Set(F::kLat, kHarbourLat + m_ownDriftLat);
        m.Set(F::kLon, kHarbourLon + m_ownDriftLon);
        m.Set(F::kSog, static_cast<double>(Random() % 3) / 10.0);
        m.Set(F::kCog, static_cast<double>(Random() % 3600) / 10.0);
        m.Set(F::kAccuracy, m_ownFaults.lowAccuracy ? 0 : 1);
        m.Set(F::kSecond, m_ownFaults.noUtc ? 60 : static_cast<int>(utcSeconds) % 60);
    }
    // The heading sensor does not need the fix: without one the boat lies along its quay.
    if (!m_ownFaults.noHeading) {
        m.Set(F::kHeading, m.Available(F::kCog) ? std::fmod(std::round(m.Value(F::kCog)), 360) : kBerthHeading);
    }
    const std::pair<AisField, double> flags[] = {{F::kCsUnit, 1}, {F::kDsc, 1}, {F::kBand, 1}, {F::kMsg22, 1},
                                                 {F::kRadio, (1 << 19) | 393222}};
    for (const auto& [field, value] : flags) m.Set(field, value);
    const std::vector<std::string> lines = EncodeAisSentences(m, {.origin = AisOrigin::kOwn, .channel = NextChannel()});
    return lines.empty() ? std::string{} : lines.front();
}

void AirTraffic::SendStaticNow(Duration now) {
    for (Timed& t : m_timed) {
        if (t.kind == kOwnStatic && t.period > Duration::zero()) t.next = now;
    }
}

void AirTraffic::QueueOwnStatic(const DeviceConfig& own) {
    AisMessage a;
    a.type = 24;
    a.Set(F::kMmsi, own.mmsi);
    a.Set(F::kPartNumber, 0);
    a.SetText(F::kName, RecordText(own.name));
    // Drawn once, so that both parts of the static report go out on the same channel.
    const char channel = NextChannel();
    Queue(EncodeAisSentences(a, {.origin = AisOrigin::kOwn, .channel = channel}));

    AisMessage b;
    b.type = 24;
    b.Set(F::kMmsi, own.mmsi);
    b.Set(F::kPartNumber, 1);
    b.Set(F::kShipType, own.shipType);
    b.SetText(F::kVendorId, "VMS");
    b.Set(F::kModel, 1);
    b.Set(F::kSerial, own.mmsi % 1000000u);
    b.SetText(F::kCallSign, RecordText(own.callSign));
    // The bow and stern fields have 9 bits and the side fields 6, so larger dimensions are capped:
    // 600 m goes out as 511.
    b.Set(F::kToBow, std::min<unsigned>(own.dimA, 511));
    b.Set(F::kToStern, std::min<unsigned>(own.dimB, 511));
    b.Set(F::kToPort, std::min<unsigned>(own.dimC, 63));
    b.Set(F::kToStarboard, std::min<unsigned>(own.dimD, 63));
    Queue(EncodeAisSentences(b, {.origin = AisOrigin::kOwn, .channel = channel}));
}

void AirTraffic::QueueAlarm(double utcSeconds) {
    // Without a position the alarm is active; otherwise a periodic "not active" status.
    const char* alarm = m_options.noGps ? "026,A,V,AIS: no sensor position in use" : "002,V,V,AIS: antenna VSWR exceeds limit";
    m_queue.push_back(Framed("$AIALR," + TimeOfDay(utcSeconds) + "," + alarm, "\r\n"));
}

void AirTraffic::QueueText() {
    // Without GPS the first test fails and no number is drawn, so the text about GNSS in use
    // cannot contradict the alarm.
    const bool gnss = !m_options.noGps && Random() % 2 == 0;
    m_queue.push_back(Framed(gnss ? "$AITXT,01,01,25,AIS: internal GNSS in use"
                                  : "$AITXT,01,01,36,AIS: channel management parameters changed",
                             "\r\n"));
}

void AirTraffic::QueueHeard(Duration now, double utcSeconds) {
    if (m_options.farStations && Random() % 2 == 0) {
        QueueFarStation(utcSeconds);
        return;
    }
    // Class A ships report several times as often as Class B boats.
    const bool wantClassA = Random() % 4 != 0;
    // Starts anywhere and steps on to the next vessel of the wanted class, round the end if need
    // be: from 6, a search for Class B passes 7 and takes 8.
    size_t pick = static_cast<size_t>(Random() % m_vessels.size());
    while (m_vessels[pick].classA != wantClassA) pick = (pick + 1) % m_vessels.size();
    // Only fleet reports count here, as far stations have returned above. With 5, every fifth
    // report gives its vessel a new MMSI, which it keeps along with its old name and circle.
    if (m_options.freshMmsiEvery > 0 && ++m_heard % m_options.freshMmsiEvery == 0) {
        // A block of its own (MID 431), apart from the fleet's, so no fresh MMSI repeats one.
        m_vessels[pick].mmsi = 431000000u + m_freshMmsi++ % 1000000u;
    }
    const Vessel& v = m_vessels[pick];
    // For Class A, 0 to 7 gives static data, 8 to 14 a type 3 position and the rest type 1. For
    // Class B, 0 to 11 gives static data and the rest type 18.
    const unsigned roll = static_cast<unsigned>(Random() % 100);
    const AisEnvelope envelope{.channel = NextChannel(), .sequenceId = NextSequence()};

    AisMessage m;
    m.Set(F::kMmsi, v.mmsi);
    if (v.classA && roll < 8) {
        m.type = 5;
        // The static values are worked out from the MMSI, not drawn, so repeated reports of a ship
        // agree. MMSI 413012345 gives IMO 9912345, 125 m to the bow and a draught of 5.5 m.
        m.Set(F::kImo, 9100000 + v.mmsi % 900000);
        m.SetText(F::kCallSign, v.callSign);
        m.SetText(F::kName, v.name);
        m.Set(F::kShipType, v.shipType);
        m.Set(F::kToBow, 80 + v.mmsi % 100);
        m.Set(F::kToStern, 20 + v.mmsi % 30);
        m.Set(F::kToPort, 8 + v.mmsi % 8);
        m.Set(F::kToStarboard, 8 + v.mmsi % 9);
        m.Set(F::kEpfd, 1);
        m.Set(F::kEtaMonth, 12);
        m.Set(F::kEtaDay, 24);
        m.Set(F::kEtaHour, 6 + v.mmsi % 12);
        m.Set(F::kEtaMinute, 30);
        m.Set(F::kDraught, 5.0 + static_cast<double>(v.mmsi % 60) / 10.0);
        m.SetText(F::kDestination, kDestinations[v.mmsi % std::size(kDestinations)]);
        Queue(EncodeAisSentences(m, envelope));
        return;
    }
    if (!v.classA && roll < 12) {
        m.type = 24;
        m.Set(F::kPartNumber, 0);
        m.SetText(F::kName, v.name);
        Queue(EncodeAisSentences(m, envelope));
        AisMessage b;
        b.type = 24;
        b.Set(F::kMmsi, v.mmsi);
        b.Set(F::kPartNumber, 1);
        b.Set(F::kShipType, v.shipType);
        b.SetText(F::kVendorId, "XYZ");
        b.Set(F::kSerial, v.mmsi % 1000000u);
        b.SetText(F::kCallSign, v.callSign);
        b.Set(F::kToBow, 8);
        b.Set(F::kToStern, 4);
        b.Set(F::kToPort, 2);
        b.Set(F::kToStarboard, 2);
        Queue(EncodeAisSentences(b, envelope));
        return;
    }

    // A position on the vessel's circle (or its anchorage) at this moment.
    const double angle = v.phase + 2 * std::numbers::pi * Seconds(now) / v.periodS;
    const double lat = v.centreLat + v.radiusNm / 60.0 * std::sin(angle);
    // A degree of longitude shrinks with the cosine of the latitude, so the offset is stretched to
    // keep the circle round: 1.2 nm is 0.02 degrees north but about 0.023 east at latitude 30.
    const double lon = v.centreLon + v.radiusNm / 60.0 / std::cos(lat * std::numbers::pi / 180) * std::cos(angle);
    // Circumference over period, in knots: a radius of 1 nm in 1200 s gives about 18.8.
    const double sog = v.radiusNm * 2 * std::numbers::pi / v.periodS * 3600;
    // The vessel goes anticlockwise, so its velocity is -sin east and cos north. At angle 0 it is
    // east of the centre heading north; a quarter round later atan2 gives -90, which becomes 270,
    // west.
    double cog = std::atan2(-std::sin(angle), std::cos(angle)) * 180 / std::numbers::pi;
    if (cog < 0) cog += 360;
    m.Set(F::kLat, std::round(lat * 600000) / 600000);
    m.Set(F::kLon, std::round(lon * 600000) / 600000);
    m.Set(F::kSecond, static_cast<int>(utcSeconds) % 60);
    m.Set(F::kAccuracy, 0);
    // At radius 0 the angle still turns, and the computed course with it, so an anchored vessel
    // gets fixed values instead.
    if (v.radiusNm > 0) {
        m.Set(F::kSog, std::round(sog * 10) / 10);
        m.Set(F::kCog, std::round(cog * 10) / 10);
    } else {
        m.Set(F::kSog, 0);
        m.Set(F::kCog, 0);
    }
    if (v.classA) {
        m.type = roll < 15 ? 3 : 1;
        m.Set(F::kNavStatus, v.radiusNm > 0 ? 0 : 1);  // under way using engine, or at anchor
        m.Set(F::kRot, 0);
        // Rounding can reach 360, which is not a valid heading; fmod turns it into 0.
        m.Set(F::kHeading, v.radiusNm > 0 ? std::fmod(std::round(cog), 360) : 90);
        m.Set(F::kRadio, static_cast<double>(Random() % (1u << 19)));
    } else {
        m.type = 18;
        m.Set(F::kCsUnit, 1);
        m.Set(F::kBand, 1);
        m.Set(F::kRadio, (1 << 19) | 393222);
    }
    Queue(EncodeAisSentences(m, envelope));
}

void AirTraffic::QueueFarStation(double utcSeconds) {
    // In turn, so that each is heard within a few seconds.
    const FarStation& f = kFarStations[m_farReports % std::size(kFarStations)];
    // The SART sends its text in the first of every three rounds of the table and a position in
    // the other two: at count 3 the text, at 9 and 15 positions, at 21 the text again.
    const bool broadcast = f.mmsi / 1000000u == 970u && m_farReports / std::size(kFarStations) % 3 == 0;
    // Counted only after both the station and the round have been read from the same value.
    ++m_farReports;
    const GeoPosition p = GreatCircleDestination(kHarbourLat, kHarbourLon, f.bearingDeg, f.distanceNm);
    const int second = static_cast<int>(utcSeconds) % 60;
    AisMessage m;
    m.type = broadcast ? 14 : f.type;
    m.Set(F::kMmsi, f.mmsi);
    if (m.type == 27) {
        m.Set(F::kLat, Quantised(p.lat, 600));
        m.Set(F::kLon, Quantised(p.lon, 600));
        m.Set(F::kSog, 12);
        m.Set(F::kCog, 45);
        m.Set(F::kNavStatus, 0);
    } else if (m.type != 14) {
        m.Set(F::kLat, Quantised(p.lat, 600000));
        m.Set(F::kLon, Quantised(p.lon, 600000));
        m.Set(F::kAccuracy, 1);
        m.Set(F::kSecond, second);
    }
    switch (m.type) {
        case 4: {
            // The time of day only: the date is "not available".
            const int day = static_cast<int>(std::fmod(std::max(utcSeconds, 0.0), 86400.0));
            m.Set(F::kUtcHour, day / 3600);
            m.Set(F::kUtcMinute, day / 60 % 60);
            m.Set(F::kEpfd, 7);
            m.Set(F::kRadio, 0);
            break;
        }
        case 9:
            m.Set(F::kAltitude, 450);
            m.Set(F::kSog, 0);
            m.Set(F::kCog, 0);
            m.Set(F::kRadio, (1 << 19) | 393222);
            break;
        case 14: m.SetText(F::kText, m_options.sartActive ? "SART ACTIVE" : "SART TEST"); break;
        case 21:
            m.Set(F::kAidType, 22);
            m.SetText(F::kName, f.name);
            m.Set(F::kEpfd, 1);
            break;
        case 1:
            // The SART and the ship with the wrong position share this case; the MMSI prefix 970
            // tells them apart.
            m.Set(F::kNavStatus, f.mmsi / 1000000u == 970u ? 14 : 0);  // 14: a SART active
            m.Set(F::kSog, f.mmsi / 1000000u == 970u ? 0 : 11.5);
            m.Set(F::kCog, f.mmsi / 1000000u == 970u ? kAisCogNotAvailable : 200.0);
            m.Set(F::kRot, 0);
            m.Set(F::kRadio, static_cast<double>(Random() % (1u << 19)));
            break;
        default: break;
    }
    Queue(EncodeAisSentences(m, {.channel = NextChannel(), .sequenceId = NextSequence()}));
}

void AirTraffic::Queue(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) m_queue.push_back(line);
}

// Each call moves the state on, so adding, removing or reordering a draw anywhere changes all the
// traffic after it for a given seed.
uint64_t AirTraffic::Random() {
    // splitmix64: the same numbers for the same seed on every platform.
    uint64_t z = (m_random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

char AirTraffic::NextChannel() { return m_channel++ % 2 ? 'B' : 'A'; }

// Runs 0 to 9 and round again, since the sentence field holds a single digit.
int AirTraffic::NextSequence() {
    m_sequence = (m_sequence + 1) % 10;
    return m_sequence;
}
