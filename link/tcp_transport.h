// socket://HOST:PORT: raw TCP, the bytes of the line and nothing else. The server's own
// configuration is the line's: there is nothing of ours to set or to purge but what waits on the
// connection.
#pragma once

#include "link/port_transport.h"

class TcpTransport : public PortTransport {
public:
    TransportOpen Open(const PortAddress& where, const LineMode& line, int cancelFd) override;
    void Close(int fd) override;
    bool ApplyLine(int fd, const LineMode& line, int cancelFd) override;
    void PurgeBoth(int fd) override;
    void PurgeInput(int fd) override;
    void PurgeOutput(int fd) override;
    PortLoss JudgeLoss(int fd, const TimedIoResult& r) const override;
    bool IsNetwork() const override { return true; }

protected:
    // The host resolved and connected before `deadline` (one budget for the whole open).
    static TransportOpen Connect(const PortAddress& where, IoClock::time_point deadline, int cancelFd);
};
