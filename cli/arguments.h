// The command line of velmor-cli, taken apart into one plain record. Only the shape of the line
// is checked here; the values of --set and --from are checked by field_edits.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"

enum class CliCommand { kNone, kPorts, kRead, kWrite };

inline constexpr int kDefaultReadTimeoutMs = 2500;  // the dialog's fifth 500 ms tick
inline constexpr int kMaxReadTimeoutMs = 3'600'000;

// A port as the user named it: a COM number resolved through the port map, or a device path.
struct PortTarget {
    int comNumber = 0;  // 1..20, or 0 when `devicePath` is used
    std::string devicePath;
};

struct CliArguments {
    CliCommand command = CliCommand::kNone;
    bool help = false;     // --help, for the command named or for the whole tool
    bool version = false;  // --version
    bool json = false;
    std::optional<PortTarget> port;
    int timeoutMs = kDefaultReadTimeoutMs;
    std::optional<std::string> fromFile;
    std::vector<std::string> sets;  // each "FIELD=VALUE", in the order given
};

// "COM7" (1..20) or a device path (anything with a slash); nullopt for anything else.
std::optional<PortTarget> ParsePortName(std::string_view text);

// Fills `out`; on a malformed line returns the usage failure that names what is wrong.
std::optional<CliFailure> ParseArguments(int argc, const char* const* argv, CliArguments& out);
