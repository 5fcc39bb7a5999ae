/*
 * Probes candidate ports for units and gives one outcome per candidate, those that answered as a
 * unit first. A candidate that another program has open is settled as busy without being probed.
 * The rest go to ProbeUnits in one call, and its results are put back by position. Each result
 * then becomes a status and a detail text: the unit's identity, or why none was found.
 */
#include "unit_probe_run.h"

#include <algorithm>
#include <cstdio>

#include "port_holders.h"
#include "protocol/line_description.h"
#include "protocol/record_text.h"
#include "serial/unit_probe.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// "MMSI 412345678, SEA STAR, version 0140": the unit's texts made safe to show.
QString UnitDetail(const DeviceConfig& d) {
    char mmsi[16];
    // Leading zeros are kept to fill nine digits: 2345678 shows as 002345678.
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
    // The three-argument arg fills every place in one pass, so a "%3" inside the reason stays as
    // text.
    return QStringLiteral("%1: %2 (%3)").arg(QString::fromLatin1(ProbeStatusName(status)), Utf8(reason), QString::fromUtf8(chinese));
}

}  // namespace

std::vector<FindOutcome> ProbeCandidates(const std::vector<FindCandidate>& candidates) {
    std::vector<FindOutcome> outcomes(candidates.size());
    std::vector<std::string> devices;
    std::vector<size_t> probed;  // which outcome each probed device fills
    for (size_t i = 0; i < candidates.size(); ++i) {
        outcomes[i].candidate = candidates[i];
        // A program that holds the port without a lock would still get the burst: not sent.
        if (const std::optional<PortHolder> holder = OtherHolderOf(candidates[i].device)) {
            outcomes[i].status = QString::fromLatin1(ProbeStatusName(ProbeStatus::kBusy));
            outcomes[i].detail = Why(ProbeStatus::kBusy, "open in " + holder->name + " (pid " +
                                                            std::to_string(holder->pid) + ")");
            continue;
        }
        devices.push_back(candidates[i].device);
        probed.push_back(i);
    }
    const std::vector<ProbeResult> results = devices.empty() ? std::vector<ProbeResult>{} : ProbeUnits(devices, {});
    // With candidates A, B and C and B held elsewhere, probed is {0, 2}, so result 1 fills outcome
    // 2. Both sizes bound the loop, so a result list of another length cannot index past either
    // vector.
    for (size_t k = 0; k < results.size() && k < probed.size(); ++k) {
        const ProbeResult& r = results[k];
        FindOutcome& o = outcomes[probed[k]];
        o.unit = r.status == ProbeStatus::kUnit;
        o.status = QString::fromLatin1(ProbeStatusName(r.status));
        o.detail = o.unit ? UnitDetail(r.config) : Why(r.status, r.reason);
    }
    // Stable, so the units and the others each keep the candidates' order. It has to come last:
    // the indices in probed refer to the places before this move.
    std::stable_partition(outcomes.begin(), outcomes.end(), [](const FindOutcome& o) { return o.unit; });
    return outcomes;
}
