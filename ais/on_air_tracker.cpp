#include "ais/on_air_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/escaped_text.h"

namespace {

using F = AisField;

bool IsPositionReport(uint8_t type) {
    switch (type) {
        case 1: case 2: case 3: case 4: case 9: case 18: case 19: case 21: case 27: return true;
        default: return false;
    }
}

// What the message tells of its sender; a long-range report only while nothing better is known.
OnAirStationKind KindOf(const AisMessage& m, OnAirStationKind known) {
    // The number decides before the type, because a SART sends type 1 like a class A ship.
    if (IsSartMmsi(m.Mmsi())) return OnAirStationKind::kSart;
    switch (m.type) {
        case 1: case 2: case 3: case 5: return OnAirStationKind::kClassA;
        case 18: case 19: case 24: return OnAirStationKind::kClassB;
        case 4: return OnAirStationKind::kBaseStation;
        case 9: return OnAirStationKind::kSarAircraft;
        case 21: return OnAirStationKind::kAidToNavigation;
        case 27: return known == OnAirStationKind::kUnknown ? OnAirStationKind::kLongRange : known;
        default: return known;
    }
}

// A position a chart could show: both carried, neither "not available", both on the globe.
bool ValidPosition(const AisMessage& m) {
    if (!m.Available(F::kLat) || !m.Available(F::kLon)) return false;
    return std::fabs(m.Value(F::kLat)) <= 90.0 && std::fabs(m.Value(F::kLon)) <= 180.0;
}

// Each type says "not available" in its own raw number (type 27's course is 511): one value for all.
double ValueOr(const AisMessage& m, F field, double notAvailable) { return m.Available(field) ? m.Value(field) : notAvailable; }

// The station's name as the message gives it; a type 21 name runs on into its extension.
std::string NameOf(const AisMessage& m) {
    std::string name(m.Text(F::kName));
    if (m.type == 21 && m.Has(F::kNameExtension)) name += m.Text(F::kNameExtension);
    return name;
}

bool CarriesName(const AisMessage& m) {
    // Has matters for type 24, which comes in two parts: the name in one, the call sign in the
    // other.
    return (m.type == 5 || m.type == 19 || m.type == 21 || m.type == 24) && m.Has(F::kName);
}
bool CarriesCallSign(const AisMessage& m) { return (m.type == 5 || m.type == 24) && m.Has(F::kCallSign); }

// "SART ACTIVE", as a SART sends it once it is switched on; "SART TEST" is its test.
bool SaysSartActive(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text.starts_with("SART ACTIVE");
}

// What a text heard on the air carries besides its words.
OnAirText HeardText(uint8_t type, uint32_t dest = 0, bool toOwn = false) {
    OnAirText t;
    t.messageType = type;
    t.destMmsi = dest;
    t.toOwn = toOwn;
    return t;
}

// Rounds down for negative times too: -1 ms is second -1 and -1001 ms is second -2. Plain division
// would put -1 ms into second 0 and make that second twice as long.
int64_t FloorSecond(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// An entry exactly maxAgeMs old still counts, and so does one stamped later than nowMs, whose age
// is negative.
bool Older(int64_t lastMs, int64_t nowMs, int64_t maxAgeMs) { return nowMs - lastMs > maxAgeMs; }

// Drops the least recently heard until `items` is within `cap`.
template <class T, class LastOf>
void Cap(std::vector<T>& items, size_t cap, LastOf lastOf) {
    while (items.size() > cap) {
        // Among equal times the one stored first goes. Erasing moves the items behind it, so a
        // reference into the list must not be used after Cap.
        auto oldest = std::min_element(items.begin(), items.end(),
                                       [&](const T& a, const T& b) { return lastOf(a) < lastOf(b); });
        items.erase(oldest);
    }
}

}  // namespace

std::string_view StationKindName(OnAirStationKind kind) {
    switch (kind) {
        case OnAirStationKind::kClassA: return "class-a";
        case OnAirStationKind::kClassB: return "class-b";
        case OnAirStationKind::kBaseStation: return "base-station";
        case OnAirStationKind::kAidToNavigation: return "aid-to-navigation";
        case OnAirStationKind::kSarAircraft: return "sar-aircraft";
        case OnAirStationKind::kSart: return "sart";
        case OnAirStationKind::kLongRange: return "long-range";
        case OnAirStationKind::kUnknown: break;
    }
    return "unknown";
}

std::string_view GpsStateName(GpsState state) {
    switch (state) {
        case GpsState::kFix: return "fix";
        case GpsState::kNoFix: return "no-fix";
        case GpsState::kUnknown: break;
    }
    return "unknown";
}

size_t OnAirSnapshot::ActiveAlarms() const {
    return static_cast<size_t>(std::count_if(alarms.begin(), alarms.end(), [](const OnAirAlarm& a) { return a.active; }));
}

std::string OnAirSnapshot::StationsHeardText() const {
    return std::to_string(stationsHeard) + (heardAtLeast ? "+" : "");
}

OnAirTracker::OnAirTracker(const OnAirLimits& limits) : m_limits(limits) {}

void OnAirTracker::AddLine(std::string_view line, int64_t nowMs) {
    AisMessage message;
    AddLine(line, nowMs, message);
}

AisResult OnAirTracker::AddLine(std::string_view line, int64_t nowMs, AisMessage& message) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.empty()) return AisResult::kNotAis;
    ++m_counts.lines;

    const uint64_t droppedBefore = m_decoder.Dropped();
    const AisResult ais = m_decoder.Decode(line, message);
    m_counts.partsDropped += m_decoder.Dropped() - droppedBefore;
    switch (ais) {
        case AisResult::kMessage: AddMessage(message, nowMs); break;
        case AisResult::kBadChecksum: ++m_counts.badChecksum; break;
        case AisResult::kMalformed:
        case AisResult::kTruncated: ++m_counts.malformed; break;
        case AisResult::kPartStored:
        case AisResult::kOrphanPart:
        case AisResult::kUnsupported: break;
        case AisResult::kNotAis: {
            AlarmSentence alarm;
            TextSentence text;
            AlertParse r = ParseAlarmSentence(line, alarm);
            if (r == AlertParse::kOk) {
                AddAlarm(alarm, nowMs);
            } else if (r == AlertParse::kNotThis && (r = ParseTextSentence(line, text)) == AlertParse::kOk) {
                AddText(text, nowMs);
            } else if (r == AlertParse::kNotThis) {
                const SentenceChecksum sum = CheckSentenceChecksum(line);
                if (sum == SentenceChecksum::kBad) ++m_counts.badChecksum;
                if (sum == SentenceChecksum::kGood) ++m_counts.otherSentences;
            }
            if (r == AlertParse::kBadChecksum) ++m_counts.badChecksum;
            if (r == AlertParse::kMalformed) ++m_counts.malformed;
            break;
        }
    }
    Prune(nowMs);
    return ais;
}

