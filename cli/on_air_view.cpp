#include "cli/on_air_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/escaped_text.h"

namespace {

// Three decimals are a couple of metres: enough for "how far off".
double Rounded(double nm) { return std::round(nm * 1000.0) / 1000.0; }

// `format` may hold at most two conversions, both for doubles. With just one, `b` is passed all
// the same and printf ignores it. A result over 63 characters is cut.
std::string Format(const char* format, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The "not available" position, lat 91 and lon 181, falls outside these limits. So does a NaN,
// since each comparison with it is false.
bool OnGlobe(double lat, double lon) { return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0; }

std::string PositionText(double lat, double lon) {
    if (!OnGlobe(lat, lon)) return "position not available";
    return Format("%.5f ", std::fabs(lat)) + (lat < 0 ? "S" : "N") + Format(" %.5f ", std::fabs(lon)) + (lon < 0 ? "W" : "E");
}

std::string SpeedCourseText(double sog, double cog) {
    // Speeds come in tenths, and a tenth has no exact binary form, so the limit sits half a step
    // below the marker 102.3: from 102.25 up is "not available", while 102.2 is still a speed. The
    // course marker, 360, is a whole number and needs no such margin.
    const std::string speed = sog >= kAisSogNotAvailable - 0.05 ? "speed not available" : Format("%.1f kn", sog);
    const std::string course = cog >= kAisCogNotAvailable ? "course not available" : Format("course %.1f", cog);
    return speed + ", " + course;
}

std::string Age(int64_t nowMs, int64_t thenMs) { return Format("%.1f s ago", static_cast<double>(nowMs - thenMs) / 1000.0); }

// Names and call signs come off the air: six-bit text can carry a backslash, shown escaped as
// every outside text is, so that it never reads as an escaped byte.
std::string Quoted(const std::string& text) { return "\"" + EscapeControls(text) + "\""; }

}  // namespace

std::string StationsText(const OnAirSnapshot& s, StationsWording wording) {
    const std::string listed = std::to_string(s.vessels.size());
    if (s.MoreHeardThanListed()) {
        const std::string both = s.StationsHeardText() + " stations heard, " + listed + " listed";
        return wording == StationsWording::kSummaryLine ? "vessels: " + both : both;
    }
    if (wording == StationsWording::kSummaryLine) return "vessels heard: " + listed;
    return listed + (s.vessels.size() == 1 ? " station" : " stations");
}

nlohmann::ordered_json ReceptionToJson(const ReceptionReport& r) {
    nlohmann::ordered_json sectors = nlohmann::ordered_json::array();
    for (const ReceptionSector& sector : r.sectors) {
        sectors.push_back({{"from", sector.fromDeg}, {"to", sector.toDeg}, {"farthestNm", Rounded(sector.farthestNm)},
                           {"reports", sector.reports}});
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["ownPosition"] = r.hasOwnPosition;
    out["sectors"] = std::move(sectors);
    out["farthestNm"] = Rounded(r.farthestNm);
    // Without a counted report there is no farthest one, and a bearing of 0 would read as due
    // north; hence null.
    out["farthestBearing"] = r.reports > 0 ? nlohmann::ordered_json(r.farthestBearingDeg) : nlohmann::ordered_json(nullptr);
    out["reports"] = r.reports;
    out["channelA"] = r.channelA;
    out["channelB"] = r.channelB;
    out["withoutOwnPosition"] = r.withoutOwnPosition;
    out["beyondRange"] = r.implausible;
    out["summary"] = ReceptionSummary(r);
    return out;
}

nlohmann::ordered_json OnAirToJson(const OnAirSnapshot& s) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (s.own && s.own->reports > 0) {
        out["own"] = {{"mmsi", s.own->mmsi}, {"lat", s.own->lat}, {"lon", s.own->lon},
                      {"sog", s.own->sog},   {"cog", s.own->cog}, {"reports", s.own->reports}};
    } else {
        out["own"] = nullptr;
    }
    out["gps"] = std::string(GpsStateName(s.gps));
    nlohmann::ordered_json vessels = nlohmann::ordered_json::array();
    for (const OnAirVessel& v : s.vessels) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        item["mmsi"] = v.mmsi;
        item["kind"] = std::string(StationKindName(v.kind));
        item["name"] = v.name.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(v.name);
        item["lat"] = v.hasPosition ? nlohmann::ordered_json(v.lat) : nlohmann::ordered_json(nullptr);
        item["lon"] = v.hasPosition ? nlohmann::ordered_json(v.lon) : nlohmann::ordered_json(nullptr);
        item["distanceNm"] = v.fromOwn ? nlohmann::ordered_json(Rounded(v.fromOwn->distanceNm)) : nlohmann::ordered_json(nullptr);
        item["messages"] = v.messages;
        vessels.push_back(std::move(item));
    }
    out["vessels"] = std::move(vessels);
    out["stations"] = {{"heard", s.stationsHeard}, {"listed", s.vessels.size()}};
    if (s.heardAtLeast) out["stations"]["heardAtLeast"] = true;
    nlohmann::ordered_json alarms = nlohmann::ordered_json::array();
    for (const OnAirAlarm& a : s.alarms) alarms.push_back({{"id", a.id}, {"text", a.text}, {"active", a.active}});
    out["alarms"] = std::move(alarms);
    nlohmann::ordered_json texts = nlohmann::ordered_json::array();
    for (const OnAirText& t : s.texts) texts.push_back(t.text);
    out["texts"] = std::move(texts);
    out["reception"] = ReceptionToJson(s.reception);
    out["lines"] = s.counts.lines;
    out["badChecksum"] = s.counts.badChecksum;
    return out;
}

