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
    kExitOutputFailed = 74,  // a file the tool was asked to write (the trace) cannot be written
};

// Something that ends a command: its exit status and the one line that says why.
struct CliFailure {
    int status = kExitOk;
    std::string message;
};
