#include "cli/session.h"

#include <memory>
#include <mutex>

#include "cli/trace_log.h"
#include "link/open_failure.h"
#include "protocol/cycle_timing.h"
#include "protocol/sentences.h"
#include "protocol/writable_fields.h"
#include "share/traffic_share.h"
#include "tasks/write_send.h"
#include "text/escaped_text.h"

namespace {

// The ports whose configuration went out with no read-back since, by the session's entry number.
std::mutex g_unverifiedMutex;
std::vector<std::pair<uint64_t, std::string>> g_unverified;
uint64_t g_nLastEntry = 0;

void ForgetUnverified(uint64_t entry) {
    std::lock_guard lock(g_unverifiedMutex);
    std::erase_if(g_unverified, [entry](const auto& e) { return e.first == entry; });
}

CliFailure Stopped() { return {InterruptWatch::ExitStatus(), "interrupted"}; }

// "the port is busy: open in minicom (pid 4242); ...", "not a serial device", ...
std::string OpenFailureReason(const CxSerialPort& port) {
    const OpenFailure failure = DescribeOpenFailure(port);
    return failure.kind == OpenFailureKind::kBusy ? "the port is busy: " + failure.reason : failure.reason;
}

}  // namespace

CliSession::~CliSession() { Shutdown(); }

std::optional<CliFailure> CliSession::Open(const PortAddress& address) {
    auto port = std::make_unique<CxSerialPort>(address);
    const bool opened = port->OpenUnlessStopped(InterruptWatch::StopToken());
    if (!opened && m_stopped.load()) return Stopped();
    // The device is known only once Open has looked it up. A path may hold anything: it is
    // escaped here, so that no message breaks a line at it.
    m_portName = PortLabel(port->DisplayName(), port->DevicePath());
    if (!opened) {
        return CliFailure{kExitOpenFailed, "cannot open " + m_portName + ": " + OpenFailureReason(*port)};
    }
    m_opened = std::chrono::steady_clock::now();
    port->Setup(nullptr);
    AttachPort(port.release());
    if (!StartReceiveThread()) return CliFailure{kExitOpenFailed, "cannot start receiving from " + m_portName};
    return std::nullopt;
}

void CliSession::SetTrace(TraceLog* trace, std::string port) {
    m_trace = trace;
    m_tracePort = std::move(port);
}

void CliSession::OnLineReceived(std::string_view line) {
    if (m_trace != nullptr) m_trace->Line(m_tracePort, TrafficDirection::kReceived, line, SinceOpened());
    if (m_share != nullptr) m_share->Publish(line);
}

void CliSession::OnLineSent(std::string_view sentence) {
    if (m_trace != nullptr) m_trace->Line(m_tracePort, TrafficDirection::kSent, sentence, SinceOpened());
}

std::chrono::milliseconds CliSession::SinceOpened() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_opened);
}

void CliSession::OnReply(ReplyKind kind, const DeviceConfig& device) {
    if (kind != ReplyKind::kVsd) return;
    Wake([&] {
        // The first VSD reply of the awaited burst ends the Read; one of another burst is late.
        if (m_answered || Receipt().burst != m_awaitedBurst) return;
        m_answered = true;
        m_readRecord = device;
        m_readReceipt = Receipt();
    });
}

std::optional<CliFailure> CliSession::LostPort(int status) {
    if (!PortLost()) return std::nullopt;
    return CliFailure{status, "lost " + m_portName + ": " + LossWords()};
}

CliFailure CliSession::SendFailure(SendOutcome outcome, std::chrono::milliseconds timeout) const {
    if (outcome == SendOutcome::kCancelled || m_stopped.load()) return Stopped();
    return CliFailure{kExitTimeout, "cannot send to " + m_portName + ": it took no output within " +
                                        std::to_string(timeout.count()) +
                                        " ms (its output is stopped, or nothing reads the other end)"};
}

