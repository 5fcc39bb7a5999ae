// The receive side: one thread reads the port in 100 ms windows, cuts lines at "\n", has the
// parsers store into the record and reports each result through the host's form updates.
// The dialog and the command-line companion are both hosts of this one loop.
#pragma once

#include <atomic>
#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "protocol/device_config.h"
#include "serial_port.h"

// Reads in a row that returned nothing; only a read with data, or enabling receiving, resets it.
extern std::atomic<int32_t> g_nIdleReads;

inline constexpr uint32_t kReceiveReadSize = 2048;
inline constexpr int32_t kReceiveReadTimeoutMs = 100;
inline constexpr int32_t kIdleReadLimit = 10;  // the 11th empty read in a row stops receiving

// Control IDs that the loop addresses.
enum ControlId : int {
    IDC_MMSI = 1000, IDC_READ = 1001, IDC_WRITE = 1002, IDC_PORT = 1003, IDC_CALLSIGN = 1004,
    IDC_IMO = 1005, IDC_NAME = 1006, IDC_SHIPTYPE = 1007, IDC_CONNECT = 1008, IDC_TX_ON = 1009,
    IDC_TX_OFF = 1010, IDC_GROUPID = 1011, IDC_DIM_A = 1012, IDC_DIM_B = 1013, IDC_DIM_C = 1014,
    IDC_DIM_D = 1015, IDC_SOTDMA = 1016, IDC_CSTDMA = 1017, IDC_VERSION = 1018, IDC_SART = 1019,
};

class ReceiveHost {
public:
    ReceiveHost() = default;
    ReceiveHost(const ReceiveHost&) = delete;
    ReceiveHost& operator=(const ReceiveHost&) = delete;
    virtual ~ReceiveHost();

    // Form updates, called on the receive thread, one at a time and in order. Each returns when
    // its update is done (or when the host is stopping). Texts are code page 936 bytes.
    virtual void SetItemText(int id, std::string_view text) = 0;
    virtual void SetRadioCheck(int id, int check) = 0;
    // After every VSD line, once the record holds it.
    virtual void OnVoyageData() = 0;

    void ShowTxSwitch();
    void ShowTdmaMode();
    void ShowStaticData();

    // Sets m_bListen and restarts the idle count, waking an idle thread at once.
    void EnableReceiving();
    // Writes one sentence, its "\n" included, on the calling thread under the port's time-outs
    // in force; nothing is retried, so the result is not looked at.
    void SendSentence(std::string_view sentence);
    // Enables receiving first, so that no early reply waits, then sends the eight queries back
    // to back.
    void SendQueries();
    // The hand-over: clear m_bListen, wait until no read is under way, then close and delete the
    // port and clear m_pSerial. Call on the thread that owns the port.
    void ReleasePort();
    // Hands a freshly opened port to the loop (the caller gives up ownership).
    void AttachPort(CxSerialPort* port);

    void StartReceiveThread();
    // Ends the thread and joins it; safe while the thread waits in a form update.
    void StopReceiveThread();
    bool IsStopping() const { return m_bQuit.load(); }

    // A copy of the record, taken under its lock.
    DeviceConfig DeviceSnapshot();

    std::atomic<int32_t> m_bListen{0};
    std::atomic<CxSerialPort*> m_pSerial{nullptr};
    std::atomic<int32_t> m_bReadBusy{0};

    // Written by the parsers on the receive thread and by a Write on the other; only touched
    // with m_deviceMutex held, and never across a blocking call or a form update.
    DeviceConfig m_device;
    std::mutex m_deviceMutex;

protected:
    // Waits until pred() holds, the host is stopping, or `timeout` passes. Wake() re-tests.
    template <class Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_wakeMutex);
        return m_wake.wait_for(lock, timeout, [&] { return m_bQuit.load() || pred(); }) && !m_bQuit.load();
    }
    // Runs f with the wake lock held and wakes every waiter (use it to publish a predicate's state).
    template <class F>
    void Wake(F f) {
        { std::lock_guard lock(m_wakeMutex); f(); }
        m_wake.notify_all();
    }

private:
    friend void ReceiveThreadProc(ReceiveHost* host);
    std::atomic<bool> m_bQuit{false};
    std::atomic<uint32_t> m_nPortGeneration{0};  // changes with every attached port
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// The thread's body: returns only when the host is stopping.
void ReceiveThreadProc(ReceiveHost* host);

// Parses one line (no "\n") and gives the host its form updates. A VSD line ends with
// host.OnVoyageData().
void DispatchLine(ReceiveHost& host, std::string_view line);

// Cuts a byte stream into lines at "\n", keeping an unfinished line for the next read.
// A "\r" stays in the line; a NUL ends the line there; a line longer than 255 bytes is dropped.
class LineAssembler {
public:
    static constexpr size_t kMaxLine = 255;

    template <class OnLine>
    void Feed(const uint8_t* data, size_t n, OnLine&& onLine) {
        for (size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(data[i]);
            if (c == '\n') {
                if (!m_overflow) onLine(UpTo());
                m_len = 0;
                m_overflow = false;
            } else if (!m_overflow) {
                if (m_len == kMaxLine) {
                    m_overflow = true;
                } else {
                    m_line[m_len++] = c;
                }
            }
        }
    }
    void Reset() { m_len = 0; m_overflow = false; }
    size_t Pending() const { return m_len; }

private:
    std::string_view UpTo() const {
        std::string_view s(m_line, m_len);
        const size_t nul = s.find('\0');
        return nul == std::string_view::npos ? s : s.substr(0, nul);
    }
    char m_line[kMaxLine + 1] = {};
    size_t m_len = 0;
    bool m_overflow = false;
};
