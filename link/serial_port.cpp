#include "link/serial_port.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "link/line_mode.h"
#include "link/net_connect.h"
#include "link/open_failure.h"
#include "link/port_claim.h"
#include "link/port_map.h"
#include "link/port_url.h"
#include "link/timed_io.h"
#include "protocol/cycle_timing.h"
#include "text/escaped_text.h"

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
    if (!m_telnet || queued == 0) return static_cast<uint32_t>(queued);
    // Over Telnet what waits holds the server's own words too (a modem state it reports): only the
    // line's bytes among it count, as a copy of the decoder finds them, leaving the queue as it is.
    std::vector<uint8_t> waiting(static_cast<size_t>(queued));
    const ssize_t n = ::recv(fd, waiting.data(), waiting.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0) return 0;
    TelnetCodec decoder;
    {
        std::lock_guard lock(m_telnet->codecMutex);
        decoder = m_telnet->codec;
    }
    return static_cast<uint32_t>(decoder.Decode(waiting.data(), static_cast<size_t>(n), waiting.data()));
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
std::atomic<CxSerialPort::DiagnosticSink> g_diagnosticSink{nullptr};

void Diagnostic(const std::string& line) {
    if (const CxSerialPort::DiagnosticSink sink = g_diagnosticSink.load()) {
        sink(line);
        return;
    }
    FILE* stream = g_diagnosticStream.load();
    if (stream == nullptr) stream = stdout;
    std::fputs((line + "\n").c_str(), stream);
    std::fflush(stream);
}
}  // namespace

void CxSerialPort::SetDiagnosticStream(FILE* stream) { g_diagnosticStream.store(stream); }

void CxSerialPort::SetDiagnosticSink(DiagnosticSink sink) { g_diagnosticSink.store(sink); }

int CxSerialPort::OpenNetwork(int& error) {
    const PortUrlParse parsed = ParsePortUrl(m_device);
    if (!parsed.url) {
        error = EINVAL;
        m_openProblem = "not a port URL: " + parsed.problem;
        return -1;
    }
    if (m_cancel >= 0 && !m_readsCancelled.load()) {
        uint64_t stale = 0;  // an interruption meant for a read of the last connection
        [[maybe_unused]] const ssize_t n = ::read(m_cancel, &stale, sizeof stale);
    }
    const auto budget = cycle_timing::kNetworkOpenTimeout;
    const IoClock::time_point deadline = IoClock::now() + budget;
    NetConnectResult connected = ConnectBefore(*parsed.url, deadline, m_cancel);
    if (connected.fd < 0) {
        error = connected.error;
        m_openProblem = std::move(connected.problem);
        return -1;
    }
    m_telnet.reset();
    if (parsed.url->scheme == PortScheme::kRfc2217) {
        m_telnet = std::make_unique<TelnetLink>();
        const RemoteLine line{m_nBaudRate, m_nDataBits, m_cParity, m_nStopBits};
        std::string problem = NegotiateRemoteLine(connected.fd, *m_telnet, line, true, deadline, budget, m_cancel);
        if (!problem.empty()) {
            ::close(connected.fd);
            error = EPROTO;
            m_openProblem = std::move(problem);
            return -1;
        }
        m_agreed = line;
    }
    return connected.fd;
}

bool CxSerialPort::Open() {
    Close();  // opening again must not leak the descriptor already held
    if (m_byNumber) m_device = ComDevicePath(m_nPort);
    m_busy.clear();
    m_denied.clear();
    m_openProblem.clear();
    m_network = LooksLikePortUrl(m_device);
    int fd = -1;
    int error = EBUSY;
    if (m_network) {
        fd = OpenNetwork(error);
    } else if (std::optional<std::string> held = ClaimPort(m_device, m_lock)) {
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
    if (fd < 0) {
        m_openError = error;
        // A path typed or set in the environment may hold anything: shown escaped.
        Diagnostic("open " + EscapeControls(m_strName) + " fail");
        if (!m_network && (error == EACCES || error == EPERM)) m_denied = DeniedAccessReason(m_device);
        return false;
    }
    m_openError = 0;
    m_loss.store(PortLoss::kNone);
    m_lossAfterMs.store(0);
    m_openedAt.store(IoClock::now().time_since_epoch().count());
    m_timeoutMs.store(0);  // a fresh descriptor starts with no time-outs, as after Setup
    if (m_cancel >= 0) {
        m_readsCancelled.store(false);
        uint64_t pending = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_cancel, &pending, sizeof pending);  // reads may wait again
    }
    Diagnostic("open " + EscapeControls(m_strName) + " success: " + std::to_string(fd));
    return true;
}

