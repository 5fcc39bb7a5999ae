#include "link/rfc2217_transport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/cycle_timing.h"

namespace {

RemoteLine RemoteLineOf(const LineMode& line) { return {line.baudRate, line.dataBits, line.parity, line.stopBits}; }

bool SameLine(const RemoteLine& a, const RemoteLine& b) {
    return a.baudRate == b.baudRate && a.dataBits == b.dataBits && a.parity == b.parity && a.stopBits == b.stopBits;
}

}  // namespace

TransportOpen Rfc2217Transport::Open(const PortAddress& where, const LineMode& line, int cancelFd) {
    const auto budget = cycle_timing::kNetworkOpenTimeout;
    const IoClock::time_point deadline = IoClock::now() + budget;
    TransportOpen out = Connect(where, deadline, cancelFd);
    if (out.fd < 0) return out;
    const RemoteLine wanted = RemoteLineOf(line);
    std::string problem = NegotiateRemoteLine(out.fd, m_link, wanted, true, deadline, budget, cancelFd);
    if (!problem.empty()) {
        ::close(out.fd);
        out.fd = -1;
        out.error = EPROTO;
        out.problem = std::move(problem);
        return out;
    }
    m_agreed = wanted;
    return out;
}

// The settings were agreed as the port opened; other ones are asked for and checked again.
bool Rfc2217Transport::ApplyLine(int fd, const LineMode& line, int cancelFd) {
    const RemoteLine wanted = RemoteLineOf(line);
    if (SameLine(wanted, m_agreed)) return true;
    const auto budget = cycle_timing::kNetworkOpenTimeout;
    const bool applied = NegotiateRemoteLine(fd, m_link, wanted, false, IoClock::now() + budget, budget, cancelFd).empty();
    if (applied) m_agreed = wanted;
    return applied;
}

void Rfc2217Transport::PurgeBoth(int fd) {
    RequestRemotePurge(fd, m_link, 3);
    DropWaitingInput(fd, &m_link);
}

// What the server has still to send to the device.
void Rfc2217Transport::PurgeOutput(int fd) { RequestRemotePurge(fd, m_link, 2); }

// The same window as a local read: what the server sends is decoded as it comes, and the read goes
// on until `want` bytes of the line are in or the window closes, however many bytes of negotiation
// came between them.
TimedIoResult Rfc2217Transport::Read(int fd, uint8_t* buffer, size_t want, int32_t totalMs, int cancelFd,
                                     ReadArrivals& arrivals) {
    const IoClock::time_point end = IoClock::now() + std::chrono::milliseconds(totalMs);
    ReadArrivals all;
    all.quiet = arrivals.quiet;
    TimedIoResult out;
    size_t have = 0;
    while (have < want) {
        int32_t leftMs = 0;  // 0: no limit
        if (totalMs > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - IoClock::now()).count();
            if (left <= 0) break;
            leftMs = static_cast<int32_t>(left);
        }
        ReadArrivals part;
        part.quiet = all.quiet;
        const TimedIoResult r = ReadWithin(fd, buffer + have, want - have, leftMs, cancelFd, &part);
        all.quiet = part.quiet;
        {
            // Decoded in place, chunk by chunk, so each chunk keeps the time it arrived.
            std::lock_guard lock(m_link.codecMutex);
            size_t at = have;
            for (size_t k = 0; k < part.count; ++k) {
                const size_t from = part.marks[k].at;
                const size_t to = k + 1 < part.count ? part.marks[k + 1].at : r.bytes;
                const size_t before = at;
                at += m_link.codec.Decode(buffer + have + from, to - from, buffer + at);
                if (at > before) all.Add(before, part.marks[k].time);
            }
            have = at;
            m_link.owed += m_link.codec.TakeReplies();
        }
        // A failed answer to the server fails the read, though it says nothing of the port's loss.
        if (!SendOwed(fd, m_link, false)) out.failed = true;
        out.cancelled = r.cancelled;
        out.timedOut = r.timedOut;
        if (r.failed) {
            out.failed = true;
            out.error = r.error;
            out.hungUp = r.hungUp;
        }
        if (r.cancelled || r.timedOut || out.failed) break;
    }
    arrivals = all;
    out.bytes = have;
    return out;
}

TimedIoResult Rfc2217Transport::Write(int fd, const uint8_t* buffer, size_t size, int32_t totalMs) {
    std::string wire;
    TelnetCodec::EncodeData(buffer, size, wire);
    std::lock_guard lock(m_link.sendMutex);
    return WriteWithin(fd, reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), totalMs);
}

bool Rfc2217Transport::Send(int fd, const uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd,
                            TimedIoResult& result) {
    std::string wire;
    {
        std::lock_guard lock(m_link.codecMutex);
        wire.swap(m_link.owed);  // answers owed to the server go first
    }
    TelnetCodec::EncodeData(buffer, size, wire);
    std::lock_guard lock(m_link.sendMutex);
    result = WriteBefore(fd, reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), deadline, cancelFd);
    return result.bytes == wire.size();
}

// What waits holds the server's own words too (a modem state it reports): only the line's bytes
// among it count, as a copy of the decoder finds them, leaving the queue as it is.
uint32_t Rfc2217Transport::PendingInput(int fd) const {
    const uint32_t queued = PortTransport::PendingInput(fd);
    if (queued == 0) return 0;
    std::vector<uint8_t> waiting(queued);
    const ssize_t n = ::recv(fd, waiting.data(), waiting.size(), MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0) return 0;
    TelnetCodec decoder;
    {
        std::lock_guard lock(m_link.codecMutex);
        decoder = m_link.codec;
    }
    return static_cast<uint32_t>(decoder.Decode(waiting.data(), static_cast<size_t>(n), waiting.data()));
}