void OnAirTracker::AddMessage(const AisMessage& m, int64_t nowMs) {
    ++m_counts.aisMessages;
    if (m.origin == AisOrigin::kOwn) {
        ++m_counts.ownMessages;
        AddOwn(m, nowMs);
    } else {
        ++m_counts.heardMessages;
        AddHeard(m, nowMs);
    }
    CountMinute(m.origin == AisOrigin::kHeard, nowMs);
}

void OnAirTracker::AddOwn(const AisMessage& m, int64_t nowMs) {
    // Position and static data are handled apart, since a type 19 or 21 message can carry both.
    if (IsPositionReport(m.type) && m.Has(F::kLat) && m.Has(F::kLon)) {
        m_ownHeard = true;
        m_own.mmsi = m.Mmsi();
        m_own.lat = m.Value(F::kLat);
        m_own.lon = m.Value(F::kLon);
        m_own.sog = ValueOr(m, F::kSog, kAisSogNotAvailable);
        m_own.cog = ValueOr(m, F::kCog, kAisCogNotAvailable);
        ++m_own.reports;
        m_own.lastReportMs = nowMs;
        // lat and lon follow the latest report even when it has no usable position, while fixLat,
        // fixLon and fixMs keep the last good one. Anything that measures from the fix must
        // therefore check lastHadFix or its age first.
        m_own.lastHadFix = ValidPosition(m);
        if (m_own.lastHadFix) {
            m_own.hasFix = true;
            m_own.fixLat = m_own.lat;
            m_own.fixLon = m_own.lon;
            m_own.fixMs = nowMs;
        }
        auto it = std::find_if(m_ownMmsis.begin(), m_ownMmsis.end(), [&](const OnAirOwnMmsi& o) { return o.mmsi == m.Mmsi(); });
        if (it == m_ownMmsis.end()) {
            m_ownMmsis.push_back({m.Mmsi(), 0, nowMs, nowMs});
            // push_back may have moved the storage, so the iterator is taken afresh.
            it = m_ownMmsis.end() - 1;
        }
        ++it->reports;
        it->lastMs = nowMs;
        // Must stay last here, as it can invalidate `it`. Age does not remove entries from this
        // list; only the cap does.
        Cap(m_ownMmsis, m_limits.maxOwnMmsis, [](const OnAirOwnMmsi& o) { return o.lastMs; });
    }
    if (CarriesName(m) || CarriesCallSign(m)) {
        m_ownHeard = true;
        if (m_own.hasStatic && m_own.staticMmsi != m.Mmsi()) {
            // A new identity: what the old one was called says nothing about it.
            m_own.name.clear();
            m_own.callSign.clear();
        }
        m_own.hasStatic = true;
        m_own.staticMmsi = m.Mmsi();
        m_own.staticMs = nowMs;
        // Only what this message carries is replaced, so a name and a call sign arriving in
        // separate messages build up side by side. After a change of MMSI the other one stays
        // empty until it is sent.
        if (CarriesName(m)) m_own.name = NameOf(m);
        if (CarriesCallSign(m)) m_own.callSign = std::string(m.Text(F::kCallSign));
    }
}

