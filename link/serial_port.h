// One serial port: a COM number, a device path or a network port (port_address.h), opened through
// the transport of its kind (port_transport.h), set up raw 8N1, with reads and writes bounded by a
// total time-out that persists across calls and is shared by both threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>

#include "link/line_mode.h"
#include "link/port_address.h"
#include "link/port_loss.h"
#include "link/timed_io.h"

class PortTransport;

// How a bounded send or drain ended.
enum class SendOutcome : uint8_t {
    kSent,       // every byte was taken (a drain: every byte has left)
    kStalled,    // the deadline passed first: the line takes nothing (flow stopped, nobody reading)
    kCancelled,  // the cancel event was set
    kFailed,     // the port is closed, or the device reported an error or went away
};

struct SerialSettings {
    int32_t mode = 0;  // 0: apply baudRate with 8N1; anything else: ignored
    int32_t baudRate = 38400;
};

class CxSerialPort {
public:
    // COM number 1..20, resolved through the port map when opened.
    explicit CxSerialPort(int32_t nPort);
    // A device path that no COM number names (a /dev/serial/by-id link, a pseudo-terminal), or a
    // network port (socket://HOST:PORT, rfc2217://HOST:PORT), read as ParsePortAddress reads it:
    // text it refuses opens nothing, and OpenProblem says why. The diagnostic lines name it.
    explicit CxSerialPort(std::string devicePath);
    // A port already parsed; the diagnostic lines name it as it was typed.
    explicit CxSerialPort(PortAddress address);
    CxSerialPort(const CxSerialPort&) = delete;
    CxSerialPort& operator=(const CxSerialPort&) = delete;

