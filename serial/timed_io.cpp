#include "timed_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

class Deadline {
public:
    explicit Deadline(int32_t totalMs)
        : m_bLimited(totalMs > 0), m_end(Clock::now() + std::chrono::milliseconds(totalMs)) {}

    // What poll() should wait: -1 without a limit, else the milliseconds left rounded up, so
    // the window is never cut short; 0 once it has passed.
    int PollTimeout() const {
        if (!m_bLimited) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }
    bool Passed() const { return m_bLimited && Clock::now() >= m_end; }

private:
    bool m_bLimited;
    Clock::time_point m_end;
};

enum class Wait { kReady, kTimedOut, kFailed, kCancelled };

// Waits for `events` on fd until the deadline or the cancel event. A descriptor that only
// reports an error or a hang-up, without the event, has failed: waiting again would spin.
Wait WaitFor(int fd, short events, const Deadline& deadline, int cancelFd) {
    for (;;) {
        if (deadline.Passed()) return Wait::kTimedOut;
        pollfd p[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        const int r = ::poll(p, cancelFd >= 0 ? 2 : 1, deadline.PollTimeout());
        if (r < 0) {
            if (errno == EINTR) continue;
            return Wait::kFailed;
        }
        if (r == 0) continue;  // the loop head decides whether the window has closed
        if (cancelFd >= 0 && (p[1].revents & POLLIN)) return Wait::kCancelled;
        if (p[0].revents & events) return Wait::kReady;
        return Wait::kFailed;
    }
}

// Moves bytes with `op(offset, length)` (a read or a write) until all `size` are through, the
// deadline passes, or the descriptor fails.
template <class Op>
TimedIoResult Transfer(int fd, size_t size, int32_t totalMs, short events, int cancelFd, Op op) {
    const Deadline deadline(totalMs);
    TimedIoResult result;
    while (result.bytes < size) {
        const ssize_t n = op(result.bytes, size - result.bytes);
        if (n > 0) {
            result.bytes += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // A terminal reads 0 only once it has been hung up: the device has gone.
            result.failed = true;
            return result;
        }
        switch (WaitFor(fd, events, deadline, cancelFd)) {
            case Wait::kReady: break;
            case Wait::kTimedOut: return result;
            case Wait::kCancelled: result.cancelled = true; return result;
            case Wait::kFailed: result.failed = true; return result;
        }
    }
    return result;
}

}  // namespace

TimedIoResult ReadWithin(int fd, uint8_t* buffer, size_t size, int32_t totalMs, int cancelFd) {
    return Transfer(fd, size, totalMs, POLLIN, cancelFd,
                    [&](size_t at, size_t len) { return ::read(fd, buffer + at, len); });
}

TimedIoResult WriteWithin(int fd, const uint8_t* buffer, size_t size, int32_t totalMs) {
    return Transfer(fd, size, totalMs, POLLOUT, -1,
                    [&](size_t at, size_t len) { return ::write(fd, buffer + at, len); });
}
