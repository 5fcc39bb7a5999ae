// --share on the commands that receive from the unit (monitor, read, write): every line the unit
// sends goes on to chart software, over TCP (127.0.0.1:10110 unless told otherwise) or UDP.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/exit_status.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

class TrafficShare;

// What the help says of --share, and of exit status 1 for a command that takes it.
extern const char* const kShareHelp;
extern const char* const kShareOpenFailed;

// --share[=[ADDR:]PORT] or --share=udp://ADDR:PORT; a value only ever comes after "=". `share`
// stays empty when the option is absent; the value is checked at parse time.
CLI::Option* AddShareOption(CLI::App& command, std::string& share);

// With --share given (`option` not empty): warns on standard error when the feed leaves this
// machine, then listens (or makes the UDP socket), before any port is opened. An address in use
// fails with kExitOpenFailed, naming it. Without --share, `share` stays null.
std::optional<CliFailure> StartSharing(const std::string& option, std::unique_ptr<TrafficShare>& share);
