#include "cli/trace_log.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/output_target.h"
#include "process/output_open.h"
#include "process/signal_free_thread.h"
#include "text/escaped_text.h"

namespace {

// About two thousand lines: a reader that pauses for a few seconds loses nothing.
constexpr size_t kQueueBytes = 256 * 1024;
// How long the end of a run waits for a reader to take what is queued.
constexpr std::chrono::milliseconds kFlushBound{1000};
// Standard error's pipe keeps this much room (at most half of it) for the command's own last
// lines: a pager that stops reading must not stop "interrupted" or the summary from being said.
constexpr size_t kStderrReserve = 16 * 1024;
// poll() can say only that a pipe takes something; how often to look for the room kept.
constexpr int kRecheckMs = 50;

std::string CannotWrite(const std::string& target, const std::string& why) {
    return "cannot write the trace to " + EscapeControls(target) + ": " + why;
}

// The null and full devices take writes and keep nothing (the full one fails them, as a full disk).
bool IsMemorySink(const struct stat& st) {
    return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && (minor(st.st_rdev) == 3 || minor(st.st_rdev) == 7);
}

// A terminal, told before it is opened: opening some devices does something (a watchdog arms, a
// serial line raises DTR). Pseudo-terminals have no entry in sysfs; every other terminal is in
// its tty class.
bool IsTerminalDevice(const struct stat& st) {
    if (!S_ISCHR(st.st_mode)) return false;
    const unsigned int kind = major(st.st_rdev);
    if (kind >= 136 && kind <= 143) return true;
    const std::string link = "/sys/dev/char/" + std::to_string(kind) + ":" + std::to_string(minor(st.st_rdev)) + "/subsystem";
    std::error_code ec;
    return std::filesystem::read_symlink(link, ec).filename() == "tty" && !ec;
}

void Poke(int fd) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

TraceLog::~TraceLog() {
    Close();
    if (m_owned && m_fd >= 0) ::close(m_fd);
    if (m_wake >= 0) ::close(m_wake);
}

bool TraceLog::Open(const std::string& target, std::string& error) {
    struct stat st{};
    if (target.empty() || target == "-") {
        m_target = "standard error";
        m_onStderr = true;
        if (::fstat(STDERR_FILENO, &st) != 0 || S_ISREG(st.st_mode) || (S_ISCHR(st.st_mode) && !::isatty(STDERR_FILENO))) {
            m_fd = STDERR_FILENO;
            return true;
        }
        // A pipe or a terminal: a description of our own, whose non-blocking mode nobody else
        // sees. Where it cannot be reopened (a socket), a copy of the shared one, written to only
        // when poll() says it takes more.
        m_fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) m_fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (m_fd < 0) {
            error = CannotWrite(m_target, std::strerror(errno));
            return false;
        }
        m_owned = true;
        if (S_ISFIFO(st.st_mode)) {
            const int size = ::fcntl(m_fd, F_GETPIPE_SZ);
            if (size > 0) m_reserve = std::min(kStderrReserve, static_cast<size_t>(size) / 2);
        }
        return StartWriter(error);
    }

    m_target = target;
    // Looked at before it is opened: opening a device may already do something to it.
    const bool there = ::stat(target.c_str(), &st) == 0;
    if (!there && errno != ENOENT) {
        error = CannotWrite(target, std::strerror(errno));
        return false;
    }
    if (there && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !IsTerminalDevice(st) && !IsMemorySink(st)) {
        error = CannotWrite(target, "it is " + KindWords(st.st_mode) +
                                        (S_ISCHR(st.st_mode) ? " other than a terminal" : std::string()));
        return false;
    }
    if (std::optional<std::string> clash = ClashWithNamedFiles("--trace", target, there ? std::optional(IdentityOf(st)) : std::nullopt)) {
        error = *clash;
        return false;
    }
    // Not emptied on opening: only once it is known to be a regular file that nothing else reads.
    // Non-blocking, so that a FIFO without a reader is refused at once instead of waited for.
    int why = 0;
    m_fd = OpenOutputNoWait(target, why);
    if (m_fd < 0) {
        error = CannotWrite(target, OutputOpenProblem(why));
        return false;
    }
    m_owned = true;
    if (::fstat(m_fd, &st) != 0) {
        error = CannotWrite(target, std::strerror(errno));
        return false;
    }
    if (std::optional<std::string> clash = ClashWithNamedFiles("--trace", target, IdentityOf(st))) {
        error = *clash;
        return false;
    }
    struct stat errSt{};
    m_onStderr = ::fstat(STDERR_FILENO, &errSt) == 0 && errSt.st_dev == st.st_dev && errSt.st_ino == st.st_ino;
    if (S_ISREG(st.st_mode)) {
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (::ftruncate(m_fd, 0) != 0 || flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = CannotWrite(target, std::strerror(errno));
            return false;
        }
        return true;
    }
    if (IsMemorySink(st)) return true;
    if (S_ISFIFO(st.st_mode) || (IsTerminalDevice(st) && ::isatty(m_fd))) return StartWriter(error);
    error = CannotWrite(target, "it is " + KindWords(st.st_mode));
    return false;
}

