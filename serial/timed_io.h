// Reads and writes on a non-blocking descriptor bounded by one total time-out: poll() against a
// single deadline, retried on EINTR, with the time left recomputed after every wake-up, so bytes
// arriving part way never restart the window.
#pragma once

#include <cstddef>
#include <cstdint>

struct TimedIoResult {
    size_t bytes = 0;     // moved before the call ended
    bool failed = false;  // the descriptor reported an error or a hang-up
    bool cancelled = false;  // the cancel event ended the wait
};

// Gathers bytes until `size` are in or `totalMs` has passed (0: no limit, wait for all of them).
// When `cancelFd` (an eventfd, or -1 for none) becomes readable the read ends at once with what it
// has gathered; the event is left set, so every later read ends at once too.
TimedIoResult ReadWithin(int fd, uint8_t* buffer, size_t size, int32_t totalMs, int cancelFd = -1);

// Sends until all `size` bytes are taken by the driver or `totalMs` has passed (0: no limit).
TimedIoResult WriteWithin(int fd, const uint8_t* buffer, size_t size, int32_t totalMs);
