#include "cli/arguments.h"

#include <charconv>

#include <CLI/CLI.hpp>

#include "cli/output_target.h"
#include "link/port_map.h"
#include "link/port_url.h"
#include "text/escaped_text.h"

namespace {

// CLI11 calls a check with the value as typed and takes a non-empty return as the reason it was
// refused; it prints "--option: reason".
CLI::Validator PortCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return PortNameProblem(text);
        },
        "PORT");
}

CLI::Validator MillisecondsCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            const bool whole = !text.empty() && text.front() != '-' && ec == std::errc() && end == text.data() + text.size();
            if (whole && value >= 1 && value <= kMaxReadTimeoutMs) return {};
            return "wants a number of milliseconds from 1 to " + std::to_string(kMaxReadTimeoutMs) + ", not '" + text + "'";
        },
        "N");
}

}  // namespace

std::optional<PortTarget> ParsePortName(std::string_view text) {
    if (LooksLikePortUrl(text)) {
        if (!ParsePortUrl(text).url) return std::nullopt;
        return PortTarget{0, std::string(text)};
    }
    // Anything with a slash is a path, so that ./unit or a link beside the simulated unit works.
    if (LooksLikeDevicePath(text) || text.find('/') != std::string_view::npos) return PortTarget{0, std::string(text)};
    const std::optional<int> n = ParseComName(text);
    if (!n || *n < 1 || *n > kPortCount) return std::nullopt;
    return PortTarget{*n, {}};
}

std::string PortNameProblem(std::string_view text) {
    if (ParsePortName(text)) return {};
    const std::string shown = "'" + EscapeControls(text) + "'";
    if (LooksLikePortUrl(text)) return shown + " is not a port URL: " + ParsePortUrl(text).problem;
    return shown + " is neither " + ComNameRange() + ", a device path such as " + ExampleDevicePath() +
           ", nor socket://HOST:PORT or rfc2217://HOST:PORT";
}

namespace {

// A port is a file the command reads: no trace may be written to it. A network port is none.
void NotePort(const std::string& text) {
    if (LooksLikePortUrl(text)) return;
    if (const std::optional<PortTarget> port = ParsePortName(text)) {
        NoteCommandFile("--port", port->comNumber != 0 ? ComDevicePath(port->comNumber) : port->devicePath, FileRole::kRead);
    }
}

}  // namespace

CLI::Option* AddPortOption(CLI::App& command, std::string& port, const std::string& description) {
    return command.add_option("--port", port, description)->option_text("PORT")->check(PortCheck())->each(NotePort);
}

CLI::Option* AddPortsOption(CLI::App& command, std::vector<std::string>& ports, const std::string& description) {
    // One value per --port: "--port A B" leaves B to be refused as a stray argument.
    return command.add_option("--port", ports, description)
        ->option_text("PORT")
        ->allow_extra_args(false)
        ->check(PortCheck())
        ->each(NotePort);
}

CLI::Option* AddTimeoutOption(CLI::App& command, int& timeoutMs, const std::string& description) {
    return command.add_option("--timeout-ms", timeoutMs, description)->option_text("N")->check(MillisecondsCheck());
}

CLI::Option* AddJsonFlag(CLI::App& command, bool& json, const std::string& description) {
    return AddPlainFlag(command, "--json", json, description);
}

CLI::Option* AddPlainFlag(CLI::App& command, const std::string& name, bool& value, const std::string& description) {
    return command.add_flag(name, value, description)->disable_flag_override();
}
