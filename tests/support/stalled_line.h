// A line that takes no output, which nothing on our side can undo: through a descriptor of the
// terminal end of our own, the line's buffers are filled until even one byte finds no room for a
// while. Whoever opens the terminal then finds every write stalled.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "link/timed_io.h"

inline void FillTerminalOutput(int terminalFd) {
    ::fcntl(terminalFd, F_SETFL, ::fcntl(terminalFd, F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'x');
    // Smaller and smaller writes, down to one byte: a short sentence would find what a big write left.
    do {
        for (size_t size = block.size(); size > 0; size /= 2) {
            while (::write(terminalFd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
    } while (WriteWithin(terminalFd, reinterpret_cast<const uint8_t*>(block.data()), 1, 300).bytes != 0);
}