bool TraceLog::StartWriter(std::string& error) {
    m_queued = true;
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        error = CannotWrite(m_target, std::strerror(errno));
        return false;
    }
    if (!StartSignalFreeThread(m_writer, &TraceLog::Writer, this)) {
        error = CannotWrite(m_target, "cannot start a thread to write it");
        return false;
    }
    return true;
}

void TraceLog::Line(std::string_view port, TrafficDirection direction, std::string_view line,
                     std::chrono::milliseconds sinceConnect) {
    // Described outside the lock: only the write is shared.
    Put(FormatTraceLine(sinceConnect, direction, DescribeLine(direction, line), port) + "\n");
}

void TraceLog::Note(std::string_view note) {
    // At the port's open: where its connection's clock starts.
    Put(FormatTraceNote(std::chrono::milliseconds(0), note) + "\n");
}

void TraceLog::Put(std::string text) {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0) return;
    if (!m_queued) {
        errno = 0;
        if (!WriteAll(m_fd, text) && m_error == 0) m_error = errno != 0 ? errno : EIO;
        return;
    }
    if (m_error != 0 || m_quit) return;
    if (m_queuedBytes + text.size() > kQueueBytes) {
        ++m_dropped;
        return;
    }
    const bool wasEmpty = m_queue.empty();
    m_queuedBytes += text.size();
    m_queue.push_back(std::move(text));
    if (wasEmpty) Poke(m_wake);
}

bool TraceLog::PipeHasRoom(size_t size) const {
    const int capacity = ::fcntl(m_fd, F_GETPIPE_SZ);
    int queued = 0;
    if (capacity <= 0 || ::ioctl(m_fd, FIONREAD, &queued) != 0 || queued < 0) return true;
    return static_cast<size_t>(capacity) >= static_cast<size_t>(queued) + m_reserve + size;
}

bool TraceLog::WaitWritable(size_t size) {
    pollfd fds[2] = {{m_wake, POLLIN, 0}, {-1, POLLOUT, 0}};
    int timeout = -1;
    if (size > 0) {
        if (m_reserve == 0 || PipeHasRoom(size)) {
            fds[1].fd = m_fd;
        } else {
            timeout = kRecheckMs;
        }
    }
    if (::poll(fds, 2, timeout) < 0) return false;
    if (fds[0].revents != 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
    }
    return fds[1].revents != 0;
}

// The writer thread: the front line, once the reader can take it now. Only this thread pops, and
// a deque keeps its elements where they are while others push, so the front is read unlocked.
void TraceLog::Writer() {
    size_t done = 0;  // bytes of the front line already written (a terminal may take part of one)
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_queue.empty()) {
            m_drained.notify_all();
            lock.unlock();
            WaitWritable(0);
            lock.lock();
            continue;
        }
        const std::string& line = m_queue.front();
        lock.unlock();
        ssize_t n = -1;
        int error = EAGAIN;
        if (WaitWritable(line.size() - done)) {
            n = ::write(m_fd, line.data() + done, line.size() - done);
            error = errno;
        }
        lock.lock();
        if (n > 0) {
            done += static_cast<size_t>(n);
            if (done < line.size()) continue;
            m_queuedBytes -= line.size();
            m_queue.pop_front();
            done = 0;
        } else if (n < 0 && error != EAGAIN && error != EINTR) {
            // The reader is gone: that is a failure to report, not lines dropped.
            m_error = error;
            m_queue.clear();
            m_queuedBytes = 0;
        }
    }
}

size_t TraceLog::Close() {
    std::unique_lock lock(m_mutex);
    if (!m_writer.joinable()) return m_dropped;
    m_drained.wait_for(lock, kFlushBound, [&] { return m_queue.empty(); });
    m_quit = true;
    lock.unlock();
    Poke(m_wake);
    m_writer.join();
    lock.lock();
    m_dropped += m_queue.size();
    m_queue.clear();
    m_queuedBytes = 0;
    return m_dropped;
}

std::optional<std::string> TraceLog::Failure() {
    std::lock_guard lock(m_mutex);
    if (m_error == 0) return std::nullopt;
    return CannotWrite(m_target, std::strerror(m_error));
}
