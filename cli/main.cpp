// velmor-cli: read and write an AIS unit's configuration from the shell. The commands are the rows
// of one table (cli/command_table.h); this file makes a CLI11 subcommand of each, parses the line,
// turns what it refuses into usage errors (cli/usage_errors.h), and runs the command that was named.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_table.h"
#include "cli/exit_status.h"
#include "cli/help_format.h"
#include "cli/interrupt_watch.h"
#include "cli/output.h"
#include "cli/output_target.h"
#include "cli/session.h"
#include "cli/trace_log.h"
#include "cli/usage_errors.h"
#include "text/escaped_text.h"
#include "link/port_map.h"
#include "link/serial_port.h"
#include "process/standard_descriptors.h"

namespace {

constexpr const char* kToolDescription =
    "Reads and writes the configuration of an AIS unit on a serial port (38400 baud, 8N1).\n"
    "Every command also takes --trace[=FILE], before or after its name.";

// How a port is named, from the port map itself, then the statuses from the one table.
std::string ToolFooter() {
    return "PORT is " + ComNameRange() + " (VELMOR_COM<n> in the environment overrides entry n), a device path\n"
           "such as " + ExampleDevicePath() + " or ./unit, or a network port: rfc2217://HOST:PORT (Telnet with the COM port\n"
           "option: 38400 8N1 set and checked on the server) or socket://HOST:PORT (raw TCP).\n\n" +
           ExitStatusHelp() +
           "\nA command interrupted releases its port and names each port whose configuration was sent and\n"
           "not verified.";
}

// The trace that keeps the port's notes, if any; it outlives every port the command opens.
std::atomic<TraceLog*> g_portNotes{nullptr};

void KeepPortNote(std::string_view line) {
    if (TraceLog* trace = g_portNotes.load()) trace->Note(line);
}

// The end of every run: what could not be written, and a stop, outweigh the command's own status.
int Finish(int status, TraceLog* trace) {
    // A trace's reader gets a short while for what is queued; what it did not take is counted,
    // and the command's status stays its own.
    const size_t dropped = trace != nullptr ? trace->Close() : 0;
    if (dropped > 0) {
        Warn(std::to_string(dropped) + (dropped == 1 ? " trace line was" : " trace lines were") +
             " dropped: their reader did not take them in time");
    }
    const std::optional<CliFailure> output = FinishOutput();
    if (output) Report(*output);
    const std::optional<std::string> traceFailure = trace != nullptr ? trace->Failure() : std::nullopt;
    if (traceFailure) Report({kExitOutputFailed, *traceFailure});
    // provision, stopped gently, has said so and returns its stop status itself.
    const bool stopped = InterruptWatch::StopDue() ||
                         (InterruptWatch::Flag().load() && !IsStopStatus(status));
    if (stopped) {
        Report({kExitInterrupted, "interrupted"});
        for (const std::string& port : UnverifiedPorts()) {
            Report({kExitInterrupted, "the configuration sentences were sent to " + port +
                                          " and not verified: read the unit to see what it holds"});
        }
        return InterruptWatch::ExitStatus();
    }
    if (output || traceFailure) return kExitOutputFailed;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: a port must never take the number of a closed standard output.
    if (!OpenStandardDescriptors()) return kExitOutputFailed;
    const std::span<const CliCommandRow> commands = CliCommands();
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    auto formatter = std::make_shared<HelpFormatter>();
    formatter->column_width(24);

    CLI::App app(kToolDescription, "velmor-cli");
    app.formatter(formatter);
    app.footer(ToolFooter());
    app.set_version_flag("--version", VELMOR_VERSION, "print the version and exit");
    app.set_help_flag("-h,--help", "print this help, or a command's help after its name, and exit");
    app.require_subcommand(1);
    // --trace alone means standard error; a file name only ever comes after "=", so that
    // "--trace read" never takes the command for a file.
    std::string traceTarget;
    CLI::Option* trace =
        app.add_flag("--trace{-}", traceTarget,
                     "write every line sent and received to standard error, or to FILE (a regular file,\n"
                     "a FIFO that a program reads, a terminal); lines that a pipe or a terminal does not\n"
                     "take in time are dropped, and their number said at the end")
            ->option_text("[=FILE]");

    std::vector<CliRun> runs;
    std::vector<CLI::App*> subcommands;
    std::string usage;
    for (const CliCommandRow& command : commands) {
        CLI::App* sub = app.add_subcommand(std::string(command.name), std::string(command.summary));
        // Global options (--trace) may follow the command's own.
        sub->fallthrough();
        sub->group("Commands");
        runs.push_back(command.attach(*sub));
        subcommands.push_back(sub);
        formatter->SetSynopsis(sub, std::string(command.usage));
        formatter->SetSummary(sub, std::string(command.summary));
        usage += std::string(command.usage) + "\n";
    }
    formatter->SetSynopsis(&app, usage + "velmor-cli --version | --help | COMMAND --help");

    // What was typed is echoed in these messages: escaped, it cannot break the line.
    if (std::optional<std::string> wrong = BeforeTheCommand(args, commands)) {
        return Fail({kExitUsage, EscapeControls(*wrong)});
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return Finish(app.exit(e), nullptr);
    } catch (const CLI::CallForVersion& e) {
        return Finish(app.exit(e), nullptr);
    } catch (const CLI::ParseError& e) {
        return Fail({kExitUsage, EscapeControls(UsageMessage(e, app, args, commands))});
    }

    // From here on SIGINT, SIGTERM and SIGHUP end the command through its own code, which releases
    // the port; and a closed pipe is an error to report, not a death.
    InterruptWatch interrupt;
    if (!interrupt.Install()) Warn("cannot watch for Ctrl+C: an interrupted command will not release its port cleanly");
    // The port's own notes ("open COM1 success: 5") are no message for a person or a script:
    // standard output carries the record and standard error what went wrong, so only a trace keeps them.
    CxSerialPort::SetDiagnosticSink(KeepPortNote);
    CliContext context;
    TraceLog traceLog;
    if (trace->count() > 0) {
        // Before any port opens, and checked against the files the command reads and the report.
        NoteCommandFile("--trace", traceTarget, FileRole::kWrite);
        std::string error;
        if (!traceLog.Open(traceTarget, error)) return Fail({kExitUsage, error});
        context.trace = &traceLog;
        g_portNotes.store(&traceLog);
    }
    for (size_t i = 0; i < subcommands.size(); ++i) {
        if (subcommands[i]->parsed()) return Finish(runs[i](context), context.trace);
    }
    return Fail({kExitUsage, "no command given: use " + CommandNames(commands) + " (try velmor-cli --help)"});
}
