#include "cli/arguments.h"

#include <charconv>
#include <utility>

#include <CLI/CLI.hpp>

#include "cli/output_target.h"

namespace {

// A port is a file the command reads: no trace may be written to it. A network port is none.
void NotePort(const PortAddress& port) {
    const PortAddress where = port.Resolved();
    if (where.Kind() != PortKind::kNetwork) NoteCommandFile("--port", where.Where(), FileRole::kRead);
}

// CLI11 calls a check with the value as typed and takes a non-empty return as the reason it was
// refused; it prints "--option: reason". The port is parsed here, once, and kept by `keep`.
template <typename Keep>
CLI::Validator PortCheck(Keep keep) {
    return CLI::Validator(
        [keep](std::string& text) -> std::string {
            PortAddressParse parsed = ParsePortAddress(text);
            if (!parsed.address) return parsed.problem;
            NotePort(*parsed.address);
            keep(text, std::move(*parsed.address));
            return {};
        },
        "PORT");
}

CLI::Validator MillisecondsCheck(int lowest) {
    return CLI::Validator(
        [lowest](std::string& text) -> std::string {
            int value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            const bool whole = !text.empty() && text.front() != '-' && ec == std::errc() && end == text.data() + text.size();
            if (whole && value >= lowest && value <= kMaxReadTimeoutMs) return {};
            return "wants a number of milliseconds from " + std::to_string(lowest) + " to " +
                   std::to_string(kMaxReadTimeoutMs) + ", not '" + text + "'";
        },
        "N");
}

}  // namespace

CLI::Option* AddPortOption(CLI::App& command, PortArgument& port, const std::string& description) {
    PortArgument* into = &port;
    return command.add_option("--port", port.text, description)
        ->option_text("PORT")
        ->check(PortCheck([into](std::string_view, PortAddress address) { into->address = std::move(address); }));
}

CLI::Option* AddPortsOption(CLI::App& command, PortArguments& ports, const std::string& description) {
    PortArguments* into = &ports;
    // One value per --port: "--port A B" leaves B to be refused as a stray argument.
    return command.add_option("--port", ports.texts, description)
        ->option_text("PORT")
        ->allow_extra_args(false)
        ->check(PortCheck([into](std::string_view text, PortAddress address) {
            into->parsed.insert_or_assign(std::string(text), std::move(address));
        }));
}

std::vector<PortAddress> PortArguments::Addresses() const {
    std::vector<PortAddress> out;
    for (const std::string& text : texts) {
        if (const auto it = parsed.find(text); it != parsed.end()) out.push_back(it->second);
    }
    return out;
}

CLI::Option* AddTimeoutOption(CLI::App& command, int& timeoutMs, const std::string& description) {
    return AddMillisecondsOption(command, "--timeout-ms", timeoutMs, 1, description);
}

CLI::Option* AddMillisecondsOption(CLI::App& command, const std::string& name, int& ms, int lowest,
                                   const std::string& description) {
    return command.add_option(name, ms, description)->option_text("N")->check(MillisecondsCheck(lowest));
}

CLI::Option* AddJsonFlag(CLI::App& command, bool& json, const std::string& description) {
    return AddPlainFlag(command, "--json", json, description);
}

CLI::Option* AddPlainFlag(CLI::App& command, const std::string& name, bool& value, const std::string& description) {
    return command.add_flag(name, value, description)->disable_flag_override();
}
