// One unit on one port, driven without a window: the same query burst, receive loop, parsers and
// write sequence as the dialog's Read and Write, with waits in place of timers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "serial/receive_loop.h"

class CTraceLog;

class CCliSession : public ReceiveHost {
public:
    CCliSession() = default;
    ~CCliSession() override;

    // Opens the port (38400 8N1), hands it to the receive loop and starts the loop. On failure the
    // message names the device and the reason.
    std::optional<CliFailure> Open(const PortTarget& target);

    // Enables receiving, sends the query burst and waits for the VSD reply that ends it.
    std::optional<CliFailure> Read(std::chrono::milliseconds timeout);

    // Disables receiving, makes `device` the record, sends the seven configuration sentences,
    // remembers what was sent and waits before the read-back.
    void SendConfiguration(const DeviceConfig& device);
    // What the last SendConfiguration wrote: this session's own snapshot, so that sessions on
    // several ports never compare against each other's.
    const DeviceConfig& Written() const { return m_written; }

    // --trace: every line sent and received from now on goes to `trace` (may be null), with the
    // time since the port opened; `port` is put on each line when several ports are traced.
    void SetTrace(CTraceLog* trace, std::string port = {});

    // The record itself is what gets printed; only the end of a cycle matters here.
    void OnReply(ReplyKind kind, const DeviceConfig& device) override;
    void OnLineReceived(std::string_view line) override;
    void OnLineSent(std::string_view sentence) override;

private:
    std::chrono::milliseconds SinceOpened() const;

    DeviceConfig m_written;
    std::string m_strPortName;  // "COM3 (/dev/ttyACM2)" or the device path, for messages
    std::atomic<uint32_t> m_nVoyageReplies{0};
    CTraceLog* m_pTrace = nullptr;  // set before the port opens, read on both threads after
    std::string m_strTracePort;
    std::chrono::steady_clock::time_point m_opened = std::chrono::steady_clock::now();
};
