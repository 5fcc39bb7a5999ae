// What several commands of velmor-cli take alike: a port, a time-out, JSON output. Each command's
// file adds them to its own CLI11 subcommand with these helpers, so that the option's name, its
// value's name in the help and the message for a malformed value are the same everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/cycle_timing.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

// The dialog's Read gives up at its fifth 500 ms tick; the command line waits as long by default.
inline constexpr int kDefaultReadTimeoutMs = static_cast<int>(cycle_timing::kCycleTimeout.count());
inline constexpr int kMaxReadTimeoutMs = 3'600'000;

// A port as the user named it: a COM number resolved through the port map, or a device path.
struct PortTarget {
    int comNumber = 0;  // 1..20, or 0 when `devicePath` is used
    std::string devicePath;
};

// "COM7" (1..20, any case), a network port (socket://HOST:PORT, rfc2217://HOST:PORT, kept in
// `devicePath`) or a device path (anything else with a slash); nullopt for anything else.
std::optional<PortTarget> ParsePortName(std::string_view text);
// Why ParsePortName refuses `text` ("'COM0' is neither COM1..COM20, ..."); empty when it takes it.
std::string PortNameProblem(std::string_view text);

// --port PORT, once; refused at parse time unless ParsePortName takes it.
CLI::Option* AddPortOption(CLI::App& command, std::string& port, const std::string& description);
// --port PORT, repeatable.
CLI::Option* AddPortsOption(CLI::App& command, std::vector<std::string>& ports, const std::string& description);
// --timeout-ms N, 1..kMaxReadTimeoutMs; `timeoutMs` keeps its value when the option is absent.
CLI::Option* AddTimeoutOption(CLI::App& command, int& timeoutMs, const std::string& description);
// --json, a flag that takes no value.
CLI::Option* AddJsonFlag(CLI::App& command, bool& json, const std::string& description);
// A flag that takes no value ("--strict=yes" is a usage error).
CLI::Option* AddPlainFlag(CLI::App& command, const std::string& name, bool& value, const std::string& description);
