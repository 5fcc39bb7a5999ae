// Turning "baud, parity, data bits, stop bits" into terminal attributes for a raw serial line.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

struct LineMode {
    int32_t baudRate = 38400;
    char parity = 'N';      // N, E, O, M or S
    uint8_t dataBits = 8;   // 5..8
    uint8_t stopBits = 1;   // 1 or 2
};

// The termios speed constant for a baud rate, or nullopt when the terminal layer has none.
std::optional<speed_t> SpeedFor(int32_t baudRate);

// Rewrites `tio` for a raw line in `mode`: no echo, no line editing, no CR/LF translation, no
// byte stripped, no XON/XOFF and no CTS/RTS flow control, receiver on, modem lines ignored.
// False, leaving `tio` as it was, when the mode asks for something the line cannot do.
bool ApplyLineMode(const LineMode& mode, termios& tio);

// True when what the driver kept (`actual`) is the mode that was asked for: tcsetattr succeeds
// when any part of a request took, so the result has to be read back.
bool LineModeTook(const termios& wanted, const termios& actual);
