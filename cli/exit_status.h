// What velmor-cli tells the shell. The numbers are a contract with scripts: never renumber.
#pragma once

#include <string>

enum CliExit : int {
    kExitOk = 0,
    kExitOpenFailed = 1,  // the port did not open
    kExitTimeout = 2,     // no VSD reply in time
    kExitDiffers = 3,     // the read-back is not what was written
    kExitUsage = 64,      // the command line is wrong
    kExitBadValue = 65,   // a value is out of bounds, not a number, or not writable as text
    // Output that cannot be written: standard output (a full disk, a closed pipe), the trace, a
    // report file. What was done on the port was done; a port is never left half way for it.
    kExitOutputFailed = 74,
    kExitInterrupted = 130,  // SIGINT (Ctrl+C): 128 + its number
    kExitTerminated = 143,   // SIGTERM: 128 + its number
};

// Something that ends a command: its exit status and the one line that says why.
struct CliFailure {
    int status = kExitOk;
    std::string message;
};
