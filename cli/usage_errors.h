// velmor-cli's usage errors: each a single line in our own words, whatever refused the line. CLI11's
// errors are worded by their type (CLI::RequiredError, CLI::ExtrasError, ...) and by what the parse
// left behind (the command named, the words nobody took, the options given), never from CLI11's own
// sentences, so that a new CLI11 can change its English without changing ours.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/command_table.h"

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

// "ports, read, write, find, provision or monitor": the commands, for a message.
std::string CommandNames(std::span<const CliCommandRow> commands);

// What is wrong before the command's name, in words CLI11 would not find: a word that names no
// command, an option that the tool does not take. Nothing when the start of the line is fine.
// `args` is the line without the program's name.
std::optional<std::string> BeforeTheCommand(std::span<const std::string> args, std::span<const CliCommandRow> commands);

// What `tool` refused when it parsed `args` (the line without the program's name), naming the
// command whose help says more. An option nobody takes is named first, whatever else is wrong:
// a misspelt option is what left the one it meant missing ("--prot COM1" names --prot).
std::string UsageMessage(const CLI::ParseError& error, const CLI::App& tool, std::span<const std::string> args,
                         std::span<const CliCommandRow> commands);
