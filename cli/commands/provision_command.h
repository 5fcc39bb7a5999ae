// velmor-cli provision PLAN: many units at once from one plan. The plan (and the template) is
// checked whole before any port opens; then every port runs its rows, each row the write flow,
// and each row's result is shown as it ends.
#pragma once

#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/exit_status.h"

class TraceLog;

struct ProvisionOptions {
    std::string planPath;
    std::optional<std::string> templatePath;  // --from
    bool json = false;
    std::optional<std::string> reportPath;    // --report
    bool prompt = false;
    bool strict = false;
    int timeoutMs = kDefaultReadTimeoutMs;     // for each VSD reply
    int onAirSeconds = 0;                      // --verify-on-air; 0 without
};

// Runs the whole command and returns its exit status: 0 when every row is ok; else the largest
// status among the rows that failed (1 could not open, 2 no answer, 3 differs); 64 or 65 for a
// plan refused before anything was sent; 71 when no thread starts to serve the ports; 74 for a
// report that cannot be written; 130 after Ctrl+C, 143 after SIGTERM.
// `trace`, when not null, gets every line sent and received on every port.
int RunProvision(const ProvisionOptions& options, TraceLog* trace);
