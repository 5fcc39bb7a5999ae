#include "link/serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <utility>

#include "link/line_mode.h"
#include "text/escaped_text.h"
#include "link/port_claim.h"
#include "link/port_map.h"
#include "link/timed_io.h"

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

// Permission problems with serial devices are nearly always a missing group membership.
void PrintAccessHint(const std::string& device) {
    std::string owner = "dialout";
    struct stat st{};
    if (::stat(device.c_str(), &st) == 0) {
        char buf[1024];
        struct group entry{};
        struct group* found = nullptr;
        if (::getgrgid_r(st.st_gid, &entry, buf, sizeof buf, &found) == 0 && found != nullptr) owner = found->gr_name;
    }
    std::fprintf(stderr,
                 "velmor: no permission to use %s: your user must be in the group that owns it (%s), "
                 "e.g. 'sudo usermod -aG %s $USER', then log in again\n",
                 EscapeControls(device).c_str(), owner.c_str(), owner.c_str());
}

// RTS on. A pseudo-terminal has no modem lines and says ENOTTY: nothing to raise there.
bool AssertRts(int fd) {
    int bits = TIOCM_RTS;
    return ::ioctl(fd, TIOCMBIS, &bits) == 0 || errno == ENOTTY;
}

}  // namespace

CxSerialPort::CxSerialPort(int32_t nPort)
    : m_nPort(nPort), m_strName("COM" + std::to_string(nPort)), m_device(ComDevicePath(nPort)),
      m_byNumber(true), m_cancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CxSerialPort::CxSerialPort(std::string devicePath)
    : m_strName(devicePath), m_device(std::move(devicePath)), m_cancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CxSerialPort::~CxSerialPort() {
    Close();
    if (m_cancel >= 0) ::close(m_cancel);
}

uint32_t CxSerialPort::PendingInput() const {
    int queued = 0;
    const int fd = m_hCom.load();
    if (fd < 0 || ::ioctl(fd, TIOCINQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<uint32_t>(queued);
}

void CxSerialPort::CancelReads() {
    m_readsCancelled.store(true);
    InterruptRead();
}

void CxSerialPort::InterruptRead() {
    if (m_cancel >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_cancel, &one, sizeof one);
    }
}

namespace {
std::atomic<FILE*> g_diagnosticStream{nullptr};  // null: standard output

FILE* DiagnosticStream() {
    FILE* stream = g_diagnosticStream.load();
    return stream != nullptr ? stream : stdout;
}
}  // namespace

void CxSerialPort::SetDiagnosticStream(FILE* stream) { g_diagnosticStream.store(stream); }

bool CxSerialPort::Open() {
    Close();  // opening again must not leak the descriptor already held
    if (m_byNumber) m_device = ComDevicePath(m_nPort);
    m_busy.clear();
    int fd = -1;
    int error = EBUSY;
    if (std::optional<std::string> held = ClaimPort(m_device, m_lock)) {
        m_busy = std::move(*held);
    } else {
        fd = OpenExclusive(m_device);
        error = errno;
        if (fd < 0) {
            m_lock.Release();
            if (error == EBUSY) m_busy = ExclusiveHoldReason(m_device);
        }
    }
    m_hCom.store(fd);
    FILE* out = DiagnosticStream();
    if (fd < 0) {
        m_openError = error;
        // A path typed or set in the environment may hold anything: shown escaped.
        std::fprintf(out, "open %s fail\n", EscapeControls(m_strName).c_str());
        std::fflush(out);
        if (error == EACCES || error == EPERM) PrintAccessHint(m_device);
        return false;
    }
    m_openError = 0;
    m_timeoutMs.store(0);  // a fresh descriptor starts with no time-outs, as after Setup
    if (m_cancel >= 0) {
        m_readsCancelled.store(false);
        uint64_t pending = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_cancel, &pending, sizeof pending);  // reads may wait again
    }
    std::fprintf(out, "open %s success: %d\n", EscapeControls(m_strName).c_str(), fd);
    std::fflush(out);
    return true;
}

