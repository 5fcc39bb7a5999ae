// How velmor-cli's commands join the tool. Each command lives in its own file and registers
// itself there with one line, so adding a command touches neither main.cpp nor any other command:
//
//   // cli/commands/find_command.cpp
//   CliCommand MakeFind(CLI::App& command) {
//       auto options = std::make_shared<FindOptions>();
//       AddPortOption(command, options->ports, "...");        // options go on `command`
//       return {"velmor-cli find [--port PORT]...", [options](const CliContext& context) {
//           return RunFind(*options, context);                  // runs only when find was named
//       }};
//   }
//   const CliCommandRegistration kFind{{30, "find", "probe serial devices for units", MakeFind}};
//
// The file must be a source of the velmor-cli executable itself, not of a library: the linker
// drops an object file that nothing refers to, and its registration with it.
//
// main.cpp builds one CLI11 application, adds the global options (--help, --version,
// --trace[=FILE]) and one subcommand per registration in `order`, parses, turns every parse
// error into one "velmor-cli: ..." line with exit status 64, and runs the chosen command.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}
class TraceLog;

// What every command may use besides its own options: the global options, already checked.
struct CliContext {
    TraceLog* trace = nullptr;  // --trace[=FILE]: where sent and received lines go; null without
};

struct CliCommand {
    // The command's line in the usage text, e.g. "velmor-cli ports [--json]"; a command whose
    // forms differ may give several lines separated by "\n".
    std::string synopsis;
    // Runs the command once its line has parsed; returns the exit status (cli/exit_status.h).
    std::function<int(const CliContext&)> run;
};

struct CliCommandEntry {
    int order;                  // place in the tool's help: ports 10, read 20, write 30, find 40, ...
    std::string_view name;      // the subcommand's name
    std::string_view summary;   // one line for the tool's help
    // Adds the command's options, description and footer to `command` (already named and
    // summarised) and says how to run it.
    CliCommand (*make)(CLI::App& command);
};

// A namespace-scope constant of this type registers a command before main runs.
struct CliCommandRegistration {
    explicit CliCommandRegistration(const CliCommandEntry& entry);
};

// Every registered command, by order (then name).
std::vector<CliCommandEntry> RegisteredCommands();