    virtual ~CxSerialPort();
    virtual bool Open();
    virtual int32_t Read(uint8_t* buffer, uint32_t size, int32_t timeout);
    virtual int32_t Write(const uint8_t* buffer, uint32_t size, int32_t timeout);
    virtual int32_t Setup(const SerialSettings* settings);
    virtual void Close();
    virtual void Control(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    virtual bool IsReady();
    virtual int32_t GetBaudRate();

    // Open, ended at once by `stop`: reaching a network port may take seconds (its connection and
    // the server's answers), and a command that is told to stop must not wait them out.
    bool OpenUnlessStopped(std::stop_token stop);

    // The name printed in the diagnostic lines: "COM%d", or the device path or URL as typed.
    const std::string& DisplayName() const { return m_strName; }
    // What Open uses (PortAddress::Where): the device node's absolute path, or the network
    // port's URL.
    const std::string& DevicePath() const { return m_device; }
    // errno of the last failed Open (0 after a successful one), for tools that explain failures.
    int LastOpenError() const { return m_openError; }
    // Why the last Open failed when errno alone cannot say: a network port's refused connection,
    // a server that never answered, a setting it refused. Empty otherwise.
    const std::string& OpenProblem() const { return m_openProblem; }
    // The port of the last Open is reached over the network: no holder check, no UUCP lock, no
    // terminal settings of ours.
    bool IsNetwork() const;
    // What the port leads to is a network port (a URL, or a COM number whose map entry is one), as
    // the map stood when the object was made or last opened: its Open may take seconds.
    bool LeadsToNetwork() const { return m_where.Kind() == PortKind::kNetwork; }
    // When the last Open found the port held by another program (LastOpenError() is then EBUSY):
    // who holds it and what to do, in a few words; empty otherwise.
    const std::string& BusyReason() const { return m_busy; }
    // When the last Open was refused permission to a local device: why, in the words of
    // DeniedAccessReason (link/open_failure.h), as the device stood then; empty otherwise.
    const std::string& DeniedReason() const { return m_denied; }
    // Ends the read in progress at once (with what it has gathered), and every later read until
    // the port is opened again: the release of a port does not wait out a read window. Safe from
    // any thread while the port object exists.
    void CancelReads();
    // Ends the read in progress at once, or else the next one; later reads wait as usual.
    void InterruptRead();

    // Sends all `size` bytes before `deadline`, whatever time-outs are in force, or ends at once
    // when `cancelFd` (an eventfd, -1 for none) is set. A send that does not finish drops what it
    // left in the output queue, so that a stalled line holds no half sentence for later.
    SendOutcome Send(const uint8_t* buffer, uint32_t size, IoClock::time_point deadline, int cancelFd);
    // Waits until everything sent has left the port, bounded in the same way.
    SendOutcome Drain(IoClock::time_point deadline, int cancelFd);

    // Definite evidence that the port has gone (a device removed, a connection closed: see
    // port_loss.h), as Read, Write, Send or Drain last saw it since Open. Their results stay
    // what they are, and nothing is closed here: the owner decides. Safe from any thread.
    bool Gone() const { return m_loss.load() != PortLoss::kNone; }
    PortLoss Loss() const { return m_loss.load(); }
    // How long after the last Open the loss was seen (0 while not gone).
    std::chrono::milliseconds GoneAfter() const { return std::chrono::milliseconds(m_lossAfterMs.load()); }
    // "the server closed the connection after 1.5 s", ...; empty while not gone.
    std::string LossWords() const { return PortLossWords(Loss(), GoneAfter()); }

    // When the bytes of the last Read arrived (see ReadArrivals): for the reading thread alone,
    // between one Read and the next.
    const ReadArrivals& LastReadArrivals() const { return m_arrivals; }

    // Bytes received and not yet read (0 when closed or unknown).
    uint32_t PendingInput() const;

    // Where Open's two diagnostic lines go: standard output unless a tool whose standard output
    // carries data (JSON) moves them elsewhere.
    static void SetDiagnosticStream(FILE* stream);
    // Or, in place of any stream, a function given each line without its line feed (velmor-cli
    // keeps them for its trace); from whichever thread opens a port. Null: the stream again.
    using DiagnosticSink = void (*)(std::string_view line);
    static void SetDiagnosticSink(DiagnosticSink sink);

protected:
    std::atomic<int> m_hCom{-1};  // descriptor; -1 while closed
    int32_t m_nBaudRate = 38400;
    uint8_t m_nDataBits = 8;
    char m_cParity = 'N';
    uint8_t m_nStopBits = 1;
    int32_t m_nPort = 0;
    int32_t m_nDefaultBaudRate = 38400;

private:
    LineMode LineSettings() const { return {m_nBaudRate, m_cParity, m_nDataBits, m_nStopBits}; }
    // After a read that the cancel event ended: an interruption ends that read only.
    void AfterCancelledRead();
    // Every failed transfer comes here: one that proves the port gone is kept (the first one).
    void NoteFailure(int fd, const TimedIoResult& r);

    std::optional<PortAddress> m_address;  // empty when the text given was no port
    PortAddress m_where;                   // what it led to when made or last opened
    std::string m_refusal;                 // why, then
    std::string m_strName;
    std::string m_device;
    int m_openError = 0;
    std::string m_busy;
    std::string m_denied;
    // Total time-out in milliseconds for reads and writes alike; 0 means none (wait for all).
    std::atomic<int32_t> m_timeoutMs{0};
    int m_cancel = -1;  // eventfd that CancelReads and InterruptRead set; lives as long as the object
    std::atomic<bool> m_readsCancelled{false};  // CancelReads until the next Open: the event stays set
    ReadArrivals m_arrivals;  // the reader's: Read and Setup (which empties the input) write it
    std::string m_openProblem;
    // The line of the last Open, made for it; kept past Close, as a read may still be leaving it.
    std::unique_ptr<PortTransport> m_transport;
    std::atomic<PortLoss> m_loss{PortLoss::kNone};  // since the last Open
    std::atomic<int64_t> m_lossAfterMs{0};
    std::atomic<IoClock::rep> m_openedAt{0};  // when the last Open succeeded, on IoClock
};
