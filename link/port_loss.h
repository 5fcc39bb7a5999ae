// A port that has gone for good, told from one that only failed once. Only definite evidence
// counts: a terminal that was hung up, whose node has gone or whose other end has closed (EIO,
// ENODEV, end of file, POLLHUP); a network peer that closed or reset the connection (end of file,
// ECONNRESET, EPIPE). EAGAIN, EINTR and a time-out never do: the line may still be there.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "link/timed_io.h"

enum class PortLoss : uint8_t {
    kNone,
    kDeviceGone,    // a local device: removed, hung up, or its other end closed
    kServerClosed,  // a network port: the server closed the connection (end of file, EPIPE)
    kServerReset,   // a network port: the connection was reset
};

// What the failed transfer `r` on `fd` says. A terminal's EIO or end of file counts only when the
// terminal confirms it at once: a hang-up reported now, or its node (`devicePath`) gone or now
// another device.
PortLoss JudgeFailure(const TimedIoResult& r, bool network, int fd, const std::string& devicePath);

// A port as messages name it: "COM3 (/dev/ttyACM2)", or the device path or URL alone when that is
// its name; escaped, so that no message breaks a line at it.
std::string PortLabel(const std::string& name, const std::string& device);

// In a few words, for a message that names the port before them:
// "the server closed the connection after 1.5 s", "the device went away after 0.4 s (...)".
std::string PortLossWords(PortLoss loss, std::chrono::milliseconds afterOpen);
