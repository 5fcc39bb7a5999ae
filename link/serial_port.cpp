#include "link/serial_port.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "link/port_transport.h"
#include "text/escaped_text.h"

CxSerialPort::CxSerialPort(int32_t nPort) : CxSerialPort(PortAddress::ComNumber(nPort)) {}

CxSerialPort::CxSerialPort(std::string devicePath) : m_cancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    PortAddressParse parsed = ParsePortAddress(devicePath);
    if (parsed.address) {
        m_address = std::move(parsed.address);
        m_nPort = m_address->Com();
        m_where = m_address->Resolved();
        m_strName = m_address->Shown();
        m_device = m_where.Where();
        return;
    }
    m_refusal = std::move(parsed.problem);
    m_strName = devicePath;
    m_device = std::move(devicePath);
}

CxSerialPort::CxSerialPort(PortAddress address)
    : m_nPort(address.Com()), m_address(std::move(address)), m_where(m_address->Resolved()), m_strName(m_address->Shown()),
      m_device(m_where.Where()), m_cancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CxSerialPort::~CxSerialPort() {
    Close();
    if (m_cancel >= 0) ::close(m_cancel);
}

uint32_t CxSerialPort::PendingInput() const {
    const int fd = m_hCom.load();
    return fd < 0 ? 0 : m_transport->PendingInput(fd);
}

bool CxSerialPort::IsNetwork() const { return m_transport != nullptr && m_transport->IsNetwork(); }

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

bool CxSerialPort::Open() {
    Close();  // opening again must not leak the descriptor already held
    m_busy.clear();
    m_denied.clear();
    m_openProblem.clear();
    TransportOpen opened;
    if (m_address) {
        m_where = m_address->Resolved();  // a COM number's device, looked up again
        m_device = m_where.Where();
        if (m_cancel >= 0 && !m_readsCancelled.load()) {
            uint64_t stale = 0;  // an interruption meant for a read of the last connection
            [[maybe_unused]] const ssize_t n = ::read(m_cancel, &stale, sizeof stale);
        }
        m_transport = MakePortTransport(m_where);
        opened = m_transport->Open(m_where, LineSettings(), m_cancel);
    } else {
        opened.error = EINVAL;
        opened.problem = m_refusal;
    }
    const int fd = opened.fd;
    m_hCom.store(fd);
    if (fd < 0) {
        m_openError = opened.error;
        m_busy = std::move(opened.busy);
        m_denied = std::move(opened.denied);
        m_openProblem = std::move(opened.problem);
        // A path typed or set in the environment may hold anything: shown escaped.
        Diagnostic("open " + EscapeControls(m_strName) + " fail");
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
    const PortLoss loss = m_transport->JudgeLoss(fd, r);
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
    const TimedIoResult r = m_transport->Read(fd, buffer, want, m_timeoutMs.load(), m_cancel, m_arrivals);
    if (r.cancelled) AfterCancelledRead();
    if (r.failed) NoteFailure(fd, r);
    // Bytes that came before the line failed are still delivered; the next read reports it.
    if (r.failed && r.bytes == 0) {
        m_arrivals.quiet = IoClock::now();
        m_transport->PurgeInput(fd);
        return 0;
    }
    return static_cast<int32_t>(r.bytes);
}

SendOutcome CxSerialPort::Send(const uint8_t* buffer, uint32_t size, IoClock::time_point deadline, int cancelFd) {
    const int fd = m_hCom.load();
    if (buffer == nullptr || fd < 0) return SendOutcome::kFailed;
    TimedIoResult r;
    if (m_transport->Send(fd, buffer, size, deadline, cancelFd, r)) return SendOutcome::kSent;
    if (r.failed) NoteFailure(fd, r);
    m_transport->PurgeOutput(fd);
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
    if (r.cancelled || r.timedOut) m_transport->PurgeOutput(fd);
    return r.cancelled ? SendOutcome::kCancelled : r.timedOut ? SendOutcome::kStalled : SendOutcome::kSent;
}

int32_t CxSerialPort::Write(const uint8_t* buffer, uint32_t size, int32_t timeout) {
    const int fd = m_hCom.load();
    if (buffer == nullptr || fd < 0) return 0;
    if (timeout > 0) m_timeoutMs.store(timeout);
    // A write cut short by the time-out still counts as done.
    const TimedIoResult r = m_transport->Write(fd, buffer, size, m_timeoutMs.load());
    if (r.failed) {
        NoteFailure(fd, r);
        m_transport->PurgeInput(fd);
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
    const bool applied = m_transport->ApplyLine(fd, LineSettings(), m_cancel);
    m_arrivals.quiet = IoClock::now();  // what comes in after the purge below came after this
    m_transport->PurgeBoth(fd);  // whatever happened above, nothing from before Setup survives it
    return applied ? 1 : 0;
}

void CxSerialPort::Close() {
    const int fd = m_hCom.exchange(-1);
    if (fd >= 0) m_transport->Close(fd);
}

void CxSerialPort::Control(uint32_t, uint32_t, uint32_t, uint32_t) {}

bool CxSerialPort::IsReady() { return true; }

int32_t CxSerialPort::GetBaudRate() { return m_nDefaultBaudRate; }
