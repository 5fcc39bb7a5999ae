/*
 * Runs the receive side of a host: a thread reads the port, a line assembler cuts the bytes, and
 * DispatchLine parses each line into the shared record before updating the form. m_deviceMutex
 * guards the record, while m_bListen, m_bReadBusy and m_pSerial pass the port between its owner
 * and the thread. Lines come in once a port is attached, the thread runs and receiving is enabled,
 * which SendQueries does itself. Call ReleasePort before attaching another port, since AttachPort
 * overwrites the pointer without closing the old one.
 */
#include "receive_loop.h"

#include <cstdio>
#include <cstring>

#include "protocol/parsers.h"
#include "protocol/record_text.h"
#include "protocol/sentences.h"

std::atomic<int32_t> g_nIdleReads{0};

using namespace std::chrono_literals;

ReceiveHost::~ReceiveHost() {
    // A host that derives from this class stops the thread in its own destructor, before its
    // form updates go away; this is the last line of defence for one that did not.
    StopReceiveThread();
    delete m_pSerial.exchange(nullptr);
}

DeviceConfig ReceiveHost::DeviceSnapshot() {
    std::lock_guard lock(m_deviceMutex);
    return m_device;
}

// The first button of the group is set first, then the second, whichever goes on.
void ReceiveHost::ShowTxSwitch() {
    // Zero is the "on" state: txSwitch 0 checks the first button and clears the second, and a
    // nonzero value does the reverse.
    const int on = DeviceSnapshot().txSwitch == 0 ? 1 : 0;
    SetRadioCheck(IDC_TX_ON, on);
    SetRadioCheck(IDC_TX_OFF, 1 - on);
}

void ReceiveHost::ShowTdmaMode() {
    const int so = DeviceSnapshot().tdmaMode == 0 ? 1 : 0;
    SetRadioCheck(IDC_SOTDMA, so);
    SetRadioCheck(IDC_CSTDMA, 1 - so);
}

namespace {

void SetNumber(ReceiveHost& host, int id, const char* format, int value) {
    char text[20];
    // The longest int in these formats, "-2147483648", takes 11 characters, so the returned length
    // stays within the buffer.
    const int n = std::snprintf(text, sizeof text, format, value);
    host.SetItemText(id, std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0));
}

}  // namespace

void ReceiveHost::ShowStaticData() {
    const DeviceConfig d = DeviceSnapshot();
    SetItemText(IDC_NAME, RecordText(d.name));
    SetItemText(IDC_CALLSIGN, RecordText(d.callSign));
    SetNumber(*this, IDC_DIM_A, "%d", d.dimA);
    SetNumber(*this, IDC_DIM_B, "%d", d.dimB);
    SetNumber(*this, IDC_DIM_C, "%d", d.dimC);
    SetNumber(*this, IDC_DIM_D, "%d", d.dimD);
}

void ReceiveHost::EnableReceiving() {
    Wake([this] {
        g_nIdleReads.store(0);
        m_bListen.store(1);
    });
}

void ReceiveHost::SendSentence(std::string_view sentence) {
    if (CxSerialPort* port = m_pSerial.load()) {
        port->Write(reinterpret_cast<const uint8_t*>(sentence.data()), static_cast<uint32_t>(sentence.size()), -1);
    }
}

void ReceiveHost::SendQueries() {
    EnableReceiving();
    for (std::string_view query : kQueryBurst) SendSentence(query);
}

void ReceiveHost::AttachPort(CxSerialPort* port) {
    // The generation rises before the pointer is stored and the thread reads them in the opposite
    // order, so whoever sees the new port also sees its new generation.
    m_nPortGeneration.fetch_add(1);
    m_pSerial.store(port);
}

void ReceiveHost::ReleasePort() {
    m_bListen.store(0);
    while (m_bReadBusy.load() != 0) std::this_thread::sleep_for(1ms);
    if (CxSerialPort* port = m_pSerial.load()) {
        port->Close();
        delete port;
        m_pSerial.store(nullptr);
    }
}

void ReceiveHost::StartReceiveThread() {
    if (m_thread.joinable()) return;
    m_bQuit.store(false);
    m_thread = std::thread(ReceiveThreadProc, this);
}

