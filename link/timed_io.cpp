#include "link/timed_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <sys/types.h>

namespace {

using Clock = IoClock;

class Deadline {
public:
    explicit Deadline(int32_t totalMs)
        : m_limited(totalMs > 0), m_end(Clock::now() + std::chrono::milliseconds(totalMs)) {}
    explicit Deadline(Clock::time_point end) : m_limited(true), m_end(end) {}

    // What poll() should wait: -1 without a limit, else the milliseconds left rounded up, so
    // the window is never cut short; 0 once it has passed.
    int PollTimeout() const {
        if (!m_limited) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - Clock::now()).count();
        return left > 0 ? static_cast<int>(std::min<decltype(left)>(left, 1'000'000'000)) : 0;
    }
    bool Passed() const { return m_limited && Clock::now() >= m_end; }

private:
    bool m_limited;
    Clock::time_point m_end;
};

enum class Wait { kReady, kTimedOut, kFailed, kCancelled };

// What a wait that failed saw, into `result`: a hang-up, and a socket's pending error.
void NoteWaitFailure(int fd, short revents, TimedIoResult* result) {
    if (result == nullptr) return;
    if (revents & POLLHUP) result->hungUp = true;
    if (revents & POLLERR) {
        int pending = 0;
        socklen_t size = sizeof pending;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending != 0) result->error = pending;
    }
}

// Waits for `events` on fd (none: only for the deadline or the cancel event) until the deadline
// or the cancel event. A descriptor that only reports an error or a hang-up, without the event,
// has failed: waiting again would spin. What it reported goes into `failure`.
Wait WaitFor(int fd, short events, const Deadline& deadline, int cancelFd, int capMs = -1,
             TimedIoResult* failure = nullptr) {
    for (;;) {
        if (deadline.Passed()) return Wait::kTimedOut;
        pollfd p[2] = {{cancelFd, POLLIN, 0}, {fd, events, 0}};
        int timeout = deadline.PollTimeout();
        if (capMs >= 0 && (timeout < 0 || timeout > capMs)) timeout = capMs;
        const int r = ::poll(cancelFd >= 0 ? p : p + 1, (cancelFd >= 0 ? 1 : 0) + (events != 0 ? 1 : 0), timeout);
        if (r < 0) {
            if (errno == EINTR) continue;
            if (failure != nullptr) failure->error = errno;
            return Wait::kFailed;
        }
        if (r == 0) {
            if (events == 0) return Wait::kReady;  // the pause asked for is over
            continue;  // the loop head decides whether the window has closed
        }
        if (cancelFd >= 0 && (p[0].revents & POLLIN)) return Wait::kCancelled;
        if (p[1].revents & events) return Wait::kReady;
        NoteWaitFailure(fd, p[1].revents, failure);
        return Wait::kFailed;
    }
}

// Moves bytes with `op(offset, length)` (a read or a write) until all `size` are through, the
// deadline passes, or the descriptor fails. With `arrivals` (reads only), notes when each chunk
// came in.
template <class Op>
TimedIoResult Transfer(int fd, size_t size, const Deadline& deadline, short events, int cancelFd, ReadArrivals* arrivals,
                       Op op) {
    TimedIoResult result;
    bool woke = false;  // the next chunk is what a wait saw arrive
    Clock::time_point wokeAt{};
    while (result.bytes < size) {
        const Clock::time_point before = arrivals != nullptr ? Clock::now() : Clock::time_point{};
        const size_t asked = size - result.bytes;
        const ssize_t n = op(result.bytes, asked);
        if (n > 0) {
            if (arrivals != nullptr) {
                arrivals->Add(result.bytes, woke ? wokeAt : arrivals->quiet);
                // A read that took less than it could found the input empty behind it.
                if (static_cast<size_t>(n) < asked) arrivals->quiet = std::max(arrivals->quiet, before);
            }
            woke = false;
            result.bytes += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // A terminal reads 0 only once it has been hung up, a socket once its peer has closed.
            result.failed = true;
            if (n != 0) {
                result.error = errno;
            } else if (events == POLLIN) {
                result.hungUp = true;
            }
            return result;
        }
        if (arrivals != nullptr) arrivals->quiet = std::max(arrivals->quiet, before);
        switch (WaitFor(fd, events, deadline, cancelFd, -1, &result)) {
            case Wait::kReady:
                woke = true;
                if (arrivals != nullptr) wokeAt = Clock::now();
                break;
            case Wait::kTimedOut: result.timedOut = true; return result;
            case Wait::kCancelled: result.cancelled = true; return result;
            case Wait::kFailed: result.failed = true; return result;
        }
    }
    return result;
}

// A write that never raises SIGPIPE: a network port whose peer has gone fails with EPIPE, as a
// terminal that was hung up fails, and the program lives on to say so.
ssize_t WriteSome(int fd, const uint8_t* data, size_t size) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) return ::write(fd, data, size);
    return n;
}

}  // namespace

