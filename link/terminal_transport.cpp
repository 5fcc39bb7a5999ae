#include "link/terminal_transport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "link/open_failure.h"
#include "link/port_claim.h"

namespace {

// Owns a descriptor until it is handed on, so every early return of an open closes it.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Read and write, never create, never become our controlling terminal, and keep the line to
// ourselves: TIOCEXCL turns away other openers (except root), the advisory lock turns away
// every other copy of the tool, root included. -1 with errno set on failure (EBUSY: held
// exclusively by someone else).
int OpenExclusive(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return -1;
    if (!::isatty(fd.get())) {
        errno = ENOTTY;
        return -1;
    }
    // Root's open gets through another holder's exclusive flag: it is asked for, and the port is
    // let go again with nothing sent.
    int exclusive = 0;
    if (::ioctl(fd.get(), TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        errno = EBUSY;
        return -1;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return -1;
    if (::ioctl(fd.get(), TIOCEXCL) != 0) return -1;
    return fd.release();
}

// RTS on. A pseudo-terminal has no modem lines and says ENOTTY: nothing to raise there.
bool AssertRts(int fd) {
    int bits = TIOCM_RTS;
    return ::ioctl(fd, TIOCMBIS, &bits) == 0 || errno == ENOTTY;
}

}  // namespace

TransportOpen TerminalTransport::Open(const PortAddress& where, const LineMode&, int) {
    m_path = where.Path();
    TransportOpen out;
    if (std::optional<std::string> held = ClaimPort(m_path, m_lock)) {
        out.error = EBUSY;
        out.busy = std::move(*held);
        return out;
    }
    out.fd = OpenExclusive(m_path);
    if (out.fd >= 0) return out;
    out.error = errno;
    m_lock.Release();
    if (out.error == EBUSY) out.busy = ExclusiveHoldReason(m_path);
    if (out.error == EACCES || out.error == EPERM) out.denied = DeniedAccessReason(m_path);
    return out;
}

void TerminalTransport::Close(int fd) {
    // Someone else may hold the terminal open (the simulated unit keeps its own end), so the
    // exclusive flag would outlive us and turn away the next opener.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    m_lock.Release();  // only once the port is closed: the lock says it is in use until then
}

bool TerminalTransport::ApplyLine(int fd, const LineMode& line, int) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0 || !ApplyLineMode(line, tio)) return false;
    termios now{};
    return ::tcsetattr(fd, TCSANOW, &tio) == 0 && ::tcgetattr(fd, &now) == 0 && LineModeTook(tio, now) && AssertRts(fd);
}

void TerminalTransport::PurgeBoth(int fd) { ::tcflush(fd, TCIOFLUSH); }

void TerminalTransport::PurgeInput(int fd) { ::tcflush(fd, TCIFLUSH); }

void TerminalTransport::PurgeOutput(int fd) { ::tcflush(fd, TCOFLUSH); }

PortLoss TerminalTransport::JudgeLoss(int fd, const TimedIoResult& r) const { return JudgeFailure(r, false, fd, m_path); }
