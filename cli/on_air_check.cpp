/*
 * Adds the option that asks for the on-air check, runs the check and words its outcome. The
 * validated seconds go to VerifyOnAir, which has the session poll until an own report with the
 * MMSI turns up, the time runs out or a stop comes. The OnAirCheck it returns is then read by the
 * text, JSON and error wording, none of which touches the session again.
 */
#include "cli/on_air_check.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <CLI/CLI.hpp>

#include "cli/on_air_session.h"

namespace {

CLI::Validator SecondsCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // from_chars stops at the first character that is no digit: "30s" gives 30 with `end`
            // at the "s", so `end` must reach the end of the text. A number too large for int sets
            // `ec`.
            const bool whole = !text.empty() && text.front() != '-' && ec == std::errc() && end == text.data() + text.size();
            if (whole && value >= 1 && value <= kMaxOnAirSeconds) return {};
            return "wants a number of seconds from 1 to " + std::to_string(kMaxOnAirSeconds) + ", not '" + text + "'";
        },
        "SECONDS");
}

double Tenths(double seconds) { return std::round(seconds * 10.0) / 10.0; }

}  // namespace

CLI::Option* AddVerifyOnAirOption(CLI::App& command, int& seconds) {
    // A value only ever comes after "=": "--verify-on-air 5" leaves 5 to be refused.
    return command
        .add_flag("--verify-on-air{" + std::to_string(kDefaultOnAirSeconds) + "}", seconds,
                  "after the read-back, listen up to SECONDS (default " + std::to_string(kDefaultOnAirSeconds) +
                      ") for an own\nreport carrying the written MMSI; none: 'on-air: not heard', exit 3;\n"
                      "a stop meanwhile: 'on-air: interrupted after N s'")
        ->option_text("[=SECONDS]")
        ->check(SecondsCheck());
}

OnAirCheck VerifyOnAir(OnAirSession& session, uint32_t mmsi, int64_t afterMs, int seconds) {
    OnAirCheck check;
    check.mmsi = mmsi;
    const int64_t start = session.NowMs();
    check.heard = session.Listen(std::chrono::seconds(seconds), [&] { return session.OwnMmsiHeardAfter(mmsi, afterMs); });
    // Listen looks for the report before it looks for a stop, so a report already in wins, and
    // `heard` and `interrupted` are never both true.
    check.interrupted = !check.heard && session.Interrupted();
    // Rounded once here, so that text and JSON give one figure: 2449 ms becomes 2.4.
    check.seconds = Tenths(static_cast<double>(session.NowMs() - start) / 1000.0);
    return check;
}

std::string OnAirCheckLine(const OnAirCheck& check) {
    char text[80];
    if (check.interrupted) {
        std::snprintf(text, sizeof text, "on-air: interrupted after %.1f s\n", check.seconds);
    } else if (!check.heard) {
        return "on-air: not heard\n";
    } else {
        // Padded to the nine digits of an MMSI: 2320001 prints as 002320001.
        std::snprintf(text, sizeof text, "on-air: heard MMSI %09u after %.1f s\n", check.mmsi, check.seconds);
    }
    return text;
}

nlohmann::ordered_json OnAirCheckJson(const OnAirCheck& check) {
    nlohmann::ordered_json out = {{"mmsi", check.mmsi}, {"heard", check.heard}, {"seconds", check.seconds}};
    if (check.interrupted) out["interrupted"] = true;
    return out;
}

std::string OnAirNotHeardMessage(const OnAirCheck& check, int seconds) {
    char mmsi[16];
    std::snprintf(mmsi, sizeof mmsi, "%09u", check.mmsi);
    return std::string("no own report carried MMSI ") + mmsi + " within " + std::to_string(seconds) +
           " s after the read-back";
}
