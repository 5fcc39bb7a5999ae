// What a network port does where a local one has termios: for rfc2217://, the line's settings
// asked of the server and checked in its answers, and the server's purge; for both schemes, the
// input waiting on the connection dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "link/telnet_codec.h"
#include "link/timed_io.h"

// The line as the remote port is to run it.
struct RemoteLine {
    int32_t baudRate = 38400;
    uint8_t dataBits = 8;
    char parity = 'N';
    uint8_t stopBits = 1;
};

// The Telnet side of one connection: the codec and what is owed to the server. The reading
// thread decodes, the writing thread sends; `codec` is only touched under `codecMutex`, and
// bytes go on the connection only under `sendMutex`, so that a negotiation answer never lands
// inside a sentence.
struct TelnetLink {
    TelnetCodec codec;
    std::mutex codecMutex;
    std::mutex sendMutex;
    std::string owed;  // answers the reader could not send yet (under codecMutex)
};

// rfc2217: asks the server (through `fd`) to use the COM port option, then for each setting of
// `line`, no flow control and RTS on, and waits before `deadline` for every answer (`budget` is
// the whole open's time-out, as a message names it). Empty when the
// server answered each with what was asked; else what went wrong, naming the setting.
// `opening` also sends the client's opening requests (binary, no go-ahead, the COM port option).
std::string NegotiateRemoteLine(int fd, TelnetLink& link, const RemoteLine& line, bool opening, IoClock::time_point deadline,
                                std::chrono::milliseconds budget, int cancelFd);

// Asks the server to purge its buffers (1: what it received from us, 2: what it has still to
// send to the device, 3: both), without waiting for the answer.
void RequestRemotePurge(int fd, TelnetLink& link, uint8_t what);

// Reads and drops what is waiting on the connection now (decoded on the way when `link` is given,
// so the Telnet state stays whole).
void DropWaitingInput(int fd, TelnetLink* link);

// Sends the answers `link` owes the server when nobody else is sending; false when the send
// failed (the connection is gone).
bool SendOwed(int fd, TelnetLink& link, bool wait);