std::optional<CliFailure> CliSession::Read(std::chrono::milliseconds timeout) {
    if (m_stopped.load()) return Stopped();
    if (std::optional<CliFailure> lost = LostPort(kExitTimeout)) return lost;
    const auto deadline = Clock::now() + timeout;
    Wake([&] {
        m_answered = false;
        m_awaitedBurst = 0;
    });
    const uint32_t burst = EnableReceiving();
    Wake([&] { m_awaitedBurst = burst; });
    for (std::string_view query : kQueryBurst) {
        // A port that failed outright is left to the wait below, as a read that brings nothing,
        // unless it has gone.
        const SendOutcome sent = SendSentence(query, deadline);
        if (sent == SendOutcome::kStalled || sent == SendOutcome::kCancelled) return SendFailure(sent, timeout);
        if (std::optional<CliFailure> lost = LostPort(kExitTimeout)) return lost;
    }
    const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()), std::chrono::milliseconds(0));
    bool answered = false;  // taken under the wake lock, where the receive thread sets it
    WaitFor([&] { return (answered = m_answered) || m_stopped.load() || PortLost(); }, left);
    // An answer that came with the stop still counts: the unit has said what it holds.
    if (answered) {
        ForgetUnverified(m_unverified);  // the read-back has answered what was sent
        return std::nullopt;
    }
    if (m_stopped.load()) return Stopped();
    if (std::optional<CliFailure> lost = LostPort(kExitTimeout)) return lost;
    return CliFailure{kExitTimeout, "no answer from " + m_portName + ": no VSD reply within " +
                                        std::to_string(timeout.count()) + " ms"};
}

std::optional<CliFailure> CliSession::SendLine(std::string_view sentence, std::chrono::milliseconds timeout,
                                               int lostStatus) {
    if (m_stopped.load()) return Stopped();
    if (std::optional<CliFailure> lost = LostPort(lostStatus)) return lost;
    const SendOutcome sent = SendSentence(sentence, Clock::now() + timeout);
    if (sent == SendOutcome::kStalled || sent == SendOutcome::kCancelled) return SendFailure(sent, timeout);
    return LostPort(lostStatus);
}

std::optional<CliFailure> CliSession::SendConfiguration(const DeviceConfig& device, std::chrono::milliseconds timeout) {
    m_configStarted = false;
    if (m_stopped.load()) return Stopped();
    const auto deadline = Clock::now() + timeout;
    m_configStarted = true;
    m_bListen.store(0);
    {
        std::lock_guard lock(m_deviceMutex);
        m_device = device;
    }
    // Owned up to from before the first sentence: one is enough to change the unit.
    ForgetUnverified(m_unverified);
    {
        std::lock_guard lock(g_unverifiedMutex);
        m_unverified = ++g_nLastEntry;
        g_unverified.emplace_back(m_unverified, m_portName);
    }
    std::optional<CliFailure> lost;
    const WriteSend send = SendWriteSentences(
        *this, device, deadline,
        {[&](SendOutcome) {
             lost = LostPort(kExitDiffers);
             return !lost.has_value();
         },
         [this](const DeviceConfig& sent) { RememberWritten(sent, m_written); }});
    if (send.ended != SendOutcome::kSent) return SendFailure(send.ended, timeout);
    if (lost) {
        if (send.sent > 0) return lost;
        // Gone before anything went out: the unit was not touched.
        m_configStarted = false;
        ForgetUnverified(m_unverified);
        lost->status = kExitTimeout;
        return lost;
    }
    // Only what the unit can have heard counts as after the configuration: the last sentence has
    // left the port, not just the program.
    const SendOutcome drained = DrainSent(deadline);
    if (drained == SendOutcome::kStalled || drained == SendOutcome::kCancelled) return SendFailure(drained, timeout);
    m_configLeft = Clock::now();
    // A port lost meanwhile ends the wait: the read-back says so at once.
    WaitFor([this] { return m_stopped.load() || PortLost(); }, cycle_timing::kWriteSettle);
    return std::nullopt;
}

std::vector<std::string> UnverifiedPorts() {
    std::lock_guard lock(g_unverifiedMutex);
    std::vector<std::string> ports;
    for (const auto& entry : g_unverified) ports.push_back(entry.second);
    return ports;
}