OnAirVessel& OnAirTracker::VesselFor(uint32_t mmsi, int64_t nowMs) {
    // Its caller marks it heard at nowMs: it goes to the back, the most recently heard.
    if (const auto found = m_vesselIndex.find(mmsi); found != m_vesselIndex.end()) {
        m_vessels.splice(m_vessels.end(), m_vessels, found->second);
        return *found->second;
    }
    if (const auto counted = m_countedIndex.find(mmsi); counted != m_countedIndex.end()) {
        m_countedOnly.erase(counted->second);
        m_countedIndex.erase(counted);
    }
    if (m_vessels.size() >= m_limits.maxVessels) {
        // A full table: the least recently heard makes room, its node reused (the table never grows).
        const auto oldest = m_vessels.begin();
        m_vesselIndex.erase(oldest->mmsi);
        CountOnly(oldest->mmsi, oldest->lastMs, nowMs);
        *oldest = OnAirVessel{};
        m_vessels.splice(m_vessels.end(), m_vessels, oldest);
    } else {
        if (m_vesselIndex.empty()) m_vesselIndex.reserve(std::min<size_t>(m_limits.maxVessels, 1024));
        m_vessels.emplace_back();
    }
    const auto it = std::prev(m_vessels.end());
    m_vesselIndex.emplace(mmsi, it);
    it->mmsi = mmsi;
    it->firstMs = nowMs;
    return *it;
}

void OnAirTracker::CountOnly(uint32_t mmsi, int64_t lastMs, int64_t nowMs) {
    m_countedOnly.push_back({mmsi, lastMs});
    m_countedIndex.emplace(mmsi, std::prev(m_countedOnly.end()));
    while (m_countedOnly.size() > m_limits.maxCountedOnly) {
        const CountedStation& oldest = m_countedOnly.front();
        if (!Older(oldest.lastMs, nowMs, m_limits.vesselMaxAgeMs) && (!m_droppedCurrent || oldest.lastMs > m_droppedLastMs)) {
            m_droppedCurrent = true;
            m_droppedLastMs = oldest.lastMs;
        }
        m_countedIndex.erase(oldest.mmsi);
        m_countedOnly.pop_front();
    }
}

uint64_t OnAirTracker::CountedOnly(int64_t nowMs) const {
    // Oldest first: those forgotten since the last line are at the front.
    uint64_t forgotten = 0;
    for (auto it = m_countedOnly.begin(); it != m_countedOnly.end() && Older(it->lastMs, nowMs, m_limits.vesselMaxAgeMs); ++it) {
        ++forgotten;
    }
    return m_countedOnly.size() - forgotten;
}

