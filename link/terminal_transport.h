// A local terminal device: a serial adapter, an on-board UART, a pseudo-terminal. Opened for us
// alone (TIOCEXCL, an advisory lock, the UUCP lock, and no other program holding it), set up with
// termios, flushed with tcflush.
#pragma once

#include <string>

#include "link/port_lock.h"
#include "link/port_transport.h"

class TerminalTransport final : public PortTransport {
public:
    TransportOpen Open(const PortAddress& where, const LineMode& line, int cancelFd) override;
    void Close(int fd) override;
    bool ApplyLine(int fd, const LineMode& line, int cancelFd) override;
    void PurgeBoth(int fd) override;
    void PurgeInput(int fd) override;
    void PurgeOutput(int fd) override;
    PortLoss JudgeLoss(int fd, const TimedIoResult& r) const override;
    bool IsNetwork() const override { return false; }

private:
    std::string m_path;  // the device last opened
    PortLock m_lock;     // the UUCP lock on it while it is open, when one could be taken
};
