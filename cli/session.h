// One unit on one port, driven without a window: the same query burst, receive loop, parsers and
// write sequence as the dialog's Read and Write, with waits in place of timers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/interrupt_watch.h"
#include "link/receive_loop.h"

class TraceLog;
class TrafficShare;

class CliSession : public ReceiveHost {
public:
    // Listens for as long as each command's own time-out, however long a unit takes to start.
    CliSession() { SetIdleStop(false); }
    ~CliSession() override;

    // Opens the port (38400 8N1), hands it to the receive loop and starts the loop. On failure the
    // message names the device and the reason.
    std::optional<CliFailure> Open(const PortAddress& port);

    // Enables receiving, sends the query burst and waits for the VSD reply that ends it, all
    // within `timeout`: a port that takes no output by then fails with a message naming it, and
    // so does one lost on the way (kExitTimeout either way).
    // After a stop (SIGINT, SIGTERM) nothing is sent and the wait ends at once: 130 or 143.
    std::optional<CliFailure> Read(std::chrono::milliseconds timeout);
    // After a Read: the record as that VSD reply left it, and what the burst said in full.
    const DeviceConfig& ReadRecord() const { return m_readRecord; }
    const BurstReceipt& ReadReceipt() const { return m_readReceipt; }

    // Disables receiving, makes `device` the record, sends the seven configuration sentences
    // within `timeout` and waits until they have left the port, remembers what was sent and
    // waits before the read-back. A port that stalls or is lost fails with a message naming it
    // (lost before the first sentence went: as if not started, kExitTimeout). After a
    // stop it sends nothing (or no more); a stop during the wait ends it. ConfigurationStarted()
    // tells a failure before the first sentence (the unit untouched) from one after it.
    std::optional<CliFailure> SendConfiguration(const DeviceConfig& device, std::chrono::milliseconds timeout);
    // When the last configuration sentence had left the port (its output drained).
    std::chrono::steady_clock::time_point ConfigurationLeft() const { return m_configLeft; }
    bool ConfigurationStarted() const { return m_configStarted; }
    // What the last SendConfiguration wrote: this session's own snapshot, so that sessions on
    // several ports never compare against each other's.
    const DeviceConfig& Written() const { return m_written; }

    // --trace: every line sent and received from now on goes to `trace` (may be null), with the
    // time since the port opened; `port` is put on each line when several ports are traced.
    void SetTrace(TraceLog* trace, std::string port = {});
    // --share: every line received from now on is published to `share` (may be null), which must
    // outlive the session's receive thread. Set before the port opens.
    void SetShare(TrafficShare* share) { m_share = share; }

    // The record itself is what gets printed; only the end of a cycle matters here.
    void OnReply(ReplyKind kind, const DeviceConfig& device) override;
    void OnLineReceived(std::string_view line) override;
    void OnLineSent(std::string_view sentence) override;

    // Sends one sentence as it is ("\n" included) within `timeout`, receiving left as it is: a
    // console's sentence. Fails as a Read's sending does (a stalled port: kExitTimeout), a port
    // already lost with `lostStatus`.
    std::optional<CliFailure> SendLine(std::string_view sentence, std::chrono::milliseconds timeout, int lostStatus);

    // The port was lost while the command ran (a device removed, a connection closed): the
    // failure with `status` that names the port and says what happened; nothing while it is not.
    std::optional<CliFailure> LostPort(int status);

protected:
    // The command's stop has come: a wait of a derived session ends on it too.
    bool StopRequested() const { return m_stopped.load(); }
    // The time a trace line gives.
    std::chrono::milliseconds SinceOpened() const;

private:
    // What ends a command whose send did not go out: the stop, or a stalled port named.
    CliFailure SendFailure(SendOutcome outcome, std::chrono::milliseconds timeout) const;

    DeviceConfig m_written;
    std::string m_portName;  // "COM3 (/dev/ttyACM2)" or the device path, for messages
    // The burst whose VSD reply ends the Read under way, and what the reply brought; written on
    // the receive thread under the wake lock.
    uint32_t m_awaitedBurst = 0;
    bool m_answered = false;
    DeviceConfig m_readRecord;
    BurstReceipt m_readReceipt;
    TraceLog* m_trace = nullptr;  // set before the port opens, read on both threads after
    TrafficShare* m_share = nullptr;  // likewise
    std::string m_tracePort;
    std::chrono::steady_clock::time_point m_opened = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_configLeft{};
    bool m_configStarted = false;  // the last SendConfiguration got past its stop check
    // Raised by the command's stop, under the wake lock so that a wait under way sees it.
    std::atomic<bool> m_stopped{false};
    uint64_t m_unverified = 0;  // this session's entry among UnverifiedPorts(); 0 when none
    // Last: it may run at once, when the stop came before the session. A send under way ends too.
    std::stop_callback<std::function<void()>> m_onStop{InterruptWatch::StopToken(), [this] {
                                                           Wake([this] { m_stopped.store(true); });
                                                           CancelSends();
                                                       }};
};

// The ports (as the sessions' messages name them) whose configuration sentences went out and no
// read-back has answered since, in the order sent: what a stopped command has to own up to.
std::vector<std::string> UnverifiedPorts();
