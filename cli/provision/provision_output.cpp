#include "cli/provision/provision_output.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "cli/record_view.h"
#include "text/record_json.h"

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds are plenty, and keep the JSON short.
double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// A row's result has to stay on one line: "a\nb" becomes "a;b".
std::string OnOneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') c = ';';
    }
    return text;
}

// The result column's phrases: their own words, then what the row fills in, which the help
// names in capitals. The help lists them from here.
struct Phrase {
    std::string_view words;
    std::string_view filledIn = {};
};
constexpr Phrase kOkPhrase{"ok"};
constexpr Phrase kDiffersPhrase{"differs: ", "FIELDS"};
constexpr Phrase kUnconfirmedPhrase{"unconfirmed: ", "FIELDS"};
constexpr Phrase kNoReadBackPhrase{"unverified: sent, no answer to the read-back"};
constexpr Phrase kStoppedPhrase{"unverified: sent, then interrupted"};
constexpr Phrase kStalledPhrase{"unverified: the port stalled while sending"};
constexpr Phrase kTimeoutPhrase{"no answer"};
constexpr Phrase kIncompletePhrase{"incomplete read, nothing sent: ", "REPLIES"};
constexpr Phrase kOpenFailedPhrase{"cannot open: ", "REASON"};
constexpr Phrase kNotHeardPhrase{"on-air: not heard"};
// Only the help uses this one. The row's own words come from OnAirCheckLine, so the two have to be
// kept alike by hand.
constexpr Phrase kListeningStoppedPhrase{"on-air: interrupted after ", "N s"};  // OnAirCheckLine's
// A new phrase must be added here as well: ResultPhrase would print it without this entry, but the
// help would not list it.
constexpr Phrase kPhrases[] = {kOkPhrase,        kDiffersPhrase,    kUnconfirmedPhrase, kNoReadBackPhrase,
                               kStoppedPhrase,   kStalledPhrase,    kTimeoutPhrase,     kIncompletePhrase,
                               kOpenFailedPhrase, kNotHeardPhrase, kListeningStoppedPhrase};

// The row's text takes the place of the phrase's capitals: "differs: " and "mmsi, name" give
// "differs: mmsi, name".
std::string Filled(const Phrase& phrase, const std::string& filledIn) { return std::string(phrase.words) + filledIn; }

std::string ResultPhrase(const RowOutcome& o) {
    switch (o.result) {
        case RowResult::kOk: return Filled(kOkPhrase, {});
        case RowResult::kDiffers: return Filled(kDiffersPhrase, FieldKeys(o.differing, ", "));
        case RowResult::kTimeout: return Filled(kTimeoutPhrase, {});
        case RowResult::kOpenFailed: return Filled(kOpenFailedPhrase, o.reason);
        case RowResult::kNotHeard: {
            // The plain phrase covers a missing on-air check and one that ran to its end; only an
            // interrupted check has its own line.
            if (!o.onAir || !o.onAir->interrupted) return Filled(kNotHeardPhrase, {});
            std::string line = OnAirCheckLine(*o.onAir);
            line.pop_back();  // its line feed
            return line;
        }
        case RowResult::kUnconfirmed: return Filled(kUnconfirmedPhrase, FieldKeys(o.unconfirmed, ", "));
        case RowResult::kIncomplete: return Filled(kIncompletePhrase, OnOneLine(o.missing));
        case RowResult::kUnverified:
            // An interruption is named ahead of a stall, so a row with both flags reads "sent,
            // then interrupted".
            if (o.stopped) return Filled(kStoppedPhrase, {});
            return Filled(o.stalled ? kStalledPhrase : kNoReadBackPhrase, {});
    }
    return "";
}

// A plan's port text is the user's, but it goes to a terminal: escaped. (A result's reason quotes
// its port escaped already, and is only made sure of.)
std::string Shown(const std::string& text) { return EscapeControls(text); }

}  // namespace