std::string OnAirToText(const OnAirSnapshot& s) {
    std::string out;
    if (s.own && s.own->reports > 0) {
        const OnAirOwn& o = *s.own;
        out += "own station: MMSI " + std::to_string(o.mmsi) + ", " + PositionText(o.lat, o.lon) + ", " +
               SpeedCourseText(o.sog, o.cog) + "; " + std::to_string(o.reports) + " reports, last " +
               Age(s.nowMs, o.lastReportMs) + "\n";
    } else {
        out += "own station: no own position report heard\n";
    }
    if (s.own && s.own->hasStatic) {
        out += "  name " + Quoted(s.own->name) + ", call sign " + Quoted(s.own->callSign) + " (static report of MMSI " +
               std::to_string(s.own->staticMmsi) + ", " + Age(s.nowMs, s.own->staticMs) + ")\n";
    }
    for (const OnAirOwnMmsi& m : s.ownMmsis) {
        if (s.ownMmsis.size() > 1) {
            out += "  own reports carried MMSI " + std::to_string(m.mmsi) + " " + std::to_string(m.reports) + " times, last " +
                   Age(s.nowMs, m.lastMs) + "\n";
        }
    }
    out += "gps: " + std::string(GpsStateName(s.gps)) + "\n";
    out += StationsText(s, StationsWording::kSummaryLine) + "\n";
    for (const OnAirVessel& v : s.vessels) {
        const std::string name = v.name.empty() ? "-" : EscapeControls(v.name);
        char head[160];
        std::snprintf(head, sizeof head, "  %09u  %-17s  %-20s  ", v.mmsi, std::string(StationKindName(v.kind)).c_str(),
                      name.c_str());
        out += head;
        out += v.hasPosition ? PositionText(v.lat, v.lon) : "no position yet";
        if (v.fromOwn) out += Format(", %.2f nm bearing %.0f", v.fromOwn->distanceNm, v.fromOwn->bearingDeg);
        out += "; " + std::to_string(v.messages) + (v.messages == 1 ? " message" : " messages") + ", last " +
               Age(s.nowMs, v.lastMs) + "\n";
    }
    out += "alarms: " + std::to_string(s.ActiveAlarms()) + " active\n";
    for (const OnAirAlarm& a : s.alarms) {
        out += "  " + a.id + (a.active ? " active" : " not active") + (a.acknowledged ? ", acknowledged" : "") + ": " +
               a.text + " (" + Age(s.nowMs, a.lastMs) + ")\n";
    }
    out += "texts: " + std::to_string(s.texts.size()) + "\n";
    for (const OnAirText& t : s.texts) out += "  " + t.text + " (" + Age(s.nowMs, t.lastMs) + ")\n";
    out += "reception: " + ReceptionSummary(s.reception);
    // Without an own position the check counted nothing: the summary has said how many were heard.
    if (s.reception.hasOwnPosition) {
        out += " (" + std::to_string(s.reception.reports) + " reports, " + std::to_string(s.reception.channelA) +
               " on channel A, " + std::to_string(s.reception.channelB) + " on B)";
    }
    out += "\n";
    out += "lines: " + std::to_string(s.counts.lines) + ", bad checksum: " + std::to_string(s.counts.badChecksum) +
           ", AIS messages: " + std::to_string(s.counts.aisMessages) + " (" + std::to_string(s.messagesPerMinute) +
           " in the last minute), multi-sentence messages dropped: " + std::to_string(s.counts.partsDropped) + "\n";
    return out;
}

std::string LiveStatusText(const OnAirSnapshot& s, bool replay) {
    const int64_t seconds = std::max<int64_t>(s.nowMs, 0) / 1000;
    char clock[48];
    std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    std::string out = std::string(replay ? "played " : "listened ") + clock + ": " +
                      StationsText(s, StationsWording::kStatusLine) + ", " + std::to_string(s.counts.lines) +
                      (s.counts.lines == 1 ? " line; " : " lines; ");
    if (s.own && s.own->reports > 0) {
        out += "own MMSI " + std::to_string(s.own->mmsi) + " " + PositionText(s.own->lat, s.own->lon) + ", " +
               Age(s.nowMs, s.own->lastReportMs);
    } else {
        out += "no own report yet";
    }
    return out;
}
