/*
 * Collects a record's hints as UTF-8 and renders them as JSON grouped by field or as indented
 * text, one line for each hint.
 */
#include "cli/hints_view.h"

#include "text/cp936.h"
#include "cli/record_view.h"

namespace {

const char* SeverityName(HintSeverity s) { return s == HintSeverity::kWarning ? "warning" : "info"; }

}  // namespace

std::vector<FieldHint> RecordHints(const DeviceConfig& device) { return HintsFor(device, Cp936ToUtf8Lossy); }

nlohmann::ordered_json HintsToJson(const std::vector<FieldHint>& hints) {
    // Starts as an object, so that no hints gives {} and not null.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const FieldHint& h : hints) {
        // The first hint of a field creates a null entry, which push_back turns into an array;
        // later ones join it. Fields keep the order of their first hint.
        out[std::string(h.field)].push_back(
            {{"severity", SeverityName(h.severity)}, {"english", h.english}, {"chinese", h.chinese}});
    }
    return out;
}

std::string HintsToText(const std::vector<FieldHint>& hints) {
    if (hints.empty()) return {};
    std::string out = "\nhints:\n";
    for (const FieldHint& h : hints) {
        // A hint quotes the unit's own text escaped already (presentation/hints.h); this only makes
        // sure, without doubling those escapes.
        out += "  " + std::string(h.field) + ": " + (h.severity == HintSeverity::kWarning ? "warning: " : "") +
               EscapeControlsKeepingEscapes(h.english) + " (" + EscapeControlsKeepingEscapes(h.chinese) + ")\n";
    }
    return out;
}
