// rfc2217://HOST:PORT: Telnet with the COM port option (RFC 2217). The line's settings are asked
// of the server as the port opens and checked in its answers; the line's bytes are Telnet data
// (IAC doubled) both ways, with the server's own words decoded out of what it sends.
#pragma once

#include "link/net_port.h"
#include "link/tcp_transport.h"

class Rfc2217Transport final : public TcpTransport {
public:
    TransportOpen Open(const PortAddress& where, const LineMode& line, int cancelFd) override;
    bool ApplyLine(int fd, const LineMode& line, int cancelFd) override;
    void PurgeBoth(int fd) override;
    void PurgeOutput(int fd) override;
    TimedIoResult Read(int fd, uint8_t* buffer, size_t size, int32_t totalMs, int cancelFd, ReadArrivals& arrivals) override;
    TimedIoResult Write(int fd, const uint8_t* buffer, size_t size, int32_t totalMs) override;
    bool Send(int fd, const uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd,
              TimedIoResult& result) override;
    uint32_t PendingInput(int fd) const override;

private:
    // One connection's: a transport is made for each open, and kept past Close, as a read may
    // still be leaving it.
    mutable TelnetLink m_link;
    RemoteLine m_agreed;  // the settings the server last confirmed
};