bool CxSerialPort::OpenUnlessStopped(std::stop_token stop) {
    const std::stop_callback cancel(stop, [this] { CancelReads(); });
    return Open();
}

void CxSerialPort::NoteFailure(int fd, const TimedIoResult& r) {
    const PortLoss loss = JudgeFailure(r, m_network, fd, m_device);
    if (loss == PortLoss::kNone) return;
    const auto after = IoClock::now() - IoClock::time_point(IoClock::duration(m_openedAt.load()));
    PortLoss none = PortLoss::kNone;
    // The time first: whoever reads the loss finds its time beside it.
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(after).count();
    if (m_loss.load() == PortLoss::kNone) m_lossAfterMs.store(ms);
    m_loss.compare_exchange_strong(none, loss);
}

void CxSerialPort::AfterCancelledRead() {
    if (m_readsCancelled.load()) return;
    // An interruption ends this read only; a cancel that came meanwhile is set again.
    uint64_t pending = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_cancel, &pending, sizeof pending);
    if (m_readsCancelled.load()) InterruptRead();
}

int32_t CxSerialPort::Read(uint8_t* buffer, uint32_t size, int32_t timeout) {
    const int fd = m_hCom.load();
    if (buffer == nullptr || fd < 0) return 0;
    if (timeout > 0) m_timeoutMs.store(timeout);
    const size_t want = std::min<size_t>(size, INT32_MAX);
    if (m_telnet) return ReadTelnet(fd, buffer, want);
    const TimedIoResult r = ReadWithin(fd, buffer, want, m_timeoutMs.load(), m_cancel, &m_arrivals);
    if (r.cancelled) AfterCancelledRead();
    if (r.failed) NoteFailure(fd, r);
    // Bytes that came before the line failed are still delivered; the next read reports it.
    if (r.failed && r.bytes == 0) {
        m_arrivals.quiet = IoClock::now();
        if (!m_network) ::tcflush(fd, TCIFLUSH);
        return 0;
    }
    return static_cast<int32_t>(r.bytes);
}

// The same window over Telnet: what the server sends is decoded as it comes, and the read goes on
// until `want` bytes of the line are in or the window closes, however many bytes of negotiation
// came between them.
int32_t CxSerialPort::ReadTelnet(int fd, uint8_t* buffer, size_t want) {
    TelnetLink& link = *m_telnet;
    const int32_t totalMs = m_timeoutMs.load();
    const IoClock::time_point end = IoClock::now() + std::chrono::milliseconds(totalMs);
    ReadArrivals all;
    all.quiet = m_arrivals.quiet;
    size_t have = 0;
    bool failed = false;
    while (have < want) {
        int32_t leftMs = 0;  // 0: no limit
        if (totalMs > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - IoClock::now()).count();
            if (left <= 0) break;
            leftMs = static_cast<int32_t>(left);
        }
        ReadArrivals part;
        part.quiet = all.quiet;
        const TimedIoResult r = ReadWithin(fd, buffer + have, want - have, leftMs, m_cancel, &part);
        all.quiet = part.quiet;
        {
            // Decoded in place, chunk by chunk, so each chunk keeps the time it arrived.
            std::lock_guard lock(link.codecMutex);
            size_t out = have;
            for (size_t k = 0; k < part.count; ++k) {
                const size_t from = part.marks[k].at;
                const size_t to = k + 1 < part.count ? part.marks[k + 1].at : r.bytes;
                const size_t at = out;
                out += link.codec.Decode(buffer + have + from, to - from, buffer + out);
                if (out > at) all.Add(at, part.marks[k].time);
            }
            have = out;
            link.owed += link.codec.TakeReplies();
        }
        if (!SendOwed(fd, link, false)) failed = true;
        if (r.cancelled) AfterCancelledRead();
        if (r.failed) {
            failed = true;
            NoteFailure(fd, r);
        }
        if (r.cancelled || r.timedOut || failed) break;
    }
    m_arrivals = all;
    if (failed && have == 0) {
        m_arrivals.quiet = IoClock::now();
        return 0;
    }
    return static_cast<int32_t>(have);
}

void CxSerialPort::DropUnsent(int fd) {
    if (m_telnet) {
        RequestRemotePurge(fd, *m_telnet, 2);
    } else if (!m_network) {
        ::tcflush(fd, TCOFLUSH);
    }
}

