// How velmor-cli speaks: results on standard output, and one line per error or warning on
// standard error, each starting with the tool's name. Text from outside (a path, a value typed)
// reaches standard error with its control characters escaped.
#pragma once

#include <optional>
#include <string>

#include "cli/exit_status.h"

// Prints "velmor-cli: LINE" on standard error for each line of the failure's message and returns
// its exit status. Once the command has been stopped (SIGINT, SIGTERM) it prints nothing: what a
// cut-short wait would say is not so, and the stop is reported instead.
int Fail(const CliFailure& failure);
// As Fail, also after a stop: for what the tool says about the whole run at its end.
int Report(const CliFailure& failure);
// Prints "velmor-cli: warning: LINE" on standard error for each line of the message.
void Warn(const std::string& message);
// A live status line on standard error, for a person at a terminal (the caller knows it is
// one): drawn over the last one, cut to the terminal's width. Every message above, and output
// on standard output when that is a terminal, clears it first; the next draw puts it back.
// From any thread. `line` is the tool's own text, ASCII.
void ShowStatusLine(const std::string& line);
void ClearStatusLine();

// Writes `text` as it is on standard output and flushes it. False when it could not be written
// (a full disk, a closed pipe): the first such failure is kept for FinishOutput.
bool PrintOut(const std::string& text);

// Whether standard output has failed so far.
bool OutputFailed();
// Flushes standard output; the failure (74, "cannot write standard output: REASON") when it, or
// anything written to it before, could not be written.
std::optional<CliFailure> FinishOutput();