void OnAirTracker::AddHeard(const AisMessage& m, int64_t nowMs) {
    const bool position = IsPositionReport(m.type) && m.Has(F::kLat) && m.Has(F::kLon);
    if (position && ValidPosition(m)) {
        if (OwnFixCurrent(nowMs)) {
            m_reception.Add(m_own.fixLat, m_own.fixLon, m.Value(F::kLat), m.Value(F::kLon), m.channel);
        } else {
            m_reception.AddWithoutOwnPosition();
        }
    }
    if (m.type == 14) AddBroadcast(m, nowMs);
    if (m.type == 12) AddAddressedText(m, nowMs);
    if (m.type == 22) AddChannelManagement(m, nowMs);
    if (m_limits.maxVessels == 0) return;

    OnAirVessel& v = VesselFor(m.Mmsi(), nowMs);
    ++v.messages;
    v.lastMs = nowMs;
    v.lastType = m.type;
    v.kind = KindOf(m, v.kind);
    if (position) {
        v.hasPosition = true;
        v.lat = m.Value(F::kLat);
        v.lon = m.Value(F::kLon);
        v.sog = ValueOr(m, F::kSog, kAisSogNotAvailable);
        v.cog = ValueOr(m, F::kCog, kAisCogNotAvailable);
    }
    // An auxiliary craft's part B carries its mothership, not a call sign of its own.
    if (CarriesName(m)) v.name = NameOf(m);
    if (CarriesCallSign(m)) v.callSign = std::string(m.Text(F::kCallSign));
}

void OnAirTracker::AddBroadcast(const AisMessage& m, int64_t nowMs) {
    ++m_counts.broadcasts;
    const uint32_t mmsi = m.Mmsi();
    const std::string from = "MMSI " + std::to_string(mmsi);
    if (IsSartMmsi(mmsi) && SaysSartActive(m.Text(F::kText))) {
        OnAirAlarm& a = AlarmFor("SART", mmsi);
        a.active = true;
        a.acknowledged = false;
        a.text = "SART ACTIVE, " + from;
        a.time.clear();
        ++a.reports;
        a.lastMs = nowMs;
        Cap(m_alarms, m_limits.maxAlarms, [](const OnAirAlarm& x) { return x.lastMs; });
        return;
    }
    // Six-bit text holds a backslash: escaped as every outside text is, never read as an escape.
    KeepText(from + ": " + EscapeControls(m.Text(F::kText)), 0, mmsi, nowMs, HeardText(14));
}

void OnAirTracker::AddAddressedText(const AisMessage& m, int64_t nowMs) {
    ++m_counts.addressedTexts;
    const uint32_t dest = static_cast<uint32_t>(m.Value(F::kDestMmsi));
    // The unit's own MMSI is what its own reports carry.
    const bool toOwn = m_own.reports > 0 ? dest == m_own.mmsi : m_own.hasStatic && dest == m_own.staticMmsi;
    const std::string to = toOwn ? " to this unit (MMSI " + std::to_string(dest) + ")" : " to MMSI " + std::to_string(dest);
    KeepText("MMSI " + std::to_string(m.Mmsi()) + to + ": " + EscapeControls(m.Text(F::kText)), 0, m.Mmsi(), nowMs,
             HeardText(12, dest, toOwn));
}

void OnAirTracker::AddChannelManagement(const AisMessage& m, int64_t nowMs) {
    ++m_counts.channelManagement;
    const auto number = [&](F f) { return std::to_string(static_cast<uint64_t>(m.Value(f))); };
    const auto corner = [&](F lat, F lon) {
        char text[48];
        std::snprintf(text, sizeof text, "%.4f %c %.4f %c", std::fabs(m.Value(lat)), m.Value(lat) < 0 ? 'S' : 'N',
                      std::fabs(m.Value(lon)), m.Value(lon) < 0 ? 'W' : 'E');
        return std::string(text);
    };
    std::string text = "channel management from MMSI " + std::to_string(m.Mmsi()) + ": channels " + number(F::kChannelA) +
                       " and " + number(F::kChannelB) + ", tx/rx mode " + number(F::kTxRx) +
                       (m.Value(F::kPower) != 0 ? ", low power" : ", high power");
    if (m.Value(F::kAddressed) != 0) {
        text += ", for MMSI " + number(F::kDest1) + " and " + number(F::kDest2);
    } else {
        text += ", area " + corner(F::kSwLat, F::kSwLon) + " to " + corner(F::kNeLat, F::kNeLon);
    }
    KeepText(std::move(text), 0, m.Mmsi(), nowMs, HeardText(22));
}