void ReceiveHost::StopReceiveThread() {
    // Setting the flag under the wake lock keeps a thread that is just about to sleep from missing
    // it. The ID check keeps the receive thread from joining itself.
    Wake([this] { m_bQuit.store(true); });
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void ReceiveThreadProc(ReceiveHost* host) {
    uint8_t buffer[kReceiveReadSize] = {};
    LineAssembler lines;
    uint32_t generation = host->m_nPortGeneration.load();

    while (!host->IsStopping()) {
        // Busy is raised before listen and the port are looked at, so that a release that has
        // cleared listen either sees busy or is seen here.
        host->m_bReadBusy.store(1);
        CxSerialPort* port = host->m_bListen.load() != 0 ? host->m_pSerial.load() : nullptr;
        if (port == nullptr) {
            host->m_bReadBusy.store(0);
            // AttachPort does not wake this wait, so without EnableReceiving a new port may go
            // unnoticed for up to a second.
            host->WaitFor([host] { return host->m_bListen.load() != 0 && host->m_pSerial.load() != nullptr; },
                          1000ms);
            continue;
        }
        if (const uint32_t now = host->m_nPortGeneration.load(); now != generation) {
            generation = now;
            lines.Reset();  // a half line from another port is not this one's
        }
        const int32_t n = port->Read(buffer, kReceiveReadSize, kReceiveReadTimeoutMs);
        // Busy covers the read alone. If it also covered dispatching, a form update waiting for
        // the thread inside ReleasePort would deadlock with it.
        host->m_bReadBusy.store(0);

        if (n <= 0) {
            // The predicate never holds, so this is a 20 ms pause that only stopping cuts short. A
            // failed read counts as idle like an empty one.
            host->WaitFor([] { return false; }, 20ms);
            if (g_nIdleReads.fetch_add(1) + 1 > kIdleReadLimit) host->m_bListen.store(0);
            continue;
        }
        g_nIdleReads.store(0);
        lines.Feed(buffer, static_cast<size_t>(n), [host](std::string_view line) { DispatchLine(*host, line); });
        std::memset(buffer, 0, static_cast<size_t>(n));
    }
}

void DispatchLine(ReceiveHost& host, std::string_view line) {
    char header[7] = {};
    // At most six bytes are copied, so a short line is padded with zeros and header[6] stays zero,
    // matching the literal's terminator in the seven-byte compare. In "$AISSD," offset 3 is "SSD",
    // whatever the talker.
    std::memcpy(header, line.data(), std::min<size_t>(6, line.size()));

    if (std::memcmp(header, "$PAMC,", 7) == 0) {
        int kind;
        DeviceConfig d;
        {
            // The lock must end before the form updates: ShowTxSwitch and ShowTdmaMode take this
            // non-recursive mutex again through DeviceSnapshot.
            std::lock_guard lock(host.m_deviceMutex);
            kind = ParsePamcReply(line, host.m_device);
            d = host.m_device;
        }
        switch (kind) {
            case kPamcMid:
                SetNumber(host, IDC_MMSI, "%09d", static_cast<int32_t>(d.mmsi));
                SetNumber(host, IDC_IMO, "%09d", static_cast<int32_t>(d.imo));
                break;
            case kPamcDbg: host.ShowTxSwitch(); break;
            case kPamcMod: host.ShowTdmaMode(); break;
            case kPamcNet: SetNumber(host, IDC_GROUPID, "%03d", static_cast<int32_t>(d.groupId)); break;
            case kPamcVer: host.SetItemText(IDC_VERSION, RecordText(d.version)); break;
            case kPamcSrt: SetNumber(host, IDC_SART, "%09d", static_cast<int32_t>(d.sartNumber)); break;
            default: break;
        }
    } else if (std::memcmp(header + 3, "SSD", 3) == 0) {
        {
            std::lock_guard lock(host.m_deviceMutex);
            ParseSsd(line, host.m_device);
        }
        host.ShowStaticData();
    } else if (std::memcmp(header + 3, "VSD", 3) == 0) {
        {
            std::lock_guard lock(host.m_deviceMutex);
            ParseVsd(line, host.m_device);
        }
        host.OnVoyageData();
    }
}
