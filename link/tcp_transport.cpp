#include "link/tcp_transport.h"

#include <unistd.h>

#include <utility>

#include "link/net_connect.h"
#include "link/net_port.h"
#include "protocol/cycle_timing.h"

TransportOpen TcpTransport::Connect(const PortAddress& where, IoClock::time_point deadline, int cancelFd) {
    NetConnectResult connected = ConnectBefore(where.Url(), deadline, cancelFd);
    TransportOpen out;
    out.fd = connected.fd;
    if (connected.fd < 0) {
        out.error = connected.error;
        out.problem = std::move(connected.problem);
    }
    return out;
}

TransportOpen TcpTransport::Open(const PortAddress& where, const LineMode&, int cancelFd) {
    return Connect(where, IoClock::now() + cycle_timing::kNetworkOpenTimeout, cancelFd);
}

void TcpTransport::Close(int fd) { ::close(fd); }

bool TcpTransport::ApplyLine(int, const LineMode&, int) { return true; }

void TcpTransport::PurgeBoth(int fd) { DropWaitingInput(fd, nullptr); }

void TcpTransport::PurgeInput(int) {}

void TcpTransport::PurgeOutput(int) {}

PortLoss TcpTransport::JudgeLoss(int fd, const TimedIoResult& r) const { return JudgeFailure(r, true, fd, {}); }
