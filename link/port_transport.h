// What CxSerialPort asks of the line beneath it, one object per kind of port, each in files of
// its own: a local terminal device (terminal_transport.h), raw TCP (tcp_transport.h) and Telnet
// with the COM port option (rfc2217_transport.h). CxSerialPort keeps what every kind shares: the
// descriptor, the total time-out that persists across calls and both directions share, the cancel
// event, when bytes arrived, and the evidence of a port gone. A transport keeps what is its own
// (a lock, a Telnet codec) and never sees a time-out rule: each call is given its bound.
//
// Another platform's serial port is one more transport here and one more PortKind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "link/line_mode.h"
#include "link/port_address.h"
#include "link/port_loss.h"
#include "link/timed_io.h"

struct TransportOpen {
    int fd = -1;        // the open descriptor; -1 on failure
    int error = 0;      // errno of the failure
    std::string problem;  // a network port's failure in words (a refused setting, no answer)
    std::string busy;     // who holds a busy local device
    std::string denied;   // why a local device refused us permission
};

class PortTransport {
public:
    virtual ~PortTransport() = default;

    // Opens `where` (of this transport's kind) for a line run as `line`; `cancelFd` (an eventfd)
    // ends a wait at once.
    virtual TransportOpen Open(const PortAddress& where, const LineMode& line, int cancelFd) = 0;
    virtual void Close(int fd) = 0;

    // Puts the line into `line`; true when every setting took.
    virtual bool ApplyLine(int fd, const LineMode& line, int cancelFd) = 0;
    // Discards what was received and not read, and what was sent and has not left, both ways.
    virtual void PurgeBoth(int fd) = 0;
    // The purge after a failed read or write: what was received and not read.
    virtual void PurgeInput(int fd) = 0;
    // What a send that did not finish left queued, so a stalled line holds no half sentence.
    virtual void PurgeOutput(int fd) = 0;

    // The line's bytes as they are on the descriptor (timed_io.h), unless a transport has words
    // of its own among them.
    // Gathers up to `size` bytes of the line within `totalMs` (0: no limit), noting in `arrivals`
    // when they came.
    virtual TimedIoResult Read(int fd, uint8_t* buffer, size_t size, int32_t totalMs, int cancelFd,
                               ReadArrivals& arrivals);
    // Sends `size` bytes of the line within `totalMs` (0: no limit).
    virtual TimedIoResult Write(int fd, const uint8_t* buffer, size_t size, int32_t totalMs);
    // Sends `size` bytes of the line before `deadline`, or until `cancelFd` is set; true when all
    // of them went.
    virtual bool Send(int fd, const uint8_t* buffer, size_t size, IoClock::time_point deadline, int cancelFd,
                      TimedIoResult& result);
    // Bytes of the line received and not yet read.
    virtual uint32_t PendingInput(int fd) const;

    // What the failed transfer `r` says about the port (port_loss.h).
    virtual PortLoss JudgeLoss(int fd, const TimedIoResult& r) const = 0;
    // Reached over the network: no holder check, no UUCP lock, no terminal settings of ours.
    virtual bool IsNetwork() const = 0;
};

// The transport that opens `resolved` (PortAddress::Resolved: a COM number's is its map entry's).
std::unique_ptr<PortTransport> MakePortTransport(const PortAddress& resolved);
