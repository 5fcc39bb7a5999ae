// How velmor-cli's commands speak: results on standard output, and one line per error or warning
// on standard error, each starting with the tool's name.
#pragma once

#include <string>

#include "cli/exit_status.h"

// Prints "velmor-cli: LINE" on standard error for each line of the failure's message and returns
// its exit status.
int Fail(const CliFailure& failure);
// Prints "velmor-cli: warning: MESSAGE" on standard error.
void Warn(const std::string& message);
// Writes `text` as it is on standard output and flushes it.
void PrintOut(const std::string& text);
