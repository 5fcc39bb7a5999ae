#include "cli/usage_errors.h"

#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

namespace {

// What one refused line left to word it by.
struct UsageScene {
    const CLI::ParseError& error;
    const CLI::App& tool;
    const CLI::App* command;  // the command named; null when the line named none
    std::span<const std::string> args;
    std::span<const CliCommandRow> commands;

    // The options the line may have given: the tool's own, then the command's (the order CLI11
    // checks them in).
    std::vector<const CLI::Option*> Options() const {
        std::vector<const CLI::Option*> all = tool.get_options();
        if (command != nullptr) {
            const std::vector<const CLI::Option*> own = command->get_options();
            all.insert(all.end(), own.begin(), own.end());
        }
        return all;
    }

    // The option that a word such as "--port" or "--json=yes" names, the command's before the tool's.
    const CLI::Option* OptionNamed(std::string_view word) const {
        const std::string name(word.substr(0, word.find('=')));
        if (command != nullptr) {
            if (const CLI::Option* own = command->get_option_no_throw(name)) return own;
        }
        return tool.get_option_no_throw(name);
    }
};

template <typename Error>
bool Is(const CLI::ParseError& error) {
    return dynamic_cast<const Error*>(&error) != nullptr;
}

// CLI::RequiredError: no command, or the first required option that the line left out.
std::optional<std::string> Missing(const UsageScene& s) {
    if (s.command == nullptr) return "no command given: use " + CommandNames(s.commands);
    for (const CLI::Option* o : s.command->get_options()) {
        if (o->get_required() && o->count() == 0) return o->get_name() + " is required";
    }
    return std::nullopt;
}

// CLI::ExtrasError: a word that no option and no argument took.
std::optional<std::string> Stray(const UsageScene& s) {
    const std::vector<std::string> rest = s.tool.remaining(true);
    if (rest.empty()) return std::nullopt;
    return "unexpected argument '" + rest.front() + "' for " + (s.command != nullptr ? s.command->get_name() : "velmor-cli");
}

// CLI::ArgumentMismatch: an option given the wrong number of values. The parse stops at a flag
// given a value and at an option that ends the line without its value, so those are looked for
// first; an option given twice is found only once the whole line has parsed.
std::optional<std::string> ValueCount(const UsageScene& s) {
    for (const std::string& word : s.args) {
        const size_t equals = word.find('=');
        if (!word.starts_with("-") || equals == std::string::npos || equals + 1 == word.size()) continue;
        const CLI::Option* o = s.OptionNamed(word);
        if (o != nullptr && o->get_disable_flag_override()) return o->get_name() + " takes no value";
    }
    if (!s.args.empty() && s.args.back().starts_with("-")) {
        const CLI::Option* o = s.OptionNamed(s.args.back());
        if (o != nullptr && o->get_items_expected_min() > 0) return o->get_name() + " wants a value";
    }
    for (const CLI::Option* o : s.Options()) {
        const int most = o->get_items_expected_max();
        if (most > 0 && o->count() > static_cast<size_t>(most)) return o->get_name() + " may be given only once";
    }
    return std::nullopt;
}

// CLI::RequiresError: an option given without the one it works with ("--speed requires --replay").
std::optional<std::string> WithoutItsNeed(const UsageScene& s) {
    for (const CLI::Option* o : s.Options()) {
        if (o->count() == 0) continue;
        for (const CLI::Option* need : o->get_needs()) {
            if (need->count() == 0) return o->get_name() + " requires " + need->get_name();
        }
    }
    return std::nullopt;
}

// CLI::ExcludesError: two options given that cannot go together.
std::optional<std::string> Together(const UsageScene& s) {
    for (const CLI::Option* o : s.Options()) {
        if (o->count() == 0) continue;
        for (const CLI::Option* other : o->get_excludes()) {
            if (other->count() > 0) return o->get_name() + " excludes " + other->get_name();
        }
    }
    return std::nullopt;
}

// CLI::ValidationError: one of our checks refused a value. Its words are ours already, after the
// option's name: "--timeout-ms: wants a number of milliseconds from 1 to 3600000, not 'soon'".
std::optional<std::string> Refused(const UsageScene& s) { return std::string(s.error.what()); }

// CLI::ConversionError: a value that passed its check and still does not convert. The options'
// callbacks run in the order of Options(), and the one that failed is the last that ran.
std::optional<std::string> NotConverted(const UsageScene& s) {
    const CLI::Option* failed = nullptr;
    for (const CLI::Option* o : s.Options()) {
        if (o->get_callback_run()) failed = o;
    }
    if (failed == nullptr || failed->results().empty()) return std::nullopt;
    return failed->get_name() + ": '" + failed->results().back() + "' is not a value it takes";
}

// One row for each kind of error CLI11 throws at a line it refuses. A kind not here (a
// configuration file, a construction fault) is none that our line can meet; its own words serve.
struct Wording {
    bool (*is)(const CLI::ParseError& error);
    std::optional<std::string> (*words)(const UsageScene& scene);  // nothing when the scene shows none of it
};

constexpr Wording kWordings[] = {
    {Is<CLI::RequiredError>, Missing},       {Is<CLI::ExtrasError>, Stray},
    {Is<CLI::ArgumentMismatch>, ValueCount}, {Is<CLI::RequiresError>, WithoutItsNeed},
    {Is<CLI::ExcludesError>, Together},      {Is<CLI::ValidationError>, Refused},
    {Is<CLI::ConversionError>, NotConverted},
};

}  // namespace

std::string CommandNames(std::span<const CliCommandRow> commands) {
    std::string names;
    for (size_t i = 0; i < commands.size(); ++i) {
        names += i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ";
        names += commands[i].name;
    }
    return names;
}

std::optional<std::string> BeforeTheCommand(std::span<const std::string> args, std::span<const CliCommandRow> commands) {
    for (const std::string& arg : args) {
        if (arg.starts_with("-")) {
            // The tool's own options take no separate value.
            if (arg == "-h" || arg == "--help" || arg == "--version" || arg == "--trace" || arg.starts_with("--trace=")) {
                continue;
            }
            return "unknown option '" + arg + "' (try velmor-cli --help)";
        }
        for (const CliCommandRow& command : commands) {
            if (command.name == arg) return std::nullopt;
        }
        return "unknown command '" + arg + "': use " + CommandNames(commands);
    }
    return std::nullopt;
}

std::string UsageMessage(const CLI::ParseError& error, const CLI::App& tool, std::span<const std::string> args,
                         std::span<const CliCommandRow> commands) {
    const std::vector<const CLI::App*> named = tool.get_subcommands([](const CLI::App* sub) { return sub->parsed(); });
    const UsageScene scene{error, tool, named.empty() ? nullptr : named.back(), args, commands};
    const std::string where = scene.command != nullptr ? scene.command->get_name() : "velmor-cli";
    const std::string tryHelp = " (try velmor-cli " + (scene.command != nullptr ? where + " " : "") + "--help)";
    // The words nobody took, as far as the parse went: it stops at a flag given a value, so an
    // option typed after that one is not reached.
    for (const std::string& word : tool.remaining(true)) {
        if (word.starts_with("-")) return "'" + word.substr(0, word.find('=')) + "' is not an option of " + where + tryHelp;
    }
    for (const Wording& w : kWordings) {
        if (!w.is(error)) continue;
        if (std::optional<std::string> words = w.words(scene)) return *words + tryHelp;
        break;
    }
    return error.what() + tryHelp;
}
