#include "link/receive_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "link/line_assembler.h"
#include "protocol/cycle_timing.h"
#include "protocol/sentences.h"

namespace timing = cycle_timing;

namespace {

bool StartStdThread(std::thread& thread, ReceiveHost* host) {
    // std::thread reports a failure to start by throwing; the host carries on without receiving.
    try {
        thread = std::thread(ReceiveThreadProc, host);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

std::atomic<ThreadStarter> g_threadStarter{StartStdThread};

}  // namespace

void SetReceiveThreadStarterForTest(ThreadStarter starter) {
    g_threadStarter.store(starter != nullptr ? starter : StartStdThread);
}

ReceiveHost::ReceiveHost() : m_sendCancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ReceiveHost::~ReceiveHost() {
    // A host that derives from this class shuts down in its own destructor, before its
    // callbacks go away; this is the last line of defence for one that did not.
    Shutdown();
    if (m_sendCancel >= 0) ::close(m_sendCancel);
}

DeviceConfig ReceiveHost::DeviceSnapshot() {
    std::lock_guard lock(m_deviceMutex);
    return m_device;
}

uint32_t ReceiveHost::EnableReceiving() {
    m_bListen.store(0);
    CxSerialPort* port = m_pSerial.load();
    if (port != nullptr && m_bReadBusy.load() != 0) {
        port->InterruptRead();
        while (m_bReadBusy.load() != 0) m_bReadBusy.wait(1);
    }
    const uint32_t waiting = port != nullptr ? port->PendingInput() : 0;
    uint32_t burst = 0;
    Wake([&] {
        m_idleReads.store(0);
        m_bytesBeforeBurst.store(waiting);
        burst = m_lineEpoch.fetch_add(1) + 1;
        m_bListen.store(1);
    });
    return burst;
}

ReceiveHost::ListenHold ReceiveHost::HoldListening() {
    m_listenHolds.fetch_add(1);
    m_bListen.store(0);
    return ListenHold(*this);
}

bool ReceiveHost::KeepListening() {
    if (m_listenHolds.load() != 0 || m_bListen.load() != 0 || m_pSerial.load() == nullptr) return false;
    EnableReceiving();
    return true;
}

void ReceiveHost::CountEmptyRead() {
    std::lock_guard lock(m_wakeMutex);
    if (m_idleReads.fetch_add(1) + 1 > timing::kIdleReadLimit && m_idleStop.load()) m_bListen.store(0);
}

void ReceiveHost::PortGone(uint32_t attachment, const std::string& words) {
    bool first = false;
    {
        std::lock_guard lock(m_wakeMutex);
        if (m_attachments.load() != attachment) return;  // that port has been given back already
        m_bListen.store(0);  // every read of it would fail at once
        first = !m_lossReported.exchange(true);
        if (first) m_lossWords = words;
    }
    m_wake.notify_all();  // a wait for an answer ends: none can come
    if (first) OnPortLost();
}

std::string ReceiveHost::LossWords() {
    std::lock_guard lock(m_wakeMutex);
    return m_lossReported.load() ? m_lossWords : std::string();
}

SendOutcome ReceiveHost::SendSentence(std::string_view sentence, Clock::time_point deadline) {
    CxSerialPort* port = m_pSerial.load();
    if (port == nullptr) return SendOutcome::kFailed;
    OnLineSent(sentence);
    return ReportedSend(*port, port->Send(reinterpret_cast<const uint8_t*>(sentence.data()),
                                          static_cast<uint32_t>(sentence.size()), deadline, m_sendCancel));
}

SendOutcome ReceiveHost::SendQueries(Clock::time_point deadline) {
    m_queryBurst.store(EnableReceiving());
    for (std::string_view query : kQueryBurst) {
        if (const SendOutcome sent = SendSentence(query, deadline); sent != SendOutcome::kSent) return sent;
    }
    return SendOutcome::kSent;
}

SendOutcome ReceiveHost::DrainSent(Clock::time_point deadline) {
    CxSerialPort* port = m_pSerial.load();
    return port != nullptr ? ReportedSend(*port, port->Drain(deadline, m_sendCancel)) : SendOutcome::kFailed;
}

SendOutcome ReceiveHost::ReportedSend(CxSerialPort& port, SendOutcome outcome) {
    if (outcome == SendOutcome::kFailed && port.Gone()) PortGone(m_attachments.load(), port.LossWords());
    return outcome;
}

void ReceiveHost::CancelSends() {
    if (m_sendCancel >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_sendCancel, &one, sizeof one);
    }
}

void ReceiveHost::AttachPort(CxSerialPort* port) {
    m_lineEpoch.fetch_add(1);
    Wake([&] {
        m_attachments.fetch_add(1);
        m_lossReported.store(false);
    });
    m_pSerial.store(port);
}

void ReceiveHost::ReleasePort() {
    m_bListen.store(0);
    CxSerialPort* port = m_pSerial.load();
    if (port == nullptr) return;
    port->CancelReads();
    while (m_bReadBusy.load() != 0) m_bReadBusy.wait(1);
    m_pSerial.store(nullptr);
    port->Close();
    delete port;
}

bool ReceiveHost::StartReceiveThread() {
    if (m_thread.joinable()) return true;
    m_quit.store(false);
    return g_threadStarter.load()(m_thread, this);
}

void ReceiveHost::Shutdown() {
    Wake([this] { m_quit.store(true); });
    if (CxSerialPort* port = m_pSerial.load()) port->CancelReads();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    ReleasePort();
}

void ReceiveThreadProc(ReceiveHost* host) {
    uint8_t buffer[timing::kReadSize] = {};
    LineAssembler lines;
    // A thread that starts late may find a burst already enabled: it takes that burst as its own.
    uint32_t epoch = host->m_lineEpoch.load();
    host->m_receipt = BurstReceipt{epoch};
    uint32_t beforeBurst = host->m_bytesBeforeBurst.load();  // bytes still to come that were queued before the burst
    const auto idle = [host] {
        host->m_bReadBusy.store(0);
        host->m_bReadBusy.notify_all();
    };

    while (!host->IsStopping()) {
        // Busy is raised before listen and the port are looked at, so that a release that has
        // cleared listen either sees busy or is seen here.
        host->m_bReadBusy.store(1);
        CxSerialPort* port = host->m_bListen.load() != 0 ? host->m_pSerial.load() : nullptr;
        if (port == nullptr) {
            idle();
            host->WaitFor([host] { return host->m_bListen.load() != 0 && host->m_pSerial.load() != nullptr; },
                          timing::kIdleWait);
            continue;
        }
        const int32_t n = port->Read(buffer, timing::kReadSize, static_cast<int32_t>(timing::kReadWindow.count()));
        const ReadArrivals arrivals = port->LastReadArrivals();  // the port may go once idle
        // While busy the port cannot be swapped: this attachment is the port just read.
        const bool gone = port->Gone();
        const std::string lossWords = gone ? port->LossWords() : std::string();
        const uint32_t attachment = host->m_attachments.load();
        idle();

        // A new burst (no read spans its start): nothing before it continues into it.
        if (const uint32_t now = host->m_lineEpoch.load(); now != epoch) {
            epoch = now;
            beforeBurst = host->m_bytesBeforeBurst.load();
            lines.Reset();
            host->m_receipt = BurstReceipt{now};
        }
        if (n <= 0) {
            if (gone) {
                host->PortGone(attachment, lossWords);
                continue;
            }
            host->WaitFor([] { return false; }, timing::kEmptyReadPause);
            host->CountEmptyRead();
            continue;
        }
        host->m_idleReads.store(0);
        // Lines of a read are parsed as replies of the burst they were read in; one that a new
        // burst overtakes while they are handed on is only heard.
        const auto dispatch = [host, epoch, &lines](std::string_view line) {
            host->m_lineArrival = lines.LineArrival();
            if (host->m_lineEpoch.load() == epoch) {
                DispatchLine(*host, line);
            } else {
                host->OnLineReceived(line);
            }
        };
        // Bytes [from, to) of the read, each run of them with the time its chunk arrived.
        const auto feed = [&](size_t from, size_t to, const auto& onLine) {
            for (size_t at = from; at < to;) {
                size_t end = to;
                for (size_t i = 0; i < arrivals.count; ++i) {
                    if (arrivals.marks[i].at > at) {
                        end = std::min(end, arrivals.marks[i].at);
                        break;
                    }
                }
                lines.Feed(buffer + at, end - at, arrivals.At(at), onLine);
                at = end;
            }
        };
        size_t at = 0;
        if (beforeBurst > 0) {
            // What waited in the port before the burst answers no query of it (a late reply of an
            // earlier cycle would end this one with the unit's old values): it is heard, traced
            // and not parsed. A half line there ends with it.
            at = std::min<size_t>(beforeBurst, static_cast<size_t>(n));
            feed(0, at, [host, &lines](std::string_view line) {
                host->m_lineArrival = lines.LineArrival();
                host->OnLineReceived(line);
            });
            beforeBurst -= static_cast<uint32_t>(at);
            if (beforeBurst == 0) lines.Reset();
        }
        feed(at, static_cast<size_t>(n), dispatch);
        std::memset(buffer, 0, static_cast<size_t>(n));
        // What came before the port went was handed on first.
        if (gone) host->PortGone(attachment, lossWords);
    }
    idle();
}
