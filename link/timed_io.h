// Reads and writes on a non-blocking descriptor bounded by one total time-out: poll() against a
// single deadline, retried on EINTR, with the time left recomputed after every wake-up, so bytes
// arriving part way never restart the window.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

using IoClock = std::chrono::steady_clock;

struct TimedIoResult {
    size_t bytes = 0;     // moved before the call ended
    bool failed = false;  // the descriptor reported an error or a hang-up
    // What the failure was, for telling a port that has gone from one that only failed: the errno
    // of the call that failed (for a socket whose wait reported an error, the socket's own), and
    // whether the other end hung up (a read of end of file, or a wait that said POLLHUP).
    int error = 0;
    bool hungUp = false;
    bool cancelled = false;  // the cancel event ended the wait
    bool timedOut = false;   // the deadline passed before all `size` bytes were moved
};

// When the bytes of a read arrived, for telling what came before a given moment from what came
// after it. Each mark says that the bytes from `at` up to the next mark arrived no earlier than
// `time`: a chunk that a wait saw arrive has the time of that wake-up, and one that was already
// waiting when it was read has the last moment the input was seen empty (`quiet`), so a byte that
// sat in the queue unread is never taken for a later one.
struct ReadArrivals {
    static constexpr size_t kMaxMarks = 32;  // more chunks in one read keep the last mark's time
    struct Mark {
        size_t at = 0;
        IoClock::time_point time{};
    };
    Mark marks[kMaxMarks];
    size_t count = 0;
    // The last moment the input was known to be empty: kept from one read to the next by the
    // reader. The minimum (the default) says nothing is known: whatever waits came at any time.
    IoClock::time_point quiet{};

    void Add(size_t at, IoClock::time_point time);
    // The arrival of the byte at `offset` of the read (the start of the read when none is marked).
    IoClock::time_point At(size_t offset) const;
};

// Gathers bytes until `size` are in or `totalMs` has passed (0: no limit, wait for all of them).
// When `cancelFd` (an eventfd, or -1 for none) becomes readable the read ends at once with what it
// has gathered; the event is left set, so every later read ends at once too. With `arrivals`, the
// read notes when its chunks arrived (its marks start empty; its `quiet` is carried on).
TimedIoResult ReadWithin(int fd, uint8_t* buffer, size_t size, int32_t totalMs, int cancelFd = -1,
                         ReadArrivals* arrivals = nullptr);

// Sends until all `size` bytes are taken by the driver or `totalMs` has passed (0: no limit).
TimedIoResult WriteWithin(int fd, const uint8_t* buffer, size_t size, int32_t totalMs);
// The same, ending at `deadline` whatever it is (a deadline already past still takes what the
// driver accepts at once), or at once when `cancelFd` (an eventfd, or -1) is set.
TimedIoResult WriteBefore(int fd, const uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd);

// Waits until `fd` has one of `events` (POLLIN, POLLOUT) before `deadline`: bytes 0 and none of
// the flags when it has; timedOut, cancelled (`cancelFd` set) or failed otherwise.
TimedIoResult WaitBefore(int fd, short events, IoClock::time_point deadline, int cancelFd);

// Reads what has come, as soon as anything has (an answer awaited, not a window), ending at
// `deadline` or on `cancelFd`; failed when the peer has closed.
TimedIoResult ReadSomeBefore(int fd, uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd);

// Waits until what was written to the terminal has left it (its output queue is empty and, where
// the driver says so, the transmitter too), ending at `deadline` (timedOut) or on `cancelFd`.
// tcdrain() would do the same without a bound, deaf to everything on a stalled line.
TimedIoResult DrainBefore(int fd, IoClock::time_point deadline, int cancelFd);