void OnAirTracker::AddAlarm(const AlarmSentence& alarm, int64_t nowMs) {
    ++m_counts.alarms;
    // MMSI 0 marks an alarm of the unit itself. A report with condition V updates the same entry
    // and leaves it listed as inactive until it ages out.
    OnAirAlarm* it = &AlarmFor(alarm.id, 0);
    it->active = alarm.active;
    it->acknowledged = alarm.acknowledged;
    it->text = alarm.text;
    it->time = alarm.time;
    ++it->reports;
    it->lastMs = nowMs;
    Cap(m_alarms, m_limits.maxAlarms, [](const OnAirAlarm& a) { return a.lastMs; });
}

OnAirAlarm& OnAirTracker::AlarmFor(std::string_view id, uint32_t mmsi) {
    auto it = std::find_if(m_alarms.begin(), m_alarms.end(), [&](const OnAirAlarm& a) { return a.id == id && a.mmsi == mmsi; });
    if (it != m_alarms.end()) return *it;
    // May take the list one over its limit. Callers set lastMs and only then call Cap, which would
    // otherwise judge the new entry by an unset time.
    OnAirAlarm& a = m_alarms.emplace_back();
    a.id = std::string(id);
    a.mmsi = mmsi;
    return a;
}

void OnAirTracker::AddText(const TextSentence& part, int64_t nowMs) {
    // Counts sentences, so a text in three parts adds 3.
    ++m_counts.texts;
    // A single-part text goes straight through and leaves a text still being joined untouched.
    if (part.total == 1) {
        KeepText(part.text, part.id, 0, nowMs);
        return;
    }
    // Parts join when they come in order with the same id and count; anything else starts over,
    // so two texts are never mixed and a text with a part lost is not shown.
    PendingText& p = m_pendingText;
    // After parts 1 and 2 of 3, next is 3. If part 2 comes again it doesn't match, the pending
    // text is dropped, and the part 3 that follows is ignored too; only a new part 1 starts again.
    const bool continues = p.used && p.id == part.id && p.total == part.total && p.next == part.number;
    if (!continues) {
        p = {};
        if (part.number != 1) return;
        p.used = true;
        p.id = part.id;
        p.total = part.total;
        // Lets the first part run through the same append and step below as the later ones.
        p.next = 1;
    }
    // The length is tested before appending, so the last part let in can carry the text past 480
    // characters. Parts after that are left out but still counted, so the text completes normally.
    if (p.text.size() < 4 * kAlertMaxText) p.text += part.text;
    if (part.number == part.total) {
        KeepText(std::move(p.text), p.id, 0, nowMs);
        p = {};
    } else {
        ++p.next;
    }
}

void OnAirTracker::KeepText(std::string text, uint8_t id, uint32_t mmsi, int64_t nowMs, const OnAirText& heard) {
    auto it = std::find_if(m_texts.begin(), m_texts.end(), [&](const OnAirText& t) { return t.text == text; });
    OnAirText entry{std::move(text), mmsi, id, 0, nowMs};
    if (it != m_texts.end()) {
        entry.count = it->count;
        m_texts.erase(it);
    }
    ++entry.count;
    entry.messageType = heard.messageType;
    entry.destMmsi = heard.destMmsi;
    entry.toOwn = heard.toOwn;
    m_texts.push_back(std::move(entry));
    if (m_texts.size() > m_limits.maxTexts) m_texts.erase(m_texts.begin());
}

void OnAirTracker::CountMinute(bool heard, int64_t nowMs) {
    const int64_t second = FloorSecond(nowMs);
    // Sixty buckets used as a ring: second 125 goes to slot 5, which may still hold second 65.
    // Adding 60 before the last remainder keeps the slot in range for negative seconds, where -1
    // gives 59.
    MinuteBucket& b = m_minute[static_cast<size_t>(((second % 60) + 60) % 60)];
    // A slot that holds another second is started anew, so old counts need no separate clearing.
    if (b.second != second) b = {second, 0, 0};
    ++b.all;
    if (heard) ++b.heard;
}

