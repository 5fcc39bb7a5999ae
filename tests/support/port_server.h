// A network port's far side for the tests: a TCP listener on loopback that takes one connection
// at a time and plays a serial device server, raw or Telnet with the COM port option, well or
// badly. What the client sent as the line's bytes is kept; what the test hands it goes to the
// client as the device's bytes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "support/loopback.h"

class PortServer {
public:
    enum class Mode : uint8_t {
        kRaw,             // socket://: the bytes as they are
        kRfc2217,         // answers every request with what was asked
        kSilent,          // takes the connection and never says a word
        kRefusesComPort,  // DONT COM-PORT-OPTION
        kOtherBaudRate,   // answers every baud rate request with 9600
    };

    explicit PortServer(Mode mode);
    ~PortServer();
    PortServer(const PortServer&) = delete;
    PortServer& operator=(const PortServer&) = delete;

    uint16_t Port() const { return m_port; }
    std::string Url() const;  // "rfc2217://127.0.0.1:PORT" or "socket://..."

    // Sends the device's bytes to the client (IAC doubled over Telnet).
    void Send(const std::string& bytes);
    // The line's bytes the client sent so far (Telnet decoded).
    std::string Received() const;
    // Waits until `part` is among the received bytes, up to a generous limit.
    bool WaitForReceived(const std::string& part, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // The COM port requests seen: command codes in order.
    std::string Requests() const;
    // Drops the connection under way, as a server that dies does, and returns once it is closed.
    void Drop();
    // Connections taken so far.
    int Accepted() const { return m_accepted.load(); }

private:
    void Run();
    void Serve(int fd);

    Mode m_mode;
    int m_listen = -1;
    int m_wake = -1;  // eventfd: ends the server
    uint16_t m_port = 0;
    std::atomic<int> m_client{-1};
    std::mutex m_clientMutex;  // held while another thread uses m_client's descriptor, and to close it
    std::atomic<int> m_accepted{0};
    mutable std::mutex m_mutex;
    std::string m_received;
    std::string m_requests;
    std::thread m_thread;
};
