#include "arguments.h"

#include <charconv>

#include "serial/port_map.h"

namespace {

std::optional<CliCommand> CommandByName(std::string_view name) {
    if (name == "ports") return CliCommand::kPorts;
    if (name == "read") return CliCommand::kRead;
    if (name == "write") return CliCommand::kWrite;
    return std::nullopt;
}

CliFailure Usage(std::string message) { return {kExitUsage, std::move(message)}; }

// Which options each command takes.
bool Takes(CliCommand c, std::string_view option) {
    if (option == "--json") return true;
    if (c == CliCommand::kPorts) return false;
    if (option == "--port" || option == "--timeout-ms") return true;
    return c == CliCommand::kWrite && (option == "--from" || option == "--set");
}

bool TakesValue(std::string_view option) { return option != "--json"; }

std::optional<int> ParseMilliseconds(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '-' || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (value < 1 || value > kMaxReadTimeoutMs) return std::nullopt;
    return value;
}

std::optional<CliFailure> TakeOption(std::string_view option, std::string_view value, CliArguments& out) {
    if (option == "--json") {
        out.json = true;
    } else if (option == "--port") {
        if (out.port) return Usage("--port is given twice");
        out.port = ParsePortName(value);
        if (!out.port) {
            return Usage("--port '" + std::string(value) + "' is neither COM1..COM" + std::to_string(kPortCount) +
                         " nor a device path such as /dev/ttyUSB0");
        }
    } else if (option == "--timeout-ms") {
        const std::optional<int> ms = ParseMilliseconds(value);
        if (!ms) return Usage("--timeout-ms wants a number of milliseconds from 1 to " + std::to_string(kMaxReadTimeoutMs));
        out.timeoutMs = *ms;
    } else if (option == "--from") {
        if (out.fromFile) return Usage("--from is given twice");
        if (value.empty()) return Usage("--from wants a file name");
        out.fromFile = std::string(value);
    } else if (option == "--set") {
        if (value.find('=') == std::string_view::npos) return Usage("--set wants FIELD=VALUE, not '" + std::string(value) + "'");
        out.sets.emplace_back(value);
    }
    return std::nullopt;
}

const char* CommandName(CliCommand c) {
    switch (c) {
        case CliCommand::kPorts: return "ports";
        case CliCommand::kRead: return "read";
        case CliCommand::kWrite: return "write";
        case CliCommand::kNone: break;
    }
    return "velmor-cli";
}

}  // namespace

std::optional<PortTarget> ParsePortName(std::string_view text) {
    // Anything with a slash is a path, so that ./unit or a link beside the simulated unit works.
    if (LooksLikeDevicePath(text) || text.find('/') != std::string_view::npos) return PortTarget{0, std::string(text)};
    const std::optional<int> n = ParseComName(text);
    if (!n || *n < 1 || *n > kPortCount) return std::nullopt;
    return PortTarget{*n, {}};
}

std::optional<CliFailure> ParseArguments(int argc, const char* const* argv, CliArguments& out) {
    out = CliArguments{};
    int i = 1;
    // Before the command only the tool's own --help and --version make sense.
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg.starts_with("-")) {
            return Usage("unknown option '" + std::string(arg) + "' (try velmor-cli --help)");
        } else {
            break;
        }
    }
    if (i == argc) {
        if (out.help || out.version) return std::nullopt;
        return Usage("no command given: use ports, read or write (try velmor-cli --help)");
    }
    const std::string_view commandName = argv[i++];
    const std::optional<CliCommand> command = CommandByName(commandName);
    if (!command) return Usage("unknown command '" + std::string(commandName) + "': use ports, read or write");
    out.command = *command;
    if (out.help) return std::nullopt;  // "velmor-cli --help read" describes read

    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        // --option=value and --option value are the same.
        const size_t eq = arg.find('=');
        const std::string_view option = arg.starts_with("--") && eq != std::string_view::npos ? arg.substr(0, eq) : arg;
        if (!option.starts_with("-") || !Takes(*command, option)) {
            const std::string what = option.starts_with("-") ? "'" + std::string(option) + "' is not an option of "
                                                             : "unexpected argument '" + std::string(arg) + "' for ";
            return Usage(what + CommandName(*command) + " (try velmor-cli " + CommandName(*command) + " --help)");
        }
        std::string_view value;
        if (eq != std::string_view::npos && option.size() != arg.size()) {
            if (!TakesValue(option)) return Usage(std::string(option) + " takes no value");
            value = arg.substr(eq + 1);
        } else if (TakesValue(option)) {
            if (i + 1 >= argc) return Usage(std::string(option) + " wants a value");
            value = argv[++i];
        }
        if (std::optional<CliFailure> f = TakeOption(option, value, out)) return f;
    }
    if (out.help) return std::nullopt;
    if (out.command != CliCommand::kPorts && !out.port) {
        return Usage(std::string(CommandName(out.command)) + " needs --port PORT (COM1..COM" + std::to_string(kPortCount) +
                     " or a device path)");
    }
    return std::nullopt;
}
