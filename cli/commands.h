// The three commands of velmor-cli. Each prints its result on standard output, its one error
// line on standard error, and returns the exit status.
#pragma once

#include "cli/arguments.h"

int RunPorts(const CliArguments& args);
int RunRead(const CliArguments& args);
int RunWrite(const CliArguments& args);
