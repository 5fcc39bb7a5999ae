/*
 * Runs the probe over the candidates and turns each result into a FindOutcome the dialog can show.
 * ProbeCandidates keeps the order FindUnits gives and picks the wording by status: UnitDetail for
 * a unit, Why for the rest.
 */
#include "tools/unit_probe_run.h"

#include <cstdio>

#include <QStringList>

#include "presentation/line_description.h"
#include "protocol/record_text.h"
#include "protocol/replies.h"
#include "tasks/find_candidates.h"

namespace {

// The length is passed along because a string_view need not end in a null.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// "MMSI 412345678, SEA STAR, version 0140": the unit's texts made safe to show.
// Only from replies that came whole; a unit that left some out says so and which.
QString UnitDetail(const ProbeResult& r) {
    const DeviceConfig& d = r.config;
    QStringList values;
    if (r.CameWhole(ReplyKind::kMid)) {
        char mmsi[16];
        // An MMSI has nine digits and its leading zeros count: 2320001 is shown as 002320001.
        std::snprintf(mmsi, sizeof mmsi, "%09u", static_cast<unsigned>(d.mmsi));
        values << QStringLiteral("MMSI %1").arg(QString::fromLatin1(mmsi));
    }
    const std::string name = EscapeForDisplay(RecordText(d.name));
    if (r.CameWhole(ReplyKind::kSsd) && !name.empty()) values << QString::fromStdString(name);
    const std::string version = EscapeForDisplay(RecordText(d.version));
    if (r.CameWhole(ReplyKind::kVer) && !version.empty()) values << QStringLiteral("version ") + QString::fromStdString(version);
    QStringList missing;
    for (const std::string_view name : r.MissingReplies()) missing << Latin1(name);
    // With nothing missing the values stand alone; otherwise the missing replies come first,
    // followed by whatever values did arrive whole.
    if (missing.isEmpty()) return values.join(QStringLiteral(", "));
    QString detail = QStringLiteral("answered in part (部分应答), missing %1").arg(missing.join(QStringLiteral(", ")));
    if (!values.isEmpty()) detail += QStringLiteral(": ") + values.join(QStringLiteral(", "));
    return detail;
}

QString Why(ProbeStatus status, const std::string& reason) {
    const char* chinese = "";
    switch (status) {
        // A unit has no reason to give; ProbeCandidates describes it with UnitDetail instead.
        case ProbeStatus::kUnit: return {};
        case ProbeStatus::kSilent: chinese = "无应答"; break;
        case ProbeStatus::kBusy: chinese = "被占用"; break;
        case ProbeStatus::kDenied: chinese = "无权限"; break;
        case ProbeStatus::kFailed: chinese = "无法打开"; break;
    }
    // The three texts go in through one arg call, so a percent sign followed by a digit inside the
    // reason is not taken for a placeholder.
    return QStringLiteral("%1: %2 (%3)").arg(QString::fromLatin1(ProbeStatusName(status)), QString::fromStdString(reason), QString::fromUtf8(chinese));
}

}  // namespace

std::vector<FindOutcome> ProbeCandidates(const std::vector<FindCandidate>& candidates) {
    // A port that another program holds is found busy by the probe's own open, before anything is sent.
    std::vector<FindOutcome> outcomes;
    for (FindResult& r : FindUnits(candidates, {})) {
        FindOutcome o;
        // Only the candidate is moved out; r.probe is still read below.
        o.candidate = std::move(r.candidate);
        o.unit = r.probe.status == ProbeStatus::kUnit;
        o.status = QString::fromLatin1(ProbeStatusName(r.probe.status));
        o.detail = o.unit ? UnitDetail(r.probe) : Why(r.probe.status, r.probe.reason);
        outcomes.push_back(std::move(o));
    }
    return outcomes;
}