void OnAirTracker::Prune(int64_t nowMs) {
    // Least recently heard first: the forgotten are at the front, and the first one current ends it.
    while (!m_vessels.empty() && Older(m_vessels.front().lastMs, nowMs, m_limits.vesselMaxAgeMs)) {
        m_vesselIndex.erase(m_vessels.front().mmsi);
        m_vessels.pop_front();
    }
    while (!m_countedOnly.empty() && Older(m_countedOnly.front().lastMs, nowMs, m_limits.vesselMaxAgeMs)) {
        m_countedIndex.erase(m_countedOnly.front().mmsi);
        m_countedOnly.pop_front();
    }
    std::erase_if(m_alarms, [&](const OnAirAlarm& a) { return Older(a.lastMs, nowMs, m_limits.alarmMaxAgeMs); });
    std::erase_if(m_texts, [&](const OnAirText& t) { return Older(t.lastMs, nowMs, m_limits.textMaxAgeMs); });
}

bool OnAirTracker::OwnCurrent(int64_t nowMs) const {
    // Without the first test, lastReportMs would be taken for a real time before there was a
    // report. Static messages don't count here, only position reports.
    return m_own.reports > 0 && !Older(m_own.lastReportMs, nowMs, m_limits.ownMaxAgeMs);
}

OnAirSnapshot OnAirTracker::Snapshot(int64_t nowMs) const {
    OnAirSnapshot s;
    s.nowMs = nowMs;
    s.counts = m_counts;
    if (m_ownHeard) s.own = m_own;
    s.ownMmsis = m_ownMmsis;
    std::sort(s.ownMmsis.begin(), s.ownMmsis.end(),
              [](const OnAirOwnMmsi& a, const OnAirOwnMmsi& b) { return a.firstMs < b.firstMs; });
    if (OwnCurrent(nowMs)) s.gps = m_own.lastHadFix ? GpsState::kFix : GpsState::kNoFix;

    // Distances only from a fix that is still current.
    const bool ownFix = s.gps == GpsState::kFix;
    s.vessels.reserve(m_vessels.size());
    for (const OnAirVessel& v : m_vessels) {
        if (Older(v.lastMs, nowMs, m_limits.vesselMaxAgeMs)) continue;
        OnAirVessel copy = v;
        const bool vesselPosition = v.hasPosition && std::fabs(v.lat) <= 90.0 && std::fabs(v.lon) <= 180.0;
        if (ownFix && vesselPosition) copy.fromOwn = GreatCircleBetween(m_own.fixLat, m_own.fixLon, v.lat, v.lon);
        s.vessels.push_back(std::move(copy));
    }
    std::sort(s.vessels.begin(), s.vessels.end(), [](const OnAirVessel& a, const OnAirVessel& b) { return a.mmsi < b.mmsi; });
    s.stationsHeard = s.vessels.size() + CountedOnly(nowMs);
    s.heardAtLeast = m_droppedCurrent && !Older(m_droppedLastMs, nowMs, m_limits.vesselMaxAgeMs);

    for (const OnAirAlarm& a : m_alarms) {
        if (!Older(a.lastMs, nowMs, m_limits.alarmMaxAgeMs)) s.alarms.push_back(a);
    }
    std::sort(s.alarms.begin(), s.alarms.end(),
              [](const OnAirAlarm& a, const OnAirAlarm& b) { return a.id != b.id ? a.id < b.id : a.mmsi < b.mmsi; });
    for (const OnAirText& t : m_texts) {
        if (!Older(t.lastMs, nowMs, m_limits.textMaxAgeMs)) s.texts.push_back(t);
    }

    s.reception = m_reception.Report();
    if (ownFix) s.reception.hasOwnPosition = true;

    const int64_t second = FloorSecond(nowMs);
    for (const MinuteBucket& b : m_minute) {
        if (b.second <= second && b.second > second - 60) {
            s.messagesPerMinute += b.all;
            s.heardPerMinute += b.heard;
        }
    }
    return s;
}

// Answers from own position reports alone, as static messages don't enter m_ownMmsis. A report at
// exactly sinceMs counts, and an MMSI that the cap has dropped is no longer known.
bool OnAirTracker::OwnMmsiHeard(uint32_t mmsi, int64_t sinceMs) const {
    return std::any_of(m_ownMmsis.begin(), m_ownMmsis.end(),
                       [&](const OnAirOwnMmsi& o) { return o.mmsi == mmsi && o.lastMs >= sinceMs; });
}
