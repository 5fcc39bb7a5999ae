// velmor-cli provision PLAN: many units at once from one plan. The plan (and the template) is
// checked whole before any port opens; then every port runs its rows, each row the write flow,
// and each row's result is shown as it ends.
#pragma once

#include <optional>
#include <string>

#include "cli/exit_status.h"

class TraceLog;

struct ProvisionOptions {
    std::string planPath;
    std::optional<std::string> templatePath;  // --from
    bool json = false;
    std::optional<std::string> reportPath;    // --report
    bool prompt = false;
    bool strict = false;
    int timeoutMs = 2500;                      // for each VSD reply
    int onAirSeconds = 0;                      // --verify-on-air; 0 without
};

// Beyond sysexits' 64 and 65: a report that cannot be written, and a thread that cannot start.
inline constexpr int kExitCannotWrite = kExitOutputFailed;
inline constexpr int kExitNoThread = 71;

// Runs the whole command and returns its exit status: 0 when every row is ok; else the largest
// status among the rows that failed (1 could not open, 2 no answer, 3 differs); 64 or 65 for a
// plan refused before anything was sent; 130 after Ctrl+C, 143 after SIGTERM.
// `trace`, when not null, gets every line sent and received on every port.
int RunProvision(const ProvisionOptions& options, TraceLog* trace);
