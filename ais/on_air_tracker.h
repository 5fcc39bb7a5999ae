// What the unit says on the air, kept from the lines it sends: its own reports (!AIVDO), the
// ships it hears (!AIVDM), its alarms ($AIALR) and texts ($AITXT). This is the installation
// check's memory: is there a GPS fix, is the unit transmitting, and with which MMSI and name.
//
//   OnAirTracker tracker;
//   tracker.AddLine(line, nowMs);                 // every received line, with a steady-clock time
//   const OnAirSnapshot s = tracker.Snapshot(nowMs);
//   if (s.gps == GpsState::kFix && s.own) Show(s.own->mmsi, s.own->fixLat, s.own->fixLon);
//
// Times are milliseconds of a steady clock, passed in: the tracker reads no clock of its own.
// Nothing stale is shown as current: a snapshot leaves out ships, alarms and texts older than
// their limit, and the GPS state turns "unknown" when the last own report is too old. Memory is
// bounded: at most so many ships, alarms, texts and own MMSIs, the least recently heard going
// first. Not thread-safe: its owner locks, or hands copies across.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ais/ais_decoder.h"
#include "ais/alert_sentences.h"
#include "ais/great_circle.h"
#include "ais/reception_check.h"

enum class GpsState : uint8_t {
    kUnknown,  // no own position report yet, or the last one is too old
    kFix,      // the last own report carried a position
    kNoFix,    // the last own report said the position is not available
};
// "unknown", "fix", "no-fix".
std::string_view GpsStateName(GpsState state);

struct OnAirLimits {
    // A busy port is heard from a few thousand stations at once, a shore station's log from more.
    size_t maxVessels = 10'000;
    // Stations that made room for newer ones but are still within the forgetting time, kept as
    // MMSI and time only so that a summary can say how many were heard beyond those listed.
    size_t maxCountedOnly = 20'000;
    size_t maxAlarms = 32;
    size_t maxTexts = 16;
    size_t maxOwnMmsis = 8;
    int64_t vesselMaxAgeMs = 10 * 60'000;
    // A Class B unit at a berth reports every three minutes: older than this is no state at all.
    int64_t ownMaxAgeMs = 200'000;
    int64_t alarmMaxAgeMs = 5 * 60'000;
    int64_t textMaxAgeMs = 10 * 60'000;
};

// The unit's own station, from its own reports.
struct OnAirOwn {
    // The last own position report (types 1, 2, 3, 18, 19, 21), "not available" values as such
    // (lat 91, lon 181, sog 102.3, cog 360).
    uint32_t mmsi = 0;
    double lat = 0, lon = 0, sog = 0, cog = 0;
    uint64_t reports = 0;  // own position reports heard
    int64_t lastReportMs = 0;
    bool lastHadFix = false;  // the last report's position was available
    // The last position that was available, with its time.
    bool hasFix = false;
    double fixLat = 0, fixLon = 0;
    int64_t fixMs = 0;
    // From the own static reports (types 5 and 24): the MMSI they carried, name and call sign.
    bool hasStatic = false;
    uint32_t staticMmsi = 0;
    std::string name, callSign;
    int64_t staticMs = 0;
};

// What a station heard is, from the messages it sends (and a SART from its MMSI, 970xxxxxx), so
// that a plot can draw each its own way.
enum class OnAirStationKind : uint8_t {
    kUnknown,
    kClassA,           // types 1, 2, 3, 5
    kClassB,           // types 18, 19, 24
    kBaseStation,      // type 4
    kAidToNavigation,  // type 21
    kSarAircraft,      // type 9
    kSart,             // MMSI 970xxxxxx, whatever it sends
    kLongRange,        // type 27, while nothing tells more
};
// "class-a", "class-b", "base-station", "aid-to-navigation", "sar-aircraft", "sart", "long-range",
// "unknown".
std::string_view StationKindName(OnAirStationKind kind);
// An AIS search and rescue transmitter's MMSI: 970xxxxxx.
inline bool IsSartMmsi(uint32_t mmsi) { return mmsi / 1000000u == 970u; }

// Each MMSI that the unit's own position reports carried.
struct OnAirOwnMmsi {
    uint32_t mmsi = 0;
    uint64_t reports = 0;
    int64_t firstMs = 0, lastMs = 0;
};

