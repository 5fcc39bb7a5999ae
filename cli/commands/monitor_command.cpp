// velmor-cli monitor: listen to what the unit says on the air, send nothing, and sum it up.
#include <charconv>
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/command_registry.h"
#include "cli/interrupt_watch.h"
#include "cli/on_air_session.h"
#include "cli/on_air_view.h"
#include "cli/output.h"
#include "cli/traffic_sharing.h"
#include "share/traffic_share.h"
#include "text/record_json.h"
#include "text/escaped_text.h"
#include "protocol/writable_fields.h"

namespace {

constexpr int kDefaultMonitorSeconds = 10;
constexpr int kMaxMonitorSeconds = 86'400;

struct MonitorOptions {
    std::string port;
    int seconds = kDefaultMonitorSeconds;
    bool json = false;
    std::string expectMmsi;  // digits, checked at parse time; empty without --expect-mmsi
    std::string share;       // --share's value; empty without it
};

CLI::Validator WholeNumberCheck(const char* what, long long low, long long high) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            long long value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            const bool whole = !text.empty() && text.front() != '-' && ec == std::errc() && end == text.data() + text.size();
            if (whole && value >= low && value <= high) return {};
            return "wants " + std::string(what) + " from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                   text + "'";
        },
        "N");
}

int RunMonitor(const MonitorOptions& options, const CliContext& context) {
    // Listening before the port opens: a share that cannot start leaves the unit untouched. It
    // outlives the session, whose receive thread publishes into it.
    std::unique_ptr<TrafficShare> share;
    if (std::optional<CliFailure> f = StartSharing(options.share, share)) return Fail(*f);
    OnAirSession session;
    session.SetTrace(context.trace);
    session.SetShare(share.get());
    if (std::optional<CliFailure> f = session.Open(*ParsePortName(options.port))) return Fail(*f);
    // Receiving only: the unit is never asked anything.
    session.Listen(std::chrono::seconds(options.seconds));
    // Stopped: what was heard so far is no answer to --seconds; the stop is reported instead.
    if (InterruptWatch::StopToken().stop_requested()) return InterruptWatch::ExitStatus();
    const OnAirSnapshot snapshot = session.Snapshot();
    PrintOut(options.json ? JsonLine(OnAirToJson(snapshot)) : OnAirToText(snapshot));

    if (snapshot.counts.lines == 0) {
        return Fail({kExitTimeout, "nothing received on " + EscapeControls(options.port) + " in " +
                                       std::to_string(options.seconds) + " s"});
    }
    if (!options.expectMmsi.empty()) {
        uint32_t expected = 0;  // the check at parse time let only digits up to the MMSI's bound through
        std::from_chars(options.expectMmsi.data(), options.expectMmsi.data() + options.expectMmsi.size(), expected);
        if (!session.OwnMmsiHeard(expected, 0)) {
            return Fail({kExitDiffers, "no own report carried MMSI " + options.expectMmsi + " in " +
                                           std::to_string(options.seconds) + " s"});
        }
    }
    return kExitOk;
}

CliCommand MakeMonitor(CLI::App& command) {
    auto options = std::make_shared<MonitorOptions>();
    command.description(
        "Listens to the port without sending anything and sums up what the unit said: its own\n"
        "reports (!AIVDO) and GPS state, the ships it heard (!AIVDM), its alarms ($AIALR) and texts\n"
        "($AITXT), and how many lines came and how many had a bad or missing checksum.");
    AddPortOption(command, options->port, "COM1..COM20, a device path, rfc2217://HOST:PORT or socket://HOST:PORT")->required();
    command.add_option("--seconds", options->seconds, "how long to listen (default " + std::to_string(kDefaultMonitorSeconds) + ")")
        ->option_text("N")
        ->check(WholeNumberCheck("a number of seconds", 1, kMaxMonitorSeconds));
    AddJsonFlag(command, options->json,
                "print one object: own {mmsi, lat, lon, sog, cog, reports} or null, gps\n"
                "(fix, no-fix or unknown), vessels [{mmsi, kind, name, lat, lon, distanceNm, messages}],\n"
                "alarms [{id, text, active}], texts [...], reception {ownPosition, sectors [{from, to,\n"
                "farthestNm, reports}], farthestNm, farthestBearing, reports, channelA, channelB,\n"
                "withoutOwnPosition, beyondRange, summary}, lines, badChecksum");
    command.add_option("--expect-mmsi", options->expectMmsi, "fail with status 3 unless an own report carries this MMSI")
        ->option_text("N")
        ->check(WholeNumberCheck("an MMSI", 0, Writable(kFieldMmsi).max));
    AddShareOption(command, options->share);
    command.footer(
        "Positions, speeds and courses are as the unit sent them: \"not available\" stays lat 91,\n"
        "lon 181, sog 102.3, cog 360. A ship with no position report yet has null lat and lon;\n"
        "distanceNm is null unless both it and the own station have a position.\n" +
        ExitStatusHelp({{kExitOk, "something was received"},
                        {kExitOpenFailed, kShareOpenFailed},
                        {kExitTimeout, "nothing was received"},
                        {kExitDiffers, "with --expect-mmsi, no own report carried that MMSI"}}));
    return {"velmor-cli monitor --port PORT [--seconds N] [--json] [--expect-mmsi N] [--share[=[ADDR:]PORT]]",
            [options](const CliContext& context) { return RunMonitor(*options, context); }};
}

const CliCommandRegistration kMonitor{
    {60, "monitor", "listen to the unit's own traffic (sends nothing) and sum it up", MakeMonitor}};

}  // namespace
