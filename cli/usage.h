// Every help text of velmor-cli, in one place.
#pragma once

#include "cli/arguments.h"

// The help for one command, or for the whole tool when `command` is kNone.
const char* HelpText(CliCommand command);