struct OnAirVessel {
    uint32_t mmsi = 0;
    OnAirStationKind kind = OnAirStationKind::kUnknown;
    std::string name;      // empty until a static report gives one
    std::string callSign;
    bool hasPosition = false;  // some position report was heard
    double lat = 0, lon = 0, sog = 0, cog = 0;  // as last reported, "not available" as such
    uint64_t messages = 0;
    uint8_t lastType = 0;
    int64_t firstMs = 0, lastMs = 0;
    // In a snapshot: from the own position, when both positions are known and current.
    std::optional<GreatCircle> fromOwn;
};

// An alarm the unit raised ($--ALR), or a SART heard saying "SART ACTIVE" (id "SART", the SART's
// MMSI in `mmsi` and in the text).
struct OnAirAlarm {
    std::string id;        // "026", as sent; "SART" for a SART heard
    uint32_t mmsi = 0;     // the SART's
    bool active = false;
    bool acknowledged = false;
    std::string text;
    std::string time;      // the sentence's hhmmss.ss
    uint64_t reports = 0;
    int64_t lastMs = 0;
};

// A text the unit sent ($--TXT), or a safety-related broadcast heard (type 14, "SART TEST"
// included), then with the sender's MMSI.
struct OnAirText {
    std::string text;      // the parts of a multi-sentence text joined
    uint32_t mmsi = 0;     // a broadcast's sender; 0 for the unit's own texts
    uint8_t id = 0;
    uint64_t count = 0;    // the same text again counts here instead of adding a line
    int64_t lastMs = 0;
    // What was heard: 14 safety broadcast, 12 addressed safety text, 22 channel management; 0 for
    // the unit's own texts ($--TXT).
    uint8_t messageType = 0;
    uint32_t destMmsi = 0;  // an addressed text's destination
    bool toOwn = false;     // addressed to the MMSI the unit's own reports carry
};

struct OnAirCounts {
    uint64_t lines = 0;          // every non-empty line
    uint64_t badChecksum = 0;    // sentences whose checksum is wrong or missing
    uint64_t aisMessages = 0;    // whole AIS messages decoded
    uint64_t ownMessages = 0;
    uint64_t heardMessages = 0;
    uint64_t alarms = 0;         // $--ALR read
    uint64_t texts = 0;          // $--TXT read
    uint64_t broadcasts = 0;     // safety-related broadcasts heard (type 14), SARTs' included
    uint64_t addressedTexts = 0; // addressed safety-related texts heard (type 12)
    uint64_t channelManagement = 0;  // channel management heard (type 22)
    uint64_t malformed = 0;      // right checksum, but not readable (AIS or ALR/TXT)
    uint64_t partsDropped = 0;   // multi-sentence AIS messages given up (a part lost or out of order)
    uint64_t otherSentences = 0; // any other sentence with a good checksum (replies, ...)
};

struct OnAirSnapshot {
    int64_t nowMs = 0;
    GpsState gps = GpsState::kUnknown;
    std::optional<OnAirOwn> own;          // none until an own position or static report is heard
    std::vector<OnAirOwnMmsi> ownMmsis;   // by first heard
    std::vector<OnAirVessel> vessels;     // heard within the limit, by MMSI
    std::vector<OnAirAlarm> alarms;       // reported within the limit, by id
    std::vector<OnAirText> texts;         // within the limit, oldest first
    // Over the whole session: how far the unit hears, in each direction.
    ReceptionReport reception;
    uint32_t messagesPerMinute = 0;       // AIS messages in the last 60 s, own and heard
    uint32_t heardPerMinute = 0;
    OnAirCounts counts;
    // Stations heard within the forgetting time: those in `vessels` and those that made room for
    // newer ones since (up to OnAirLimits::maxCountedOnly of them). Never fewer than vessels.size().
    uint64_t stationsHeard = 0;
    // Stations still current went uncounted for the cap: more than stationsHeard were heard.
    bool heardAtLeast = false;

    // The alarms whose last report said active.
    size_t ActiveAlarms() const;
    // More stations were heard than `vessels` lists.
    bool MoreHeardThanListed() const { return heardAtLeast || stationsHeard > vessels.size(); }
    // How every summary writes the count: "2153", or "30000+" for a lower bound.
    std::string StationsHeardText() const;
};

