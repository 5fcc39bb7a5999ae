// velmor-cli provision PLAN: the command's line, and the run from the checked plan to the exit
// status.
#include "cli/commands/provision_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/help_format.h"
#include "cli/output.h"
#include "cli/output_target.h"
#include "cli/provision/provision_console.h"
#include "cli/provision/provision_output.h"
#include "cli/provision/provision_plan.h"
#include "cli/provision/provision_report.h"
#include "cli/provision/provision_run.h"
#include "protocol/cycle_timing.h"

namespace {

using Clock = std::chrono::steady_clock;

// The statuses are compared as numbers, so their values are also their rank: a port that did not
// open (1) and a row that differs (3) give 3. No rows at all give kExitOk.
int Worst(const std::vector<RowOutcome>& rows) {
    int status = kExitOk;
    for (const RowOutcome& o : rows) status = std::max(status, ExitStatusOf(o.result));
    return status;
}

}  // namespace

int RunProvision(const ProvisionOptions& options, TraceLog* trace) {
    // Asked before the plan is read: a prompt that cannot be answered is a usage error.
    if (options.prompt && !isatty(STDIN_FILENO)) {
        return Fail({kExitUsage, "--prompt asks on a terminal before each next unit, and standard input is not one"});
    }
    ProvisionPlan plan;
    const PlanCheck check = LoadPlan(options.planPath, options.templatePath, options.strict, plan);
    for (const std::string& warning : plan.warnings) Warn(warning);
    if (check.status != kExitOk) {
        for (const std::string& problem : check.problems) Fail({check.status, problem});
        const size_t n = check.problems.size();
        return Fail({check.status, "nothing was sent: " + std::to_string(n) + (n == 1 ? " fault" : " faults") +
                                       " in the plan"});
    }

    // "--report -": the CSV alone on standard output, the result lines on standard error. JSON
    // lines are standard output's already: the two would mix.
    const bool reportOut = options.reportPath && *options.reportPath == "-";
    if (reportOut && options.json) {
        return Fail({kExitUsage, "--report - and --json would both write to standard output: give --report a file name"});
    }
    ProvisionReport report;
    std::string error;
    if (options.reportPath && !reportOut && !report.Create(*options.reportPath, error)) return Fail({kExitUsage, error});

    // The first Ctrl+C lets the rows under way finish; a second, SIGTERM or SIGHUP, ends them too.
    InterruptWatch::SetGentleOnCtrlC(true);
    const Clock::time_point start = Clock::now();
    ProvisionConsole console(plan, {options.json, isatty(STDERR_FILENO) != 0, options.prompt, reportOut});
    ProvisionRun run(plan,
                      {std::chrono::milliseconds(options.timeoutMs), options.prompt, trace, &InterruptWatch::Flag(),
                       options.onAirSeconds},
                      console);
    if (!run.Start()) return Fail({kExitNoThread, "cannot start a thread for the first port"});
    std::vector<RowOutcome> rows = console.Follow(run.PortCount());
    run.Join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    ProvisionTally tally;
    tally.onAirChecked = options.onAirSeconds > 0;
    for (const RowOutcome& o : rows) tally.Count(o.result);
    if (options.json) {
        PrintOut(SummaryJsonLine(tally, seconds));
    } else {
        std::fprintf(stderr, "velmor-cli: %s", SummaryText(tally, seconds).c_str());
    }
    const bool interrupted = InterruptWatch::Flag().load();
    if (rows.size() < plan.rows.size()) {
        std::string skipped;
        for (const PlanRow& r : plan.rows) {
            const bool ran = std::any_of(rows.begin(), rows.end(), [&](const RowOutcome& o) { return o.row == &r; });
            if (!ran) skipped += (skipped.empty() ? "" : ", ") + std::to_string(r.row);
        }
        Warn("not run: row" + std::string(plan.rows.size() - rows.size() == 1 ? " " : "s ") + skipped);
    }

    int status = interrupted ? InterruptWatch::ExitStatus() : Worst(rows);
    if (options.reportPath) {
        std::sort(rows.begin(), rows.end(), [](const RowOutcome& a, const RowOutcome& b) { return a.row->row < b.row->row; });
        if (reportOut) {
            PrintOut(ProvisionReportCsv(rows));  // a failure is standard output's: 74 at the end
        } else if (!report.Commit(ProvisionReportCsv(rows), error)) {
            Fail({kExitOutputFailed, error});
            if (!interrupted) status = kExitOutputFailed;
        }
    }
    return status;
}

