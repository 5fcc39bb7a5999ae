// velmor-cli's commands, one row each: main.cpp adds a CLI11 subcommand per row in the table's
// order, the tool's help lists them from it, and its usage errors name them from it. Adding a
// command is one file in commands/ and one row in cli/commands/command_table.cpp:
//
//   {"find", "probe serial devices at once and show which has a unit",
//    "velmor-cli find  [--port PORT]... [--json] [--timeout-ms N]",
//    Attach<AddFindOptions, RunFind>},
//
// The rows are defined beside the commands they name (the commands use this room, not the other
// way round); main.cpp reads them through CliCommands().
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace CLI {
class App;
}
class TraceLog;

// What every command may use besides its own options: the global options, already checked.
struct CliContext {
    TraceLog* trace = nullptr;  // --trace[=FILE]: where sent and received lines go; null without
};

// Runs a command once its line has parsed; returns the exit status (cli/exit_status.h).
using CliRun = std::function<int(const CliContext&)>;

struct CliCommandRow {
    std::string_view name;     // the subcommand's name
    std::string_view summary;  // its one line in the tool's help
    // Its line in the usage texts, e.g. "velmor-cli ports [--json]"; a command whose forms differ
    // gives several lines separated by "\n".
    std::string_view usage;
    // Adds the command's options, description and footer to `command` (already named and
    // summarised), and gives what runs the command on the values they take: Attach<Add, Run>.
    CliRun (*attach)(CLI::App& command);
};

// A row's `attach` from a command's two functions: `Add(command)` puts the options on the
// subcommand and returns the shared place their values go; `Run(options, context)` is the command.
template <auto Add, auto Run>
CliRun Attach(CLI::App& command) {
    auto options = Add(command);
    return [options](const CliContext& context) { return Run(*options, context); };
}

// Every command, in the order the help lists them.
std::span<const CliCommandRow> CliCommands();