int32_t CxSerialPort::Read(uint8_t* buffer, uint32_t size, int32_t timeout) {
    const int fd = m_hCom.load();
    if (buffer == nullptr || fd < 0) return 0;
    if (timeout > 0) m_timeoutMs.store(timeout);
    const size_t want = std::min<size_t>(size, INT32_MAX);
    const TimedIoResult r = ReadWithin(fd, buffer, want, m_timeoutMs.load(), m_cancel, &m_arrivals);
    if (r.cancelled && !m_readsCancelled.load()) {
        // An interruption ends this read only; a cancel that came meanwhile is set again.
        uint64_t pending = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_cancel, &pending, sizeof pending);
        if (m_readsCancelled.load()) InterruptRead();
    }
    // Bytes that came before the line failed are still delivered; the next read reports it.
    if (r.failed && r.bytes == 0) {
        m_arrivals.quiet = IoClock::now();
        ::tcflush(fd, TCIFLUSH);
        return 0;
    }
    return static_cast<int32_t>(r.bytes);
}

SendOutcome CxSerialPort::Send(const uint8_t* buffer, uint32_t size, IoClock::time_point deadline, int cancelFd) {
    const int fd = m_hCom.load();
    if (buffer == nullptr || fd < 0) return SendOutcome::kFailed;
    const TimedIoResult r = WriteBefore(fd, buffer, size, deadline, cancelFd);
    if (r.bytes == size) return SendOutcome::kSent;
    ::tcflush(fd, TCOFLUSH);
    if (r.failed) return SendOutcome::kFailed;
    return r.cancelled ? SendOutcome::kCancelled : SendOutcome::kStalled;
}

SendOutcome CxSerialPort::Drain(IoClock::time_point deadline, int cancelFd) {
    const int fd = m_hCom.load();
    if (fd < 0) return SendOutcome::kFailed;
    const TimedIoResult r = DrainBefore(fd, deadline, cancelFd);
    if (r.failed) return SendOutcome::kFailed;
    if (r.cancelled || r.timedOut) ::tcflush(fd, TCOFLUSH);
    return r.cancelled ? SendOutcome::kCancelled : r.timedOut ? SendOutcome::kStalled : SendOutcome::kSent;
}

int32_t CxSerialPort::Write(const uint8_t* buffer, uint32_t size, int32_t timeout) {
    const int fd = m_hCom.load();
    if (buffer == nullptr || fd < 0) return 0;
    if (timeout > 0) m_timeoutMs.store(timeout);
    // A write cut short by the time-out still counts as done.
    if (WriteWithin(fd, buffer, size, m_timeoutMs.load()).failed) {
        ::tcflush(fd, TCIFLUSH);
        return 0;
    }
    return 1;
}

int32_t CxSerialPort::Setup(const SerialSettings* settings) {
    if (settings != nullptr && settings->mode == 0) {
        m_nBaudRate = settings->baudRate;
        m_cParity = 'N';
        m_nStopBits = 1;
        m_nDataBits = 8;
    }
    const int fd = m_hCom.load();
    if (fd < 0) return 0;
    m_timeoutMs.store(0);  // no time-outs until a read or write passes one

    bool applied = false;
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0 && ApplyLineMode({m_nBaudRate, m_cParity, m_nDataBits, m_nStopBits}, tio)) {
        termios now{};
        applied = ::tcsetattr(fd, TCSANOW, &tio) == 0 && ::tcgetattr(fd, &now) == 0 && LineModeTook(tio, now) &&
                  AssertRts(fd);
    }
    m_arrivals.quiet = IoClock::now();  // what comes in after the flush below came after this
    ::tcflush(fd, TCIOFLUSH);  // whatever happened above, nothing from before Setup survives it
    return applied ? 1 : 0;
}

void CxSerialPort::Close() {
    const int fd = m_hCom.exchange(-1);
    if (fd < 0) return;
    // Someone else may hold the terminal open (the simulated unit keeps its own end), so the
    // exclusive flag would outlive us and turn away the next opener.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    m_lock.Release();  // only once the port is closed: the lock says it is in use until then
}

void CxSerialPort::Control(uint32_t, uint32_t, uint32_t, uint32_t) {}

bool CxSerialPort::IsReady() { return true; }

int32_t CxSerialPort::GetBaudRate() { return m_nDefaultBaudRate; }
