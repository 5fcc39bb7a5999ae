/*
 * Registers --share on a command and turns its text into a running TrafficShare. ParseShareTarget
 * judges the text both while the command line is parsed and when sharing starts, so both steps
 * accept the same forms. The string filled by AddShareOption is what StartSharing later takes, and
 * an empty one means no sharing.
 */
#include "cli/traffic_sharing.h"

#include <CLI/CLI.hpp>

#include "cli/output.h"
#include "share/share_target.h"
#include "share/traffic_share.h"

namespace {

// What --share alone (or with "=" and nothing after it) stands for, as the flag's default value.
const std::string kShareDefault = std::to_string(kDefaultSharePort);

}  // namespace

const char* const kShareHelp =
    "share every line received from the unit with chart software (NMEA over\n"
    "TCP): listen on 127.0.0.1:10110, or on [ADDR:]PORT ([::1]:PORT for IPv6);\n"
    "udp://ADDR:PORT sends one datagram a line there instead. Receiving stays\n"
    "on for the whole command; nothing a client sends reaches the unit. An ADDR\n"
    "beyond this machine is warned of: the traffic carries the vessel's identity\n"
    "and position";
const char* const kShareOpenFailed = "the port did not open, or --share could not listen (its address in use)";

CLI::Option* AddShareOption(CLI::App& command, std::string& share) {
    // The braces give the flag a default, so a bare --share stores the default port's digits and
    // the string is not empty.
    return command.add_flag("--share{" + kShareDefault + "}", share, kShareHelp)
        ->option_text("[=[ADDR:]PORT | =udp://ADDR:PORT]")
        ->check(CLI::Validator(
            [](std::string& text) {
                const ShareTargetParse parsed = ParseShareTarget(text);
                // CLI11 takes an empty string as acceptance and other text as the error to report.
                return parsed.target ? std::string() : parsed.problem;
            },
            "[ADDR:]PORT"));
}

std::optional<CliFailure> StartSharing(const std::string& option, std::unique_ptr<TrafficShare>& share) {
    // Dropping any earlier share first leaves the caller with null on every failure path.
    share.reset();
    if (option.empty()) return std::nullopt;
    const ShareTargetParse parsed = ParseShareTarget(option);
    if (!parsed.target) return CliFailure{kExitUsage, "--share " + parsed.problem};
    if (const std::string warning = ShareExposureWarning(*parsed.target); !warning.empty()) Warn(warning);
    auto started = std::make_unique<TrafficShare>();
    if (std::optional<std::string> problem = started->Start(*parsed.target)) {
        return CliFailure{kExitOpenFailed, "cannot share the traffic: " + *problem};
    }
    // Handed over only once Start reported no problem; a failed one is destroyed on return.
    share = std::move(started);
    return std::nullopt;
}
