#include "link/port_transport.h"

#include <sys/ioctl.h>

#include "link/rfc2217_transport.h"
#include "link/tcp_transport.h"
#include "link/terminal_transport.h"

std::unique_ptr<PortTransport> MakePortTransport(const PortAddress& resolved) {
    switch (resolved.Kind()) {
        case PortKind::kNetwork:
            if (resolved.Url().scheme == PortScheme::kRfc2217) return std::make_unique<Rfc2217Transport>();
            return std::make_unique<TcpTransport>();
        case PortKind::kComNumber:  // not resolved: nothing is named yet, as a COM number without a device
        case PortKind::kDevice: break;
    }
    return std::make_unique<TerminalTransport>();
}

TimedIoResult PortTransport::Read(int fd, uint8_t* buffer, size_t size, int32_t totalMs, int cancelFd, ReadArrivals& arrivals) {
    return ReadWithin(fd, buffer, size, totalMs, cancelFd, &arrivals);
}

TimedIoResult PortTransport::Write(int fd, const uint8_t* buffer, size_t size, int32_t totalMs) {
    return WriteWithin(fd, buffer, size, totalMs);
}

bool PortTransport::Send(int fd, const uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd,
                         TimedIoResult& result) {
    result = WriteBefore(fd, buffer, size, deadline, cancelFd);
    return result.bytes == size;
}

uint32_t PortTransport::PendingInput(int fd) const {
    int queued = 0;
    if (::ioctl(fd, TIOCINQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<uint32_t>(queued);
}
