// Opening a file to write into without ever waiting on it. A plain open() of a FIFO that no
// program reads waits until one does, for ever if none comes; opened non-blocking it fails at once
// with ENXIO instead, and that is said in the one set of words every program uses.
#pragma once

#include <string>

// Opens `path` write-only, non-blocking, close-on-exec and as no controlling terminal; creates it
// when missing (0666 less the umask) and never empties it: the caller looks at what it opened
// first. The descriptor stays non-blocking. -1 with the open's errno in `error` when it cannot be
// opened.
int OpenOutputNoWait(const std::string& path, int& error);

// The words for an open of an output that failed with `error`.
std::string OutputOpenProblem(int error);
