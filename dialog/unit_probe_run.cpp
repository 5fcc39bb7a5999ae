#include "unit_probe_run.h"

#include <algorithm>
#include <cstdio>

#include "protocol/line_description.h"
#include "protocol/record_text.h"
#include "serial/unit_probe.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// "MMSI 412345678, SEA STAR, version 0140": the unit's texts made safe to show.
QString UnitDetail(const DeviceConfig& d) {
    char mmsi[16];
    std::snprintf(mmsi, sizeof mmsi, "%09u", static_cast<unsigned>(d.mmsi));
    QString detail = QStringLiteral("MMSI %1").arg(QString::fromLatin1(mmsi));
    const std::string name = EscapeForDisplay(RecordText(d.name));
    if (!name.empty()) detail += QStringLiteral(", ") + Utf8(name);
    const std::string version = EscapeForDisplay(RecordText(d.version));
    if (!version.empty()) detail += QStringLiteral(", version ") + Utf8(version);
    return detail;
}

QString Why(ProbeStatus status, const std::string& reason) {
    const char* chinese = "";
    switch (status) {
        case ProbeStatus::kUnit: return {};
        case ProbeStatus::kSilent: chinese = "无应答"; break;
        case ProbeStatus::kBusy: chinese = "被占用"; break;
        case ProbeStatus::kDenied: chinese = "无权限"; break;
        case ProbeStatus::kFailed: chinese = "无法打开"; break;
    }
    return QStringLiteral("%1: %2 (%3)").arg(QString::fromLatin1(ProbeStatusName(status)), Utf8(reason), QString::fromUtf8(chinese));
}

}  // namespace

std::vector<FindOutcome> ProbeCandidates(const std::vector<FindCandidate>& candidates) {
    std::vector<std::string> devices;
    for (const FindCandidate& c : candidates) devices.push_back(c.device);
    const std::vector<ProbeResult> results = devices.empty() ? std::vector<ProbeResult>{} : ProbeUnits(devices, {});

    std::vector<FindOutcome> outcomes;
    for (size_t i = 0; i < candidates.size() && i < results.size(); ++i) {
        const ProbeResult& r = results[i];
        FindOutcome o;
        o.candidate = candidates[i];
        o.unit = r.status == ProbeStatus::kUnit;
        o.status = QString::fromLatin1(ProbeStatusName(r.status));
        o.detail = o.unit ? UnitDetail(r.config) : Why(r.status, r.reason);
        outcomes.push_back(std::move(o));
    }
    std::stable_partition(outcomes.begin(), outcomes.end(), [](const FindOutcome& o) { return o.unit; });
    return outcomes;
}
