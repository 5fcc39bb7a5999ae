#include "link/tcp_transport.h"

#include <sys/ioctl.h>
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

TimedIoResult TcpTransport::Read(int fd, uint8_t* buffer, size_t size, int32_t totalMs, int cancelFd, ReadArrivals& arrivals) {
    return ReadWithin(fd, buffer, size, totalMs, cancelFd, &arrivals);
}

TimedIoResult TcpTransport::Write(int fd, const uint8_t* buffer, size_t size, int32_t totalMs) {
    return WriteWithin(fd, buffer, size, totalMs);
}

bool TcpTransport::Send(int fd, const uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd,
                        TimedIoResult& result) {
    result = WriteBefore(fd, buffer, size, deadline, cancelFd);
    return result.bytes == size;
}

uint32_t TcpTransport::PendingInput(int fd) const {
    int queued = 0;
    if (::ioctl(fd, TIOCINQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<uint32_t>(queued);
}

PortLoss TcpTransport::JudgeLoss(int fd, const TimedIoResult& r) const { return JudgeFailure(r, true, fd, {}); }