// What provision's line gives: its options, and the two files it may leave out as typed (empty
// when left out).
struct ProvisionArguments {
    ProvisionOptions options;
    std::string templatePath;
    std::string reportPath;
};

std::shared_ptr<ProvisionArguments> AddProvisionOptions(CLI::App& command) {
    auto arguments = std::make_shared<ProvisionArguments>();
    ProvisionOptions* const options = &arguments->options;
    std::string* const templatePath = &arguments->templatePath;
    std::string* const reportPath = &arguments->reportPath;
    command.description(
        "Writes every unit of PLAN, a CSV file: each row is a write (read the unit, apply the\n"
        "template and the row, send, wait " + std::to_string(cycle_timing::kWriteSettle.count()) +
        " ms, read back, compare). Rows on different ports run at\n"
        "the same time; rows on one port run in plan order. Each row's result is printed as it ends.");
    command.add_option("PLAN", options->planPath,
                       "CSV (UTF-8, a header row, '#' comments): a 'port' column and writable fields' keys; "
                       "an empty cell keeps what the unit holds")
        ->required()
        ->each([](const std::string& path) { NoteCommandFile("PLAN", path, FileRole::kRead); });
    command.add_option("--from", *templatePath,
                       "a JSON object such as the output of 'read --json', applied to every row before its cells")
        ->option_text("TEMPLATE")
        ->each([](const std::string& path) { NoteCommandFile("--from", path, FileRole::kRead); });
    AddJsonFlag(command, options->json,
                "one JSON object per row as it ends, then {\"summary\": {...}}; \"result\" is\n" + ResultWordsHelp());
    command.add_option("--report", *reportPath,
                       "write a CSV report: one line per row with the record as read back; FILE is\n"
                       "replaced only if it is a regular file that is neither PLAN, TEMPLATE nor the\n"
                       "trace; '-' for standard output (the result lines then go to standard error)")
        ->option_text("FILE")
        ->each([](const std::string& path) { NoteCommandFile("--report", path, FileRole::kWrite); });
    AddPlainFlag(command, "--prompt", options->prompt,
                 "ask on the terminal before each row after the first on its port, to connect the next unit");
    AddPlainFlag(command, "--strict", options->strict, "refuse values that the hints call implausible");
    AddVerifyOnAirOption(command, options->onAirSeconds);
    AddTimeoutOption(command, options->timeoutMs,
                     "how long to wait for each VSD reply (default " + std::to_string(kDefaultReadTimeoutMs) + ")");
    command.footer(
        "Result lines: row, port, MMSI, result, seconds; the result is one of:\n" + WrappedHelp(ResultPhrasesHelp()) +
        ".\nWith --json, an unverified row carries what went out under \"sent\", and \"device\": null. The plan is\n"
        "checked whole first; a fault names its line, row and field, and nothing is sent.\n"
        "Ctrl+C starts no new row, lets the rows under way finish, and reports what was done; a\n"
        "second Ctrl+C, SIGTERM or SIGHUP, ends the rows under way at once and names every port whose\n"
        "configuration was sent and not verified. A closed standard output starts no new row either.\n" +
        ExitStatusHelp({{kExitOk, "every row ok"},
                        {kExitOpenFailed, "a port did not open"},
                        {kExitTimeout, "nothing was sent (no answer to the first read, or an incomplete one)"},
                        {kExitDiffers, "the configuration went out and was not confirmed (differs, unconfirmed, or "
                                       "unverified: no read-back answered, or interrupted after sending), or (with "
                                       "--verify-on-air) the written MMSI was not heard on the air"},
                        {kExitUsage, "usage error, also a report FILE that cannot be used"},
                        {kExitBadValue, "a refused value in the plan"},
                        {kExitNoThread, {}},
                        {kExitOutputFailed, "the report or standard output could not be written"}}) +
        "\nRows that end differently: the largest of their statuses.");
    return arguments;
}

int RunProvisionArguments(const ProvisionArguments& arguments, const CliContext& context) {
    ProvisionOptions run = arguments.options;
    if (!arguments.templatePath.empty()) run.templatePath = arguments.templatePath;
    if (!arguments.reportPath.empty()) run.reportPath = arguments.reportPath;
    return RunProvision(run, context.trace);
}