SendOutcome CxSerialPort::Send(const uint8_t* buffer, uint32_t size, IoClock::time_point deadline, int cancelFd) {
    const int fd = m_hCom.load();
    if (buffer == nullptr || fd < 0) return SendOutcome::kFailed;
    if (m_telnet) {
        TimedIoResult r;
        std::string wire;
        {
            std::lock_guard lock(m_telnet->codecMutex);
            wire.swap(m_telnet->owed);  // answers owed to the server go first
        }
        TelnetCodec::EncodeData(buffer, size, wire);
        {
            std::lock_guard lock(m_telnet->sendMutex);
            r = WriteBefore(fd, reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), deadline, cancelFd);
        }
        if (r.bytes == wire.size()) return SendOutcome::kSent;
        if (r.failed) NoteFailure(fd, r);
        DropUnsent(fd);
        if (r.failed) return SendOutcome::kFailed;
        return r.cancelled ? SendOutcome::kCancelled : SendOutcome::kStalled;
    }
    const TimedIoResult r = WriteBefore(fd, buffer, size, deadline, cancelFd);
    if (r.bytes == size) return SendOutcome::kSent;
    if (r.failed) NoteFailure(fd, r);
    DropUnsent(fd);
    if (r.failed) return SendOutcome::kFailed;
    return r.cancelled ? SendOutcome::kCancelled : SendOutcome::kStalled;
}

SendOutcome CxSerialPort::Drain(IoClock::time_point deadline, int cancelFd) {
    const int fd = m_hCom.load();
    if (fd < 0) return SendOutcome::kFailed;
    const TimedIoResult r = DrainBefore(fd, deadline, cancelFd);
    if (r.failed) {
        NoteFailure(fd, r);
        return SendOutcome::kFailed;
    }
    if (r.cancelled || r.timedOut) DropUnsent(fd);
    return r.cancelled ? SendOutcome::kCancelled : r.timedOut ? SendOutcome::kStalled : SendOutcome::kSent;
}

int32_t CxSerialPort::Write(const uint8_t* buffer, uint32_t size, int32_t timeout) {
    const int fd = m_hCom.load();
    if (buffer == nullptr || fd < 0) return 0;
    if (timeout > 0) m_timeoutMs.store(timeout);
    // A write cut short by the time-out still counts as done.
    TimedIoResult r;
    if (m_telnet) {
        std::string wire;
        TelnetCodec::EncodeData(buffer, size, wire);
        std::lock_guard lock(m_telnet->sendMutex);
        r = WriteWithin(fd, reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), m_timeoutMs.load());
    } else {
        r = WriteWithin(fd, buffer, size, m_timeoutMs.load());
    }
    if (r.failed) {
        NoteFailure(fd, r);
        if (!m_network) ::tcflush(fd, TCIFLUSH);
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

    if (m_network) {
        // Raw TCP has no settings of ours: the server's configuration is the line's. Over Telnet the
        // settings were agreed as the port opened; other ones are asked for and checked again.
        bool applied = true;
        const RemoteLine line{m_nBaudRate, m_nDataBits, m_cParity, m_nStopBits};
        if (m_telnet && (line.baudRate != m_agreed.baudRate || line.dataBits != m_agreed.dataBits ||
                         line.parity != m_agreed.parity || line.stopBits != m_agreed.stopBits)) {
            const auto budget = cycle_timing::kNetworkOpenTimeout;
            applied = NegotiateRemoteLine(fd, *m_telnet, line, false, IoClock::now() + budget, budget, m_cancel).empty();
            if (applied) m_agreed = line;
        }
        m_arrivals.quiet = IoClock::now();
        if (m_telnet) RequestRemotePurge(fd, *m_telnet, 3);
        DropWaitingInput(fd, m_telnet.get());
        return applied ? 1 : 0;
    }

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
    if (m_network) {
        ::close(fd);
        return;
    }
    // Someone else may hold the terminal open (the simulated unit keeps its own end), so the
    // exclusive flag would outlive us and turn away the next opener.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    m_lock.Release();  // only once the port is closed: the lock says it is in use until then
}

void CxSerialPort::Control(uint32_t, uint32_t, uint32_t, uint32_t) {}

bool CxSerialPort::IsReady() { return true; }

int32_t CxSerialPort::GetBaudRate() { return m_nDefaultBaudRate; }