class OnAirTracker {
public:
    explicit OnAirTracker(const OnAirLimits& limits = {});
    // The index holds iterators into the tracker's own lists: a copy would point into another's.
    // A move keeps the nodes, so the iterators stay good.
    OnAirTracker(const OnAirTracker&) = delete;
    OnAirTracker& operator=(const OnAirTracker&) = delete;
    OnAirTracker(OnAirTracker&&) = default;
    OnAirTracker& operator=(OnAirTracker&&) = default;

    // One received line, with or without its line end, at `nowMs`.
    void AddLine(std::string_view line, int64_t nowMs);
    // The same, giving the decoder's answer and, for kMessage, the message it decoded from the
    // line, so that a caller that prints the messages does not decode them a second time.
    AisResult AddLine(std::string_view line, int64_t nowMs, AisMessage& decoded);

    OnAirSnapshot Snapshot(int64_t nowMs) const;

    // Whether an own position report carried `mmsi` at or after `sinceMs`.
    bool OwnMmsiHeard(uint32_t mmsi, int64_t sinceMs) const;
    const OnAirCounts& Counts() const { return m_counts; }

private:
    struct PendingText {
        bool used = false;
        uint8_t id = 0, total = 0, next = 0;
        std::string text;
    };
    struct MinuteBucket {
        int64_t second = INT64_MIN;
        uint32_t all = 0, heard = 0;
    };

    void AddMessage(const AisMessage& m, int64_t nowMs);
    void AddOwn(const AisMessage& m, int64_t nowMs);
    void AddHeard(const AisMessage& m, int64_t nowMs);
    OnAirVessel& VesselFor(uint32_t mmsi, int64_t nowMs);
    void AddBroadcast(const AisMessage& m, int64_t nowMs);
    void AddAddressedText(const AisMessage& m, int64_t nowMs);
    void AddChannelManagement(const AisMessage& m, int64_t nowMs);
    void AddAlarm(const AlarmSentence& alarm, int64_t nowMs);
    OnAirAlarm& AlarmFor(std::string_view id, uint32_t mmsi);
    void AddText(const TextSentence& part, int64_t nowMs);
    // `heard`: what a text heard on the air carries besides (its type, an addressed one's destination).
    void KeepText(std::string text, uint8_t id, uint32_t mmsi, int64_t nowMs, const OnAirText& heard = {});
    void CountMinute(bool heard, int64_t nowMs);
    void Prune(int64_t nowMs);
    bool OwnCurrent(int64_t nowMs) const;
    // An own position to measure from: the last own report had one, and it is current.
    bool OwnFixCurrent(int64_t nowMs) const { return OwnCurrent(nowMs) && m_own.lastHadFix; }

    void CountOnly(uint32_t mmsi, int64_t lastMs, int64_t nowMs);
    uint64_t CountedOnly(int64_t nowMs) const;

    OnAirLimits m_limits;
    AisDecoder m_decoder;
    OnAirCounts m_counts;
    bool m_ownHeard = false;
    OnAirOwn m_own;
    std::vector<OnAirOwnMmsi> m_ownMmsis;
    // Stations heard, least recently heard first, found through the index by MMSI: finding one,
    // moving it to the back, making room and forgetting the oldest each take constant time.
    std::list<OnAirVessel> m_vessels;
    std::unordered_map<uint32_t, std::list<OnAirVessel>::iterator> m_vesselIndex;
    // Those that made room: MMSI and last heard, in the order they went, the same way (one heard
    // again leaves in constant time; the cap and forgetting take them from the front).
    struct CountedStation {
        uint32_t mmsi = 0;
        int64_t lastMs = 0;
    };
    std::list<CountedStation> m_countedOnly;
    std::unordered_map<uint32_t, std::list<CountedStation>::iterator> m_countedIndex;
    // The last heard of the stations dropped for the cap while still current: until it too is
    // forgotten, the count is a lower bound.
    bool m_droppedCurrent = false;
    int64_t m_droppedLastMs = 0;
    std::vector<OnAirAlarm> m_alarms;
    std::vector<OnAirText> m_texts;
    PendingText m_pendingText;
    std::array<MinuteBucket, 60> m_minute{};
    ReceptionCheck m_reception;
};