void ReadArrivals::Add(size_t at, IoClock::time_point time) {
    if (count > 0 && marks[count - 1].time == time) return;
    if (count == kMaxMarks) return;  // the rest keeps the last mark's (earlier) time
    marks[count++] = {at, time};
}

IoClock::time_point ReadArrivals::At(size_t offset) const {
    IoClock::time_point time = count > 0 ? marks[0].time : quiet;
    for (size_t i = 1; i < count && marks[i].at <= offset; ++i) time = marks[i].time;
    return time;
}

TimedIoResult ReadWithin(int fd, uint8_t* buffer, size_t size, int32_t totalMs, int cancelFd, ReadArrivals* arrivals) {
    if (arrivals != nullptr) arrivals->count = 0;
    return Transfer(fd, size, Deadline(totalMs), POLLIN, cancelFd, arrivals,
                    [&](size_t at, size_t len) { return ::read(fd, buffer + at, len); });
}

TimedIoResult WriteWithin(int fd, const uint8_t* buffer, size_t size, int32_t totalMs) {
    return Transfer(fd, size, Deadline(totalMs), POLLOUT, -1, nullptr,
                    [&](size_t at, size_t len) { return WriteSome(fd, buffer + at, len); });
}

TimedIoResult WriteBefore(int fd, const uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd) {
    // After the cancel nothing more goes out, even what the driver would take at once.
    pollfd cancel{cancelFd, POLLIN, 0};
    if (cancelFd >= 0 && ::poll(&cancel, 1, 0) > 0 && (cancel.revents & POLLIN)) {
        TimedIoResult result;
        result.cancelled = true;
        return result;
    }
    return Transfer(fd, size, Deadline(deadline), POLLOUT, cancelFd, nullptr,
                    [&](size_t at, size_t len) { return WriteSome(fd, buffer + at, len); });
}

TimedIoResult DrainBefore(int fd, IoClock::time_point deadline, int cancelFd) {
    // Looked at every few milliseconds: a 38400 baud line moves about 4 bytes a millisecond.
    constexpr int kLookEveryMs = 2;
    const Deadline end(deadline);
    TimedIoResult result;
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0) {
            result.failed = true;
            result.error = errno;
            return result;
        }
        // Drivers that report their transmitter (a UART) hold a few bytes past the queue; the
        // others (a pseudo-terminal, most USB adapters) do not say, and then the queue is all.
        unsigned int lineStatus = 0;
        const bool sending = queued > 0 || (::ioctl(fd, TIOCSERGETLSR, &lineStatus) == 0 && (lineStatus & TIOCSER_TEMT) == 0);
        if (!sending) return result;
        switch (WaitFor(-1, 0, end, cancelFd, kLookEveryMs)) {
            case Wait::kReady: break;
            case Wait::kTimedOut: result.timedOut = true; return result;
            case Wait::kCancelled: result.cancelled = true; return result;
            case Wait::kFailed: result.failed = true; return result;
        }
    }
}

TimedIoResult WaitBefore(int fd, short events, IoClock::time_point deadline, int cancelFd) {
    TimedIoResult result;
    switch (WaitFor(fd, events, Deadline(deadline), cancelFd, -1, &result)) {
        case Wait::kReady: break;
        case Wait::kTimedOut: result.timedOut = true; break;
        case Wait::kCancelled: result.cancelled = true; break;
        case Wait::kFailed: result.failed = true; break;
    }
    return result;
}

TimedIoResult ReadSomeBefore(int fd, uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n > 0) {
            TimedIoResult result;
            result.bytes = static_cast<size_t>(n);
            return result;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            TimedIoResult result;
            result.failed = true;
            if (n == 0) {
                result.hungUp = true;
            } else {
                result.error = errno;
            }
            return result;
        }
        const TimedIoResult waited = WaitBefore(fd, POLLIN, deadline, cancelFd);
        if (waited.timedOut || waited.cancelled || waited.failed) return waited;
    }
}
