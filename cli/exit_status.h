// What velmor-cli tells the shell. The numbers are a contract with scripts: never renumber.
// This is the one table of them: the tool's help is made from it, and a test holds the README's
// table and the manual page's EXIT STATUS to the same list.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

enum CliExit : int {
    kExitOk = 0,
    kExitOpenFailed = 1,  // the port did not open
    kExitTimeout = 2,     // no VSD reply in time
    kExitDiffers = 3,     // the read-back is not what was written
    kExitUsage = 64,      // the command line is wrong
    kExitBadValue = 65,   // a value is out of bounds, not a number, or not writable as text
    kExitPortLost = 69,   // the port was lost while the command ran (monitor; read and write say 2 or 3)
    kExitNoThread = 71,   // no thread could start to serve the ports (provision): nothing was sent
    // Output that cannot be written: standard output (a full disk, a closed pipe), the trace, a
    // report file. What was done on the port was done; a port is never left half way for it.
    kExitOutputFailed = 74,
    kExitHungUp = 129,       // SIGHUP (its terminal closed): 128 + its number
    kExitInterrupted = 130,  // SIGINT (Ctrl+C): 128 + its number
    kExitTerminated = 143,   // SIGTERM: 128 + its number
};

// A status that a signal gave: the command was stopped.
inline constexpr bool IsStopStatus(int status) {
    return status == kExitHungUp || status == kExitInterrupted || status == kExitTerminated;
}

// A status and the words a help text gives it.
struct ExitStatusMeaning {
    CliExit status;
    std::string_view meaning;
};

// Every status velmor-cli can return, in order, in the tool's own words.
inline constexpr std::array<ExitStatusMeaning, 12> kExitStatuses = {{
    {kExitOk, "done"},
    {kExitOpenFailed, "the port did not open"},
    {kExitTimeout, "no configuration was sent: no answer in time, or a reply needed did not arrive whole"},
    {kExitDiffers,
     "configuration went out and was not confirmed (the read-back differs, is unconfirmed, or is "
     "unverified: no read-back answered)"},
    {kExitUsage, "usage error (also a --report or --trace FILE that cannot be used)"},
    {kExitBadValue, "a value refused"},
    {kExitPortLost, "the port was lost while the command ran (a device removed, a connection closed)"},
    {kExitNoThread, "no thread could start to serve the ports: nothing was sent"},
    {kExitOutputFailed, "output cannot be written (standard output, the trace, a report)"},
    {kExitHungUp, "hung up (SIGHUP: its terminal closed)"},
    {kExitInterrupted, "interrupted (Ctrl+C)"},
    {kExitTerminated, "terminated (SIGTERM)"},
}};

// The statuses every command can end with whatever it does: a wrong line, output that cannot be
// written, a stop; in the words of a command that writes no report (empty: the table's words).
inline constexpr std::array<ExitStatusMeaning, 5> kExitStatusesOfEveryCommand = {{
    {kExitUsage, "usage error (also a --trace FILE that cannot be used)"},
    {kExitOutputFailed, "output cannot be written (standard output, the trace)"},
    {kExitHungUp, {}},
    {kExitInterrupted, {}},
    {kExitTerminated, {}},
}};

// "Exit status: 0 read; 1 the port did not open; ...; 143 terminated (SIGTERM)." wrapped for a
// help text: the statuses `own` names and those of every command that `own` does not name, each
// in the first words given of `own`, kExitStatusesOfEveryCommand and the table; in the table's
// order.
std::string ExitStatusHelp(std::initializer_list<ExitStatusMeaning> own);
// Every status of the table in its words: the tool's own help.
std::string ExitStatusHelp();

// Something that ends a command: its exit status and the one line that says why.
struct CliFailure {
    int status = kExitOk;
    std::string message;
};
