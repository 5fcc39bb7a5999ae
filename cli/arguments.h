// What several commands of velmor-cli take alike: a port, a time-out, JSON output. Each command's
// file adds them to its own CLI11 subcommand with these helpers, so that the option's name, its
// value's name in the help and the message for a malformed value are the same everywhere.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "link/port_address.h"
#include "protocol/cycle_timing.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

// The dialog's Read gives up at its fifth 500 ms tick; the command line waits as long by default.
inline constexpr int kDefaultReadTimeoutMs = static_cast<int>(cycle_timing::kCycleTimeout.count());
inline constexpr int kMaxReadTimeoutMs = 3'600'000;

// A --port value: the text as typed, and the port it names, parsed once as the option is read
// (ParsePortAddress, link/port_address.h).
struct PortArgument {
    std::string text;  // empty while the option is absent
    PortAddress address;
    bool empty() const { return text.empty(); }
};
// A repeatable --port, in the order given.
struct PortArguments {
    std::vector<std::string> texts;
    std::map<std::string, PortAddress> parsed;  // each text's port, as it was read
    bool empty() const { return texts.empty(); }
    std::vector<PortAddress> Addresses() const;
};

// --port PORT, once; refused at parse time, in the parser's words, unless it names a port.
CLI::Option* AddPortOption(CLI::App& command, PortArgument& port, const std::string& description);
// --port PORT, repeatable.
CLI::Option* AddPortsOption(CLI::App& command, PortArguments& ports, const std::string& description);
// --timeout-ms N, 1..kMaxReadTimeoutMs; `timeoutMs` keeps its value when the option is absent.
CLI::Option* AddTimeoutOption(CLI::App& command, int& timeoutMs, const std::string& description);
// NAME N, a number of milliseconds from `lowest` to kMaxReadTimeoutMs (--listen-ms takes 0).
CLI::Option* AddMillisecondsOption(CLI::App& command, const std::string& name, int& ms, int lowest,
                                   const std::string& description);
// --json, a flag that takes no value.
CLI::Option* AddJsonFlag(CLI::App& command, bool& json, const std::string& description);
// A flag that takes no value ("--strict=yes" is a usage error).
CLI::Option* AddPlainFlag(CLI::App& command, const std::string& name, bool& value, const std::string& description);
