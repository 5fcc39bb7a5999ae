// A line that takes no output, which nothing on our side can undo: through a descriptor of the
// terminal end of our own, the line's buffers are filled until even one byte finds no room for a
// while. Whoever opens the terminal then finds every write stalled.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "link/timed_io.h"
#include "sim/pty_pair.h"

inline void FillTerminalOutput(const PtyPair& pty) {
    const int terminalFd = pty.Terminal();
    ::fcntl(terminalFd, F_SETFL, ::fcntl(terminalFd, F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'x');
    // The controller's line discipline takes bytes out of the pty's buffer later, on a kernel
    // worker that a loaded machine may run long after our last write: the line is full only once
    // that input queue is full too (4095 bytes, the line discipline's buffer less one).
    constexpr int kFullInputQueue = 4095;
    const auto inputQueueFull = [&] {
        int queued = 0;
        return ::ioctl(pty.Controller(), FIONREAD, &queued) == 0 && queued >= kFullInputQueue;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Smaller and smaller writes, down to one byte: a short sentence would find what a big write left.
    do {
        for (size_t size = block.size(); size > 0; size /= 2) {
            while (::write(terminalFd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
    } while ((!inputQueueFull() ||
              WriteWithin(terminalFd, reinterpret_cast<const uint8_t*>(block.data()), 1, 300).bytes != 0) &&
             std::chrono::steady_clock::now() < giveUp);
}