// Done() adds these counters up for the progress line, so a new RowResult needs a counter, a case
// here and a term there.
void ProvisionTally::Count(RowResult result) {
    switch (result) {
        case RowResult::kOk: ++ok; break;
        case RowResult::kDiffers: ++differs; break;
        case RowResult::kTimeout: ++timeout; break;
        case RowResult::kOpenFailed: ++openFailed; break;
        case RowResult::kNotHeard: ++notHeard; break;
        case RowResult::kUnconfirmed: ++unconfirmed; break;
        case RowResult::kIncomplete: ++incomplete; break;
        case RowResult::kUnverified: ++unverified; break;
    }
}

std::string ResultPhrasesHelp() {
    std::string out;
    for (const Phrase& phrase : kPhrases) {
        out += (out.empty() ? "" : "; ") + std::string(phrase.words) + std::string(phrase.filledIn);
    }
    return out;
}

std::string ResultWordsHelp() {
    std::string out;
    for (const RowResultWord& row : kRowResultWords) out += (out.empty() ? "\"" : "|\"") + std::string(row.word) + "\"";
    return out;
}

std::string ResultTextLine(const RowOutcome& o) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", o.seconds);
    // A row without an MMSI shows "-", which keeps five columns for whoever splits the line at its
    // tabs. The time has two decimals: 4.618 prints as "4.62 s".
    return "row " + std::to_string(o.row->row) + "\t" + Shown(o.row->port) + "\t" +
           (o.mmsi ? std::to_string(*o.mmsi) : std::string("-")) + "\t" +
           EscapeControlsKeepingEscapes(ResultPhrase(o)) + "\t" + seconds + "\n";
}

std::string ResultJsonLine(const RowOutcome& o) {
    Json line = Json::object();
    line["row"] = o.row->row;
    line["port"] = o.row->port;
    line["path"] = o.path;
    line["result"] = std::string(ResultWord(o.result));
    const bool readBackSaidNothing = o.result == RowResult::kUnverified;
    const bool notCarried = o.result == RowResult::kUnconfirmed || readBackSaidNothing;
    line["fields"] = FieldKeyArray(notCarried ? o.unconfirmed : o.differing);
    if (o.result == RowResult::kDiffers && o.unconfirmed != 0) line["unconfirmed"] = FieldKeyArray(o.unconfirmed);
    if (readBackSaidNothing && o.written) line["sent"] = WritableFieldsJson(*o.written);
    line["device"] = o.device ? DeviceToJson(*o.device) : Json(nullptr);
    if (o.onAir) line["onAir"] = OnAirCheckJson(*o.onAir);
    line["seconds"] = Rounded(o.seconds);
    return JsonOneLine(line);
}

std::string SummaryJsonLine(const ProvisionTally& t, double seconds) {
    Json summary = Json::object();
    summary["ok"] = t.ok;
    summary["differs"] = t.differs;
    summary["timeout"] = t.timeout;
    summary["openFailed"] = t.openFailed;
    summary["unconfirmed"] = t.unconfirmed;
    summary["incomplete"] = t.incomplete;
    summary["unverified"] = t.unverified;
    if (t.onAirChecked) summary["notHeard"] = t.notHeard;
    summary["seconds"] = Rounded(seconds);
    Json line = Json::object();
    line["summary"] = std::move(summary);
    return JsonOneLine(line);
}

std::string SummaryText(const ProvisionTally& t, double seconds) {
    // Seven counts of up to 11 characters, 34 for the on-air part and 86 of wording come to 197,
    // which leaves about 90 for the seconds. snprintf would cut a longer line, not overrun.
    char text[288];
    char notHeard[48] = "";
    if (t.onAirChecked) std::snprintf(notHeard, sizeof notHeard, ", %d not heard on the air", t.notHeard);
    std::snprintf(text, sizeof text,
                  "%d ok, %d differ, %d unconfirmed, %d unverified, %d no answer, %d incomplete, %d cannot open%s, in %.2f s\n",
                  t.ok, t.differs, t.unconfirmed, t.unverified, t.timeout, t.incomplete, t.openFailed, notHeard, seconds);
    return text;
}
