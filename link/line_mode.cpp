/*
 * Translates a LineMode into termios attributes and checks afterwards what the driver made of
 * them. ApplyLineMode edits a copy of the caller's attributes and hands it back only when each
 * setting was accepted. LineModeTook then compares the requested attributes with those read back,
 * looking only at the bits that matter for a raw line.
 */
#include "link/line_mode.h"

#include <array>
#include <utility>

namespace {

// A table is needed because a B constant is a code, not necessarily the rate itself; a rate that
// is not listed is refused, not rounded.
constexpr std::array<std::pair<int32_t, speed_t>, 18> kSpeeds = {{
    {50, B50},         {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},
}};

// Cleared together before the new framing is set, so nothing of the old one survives: going from
// 7E2 to 8N1 must drop PARENB and CSTOPB as well as change CSIZE.
constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

}  // namespace

std::optional<speed_t> SpeedFor(int32_t baudRate) {
    for (const auto& [rate, speed] : kSpeeds) {
        if (rate == baudRate) return speed;
    }
    return std::nullopt;
}

bool ApplyLineMode(const LineMode& mode, termios& tio) {
    const std::optional<speed_t> speed = SpeedFor(mode.baudRate);
    if (!speed) return false;

    tcflag_t size = 0;
    switch (mode.dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    tcflag_t parity = 0;
    switch (mode.parity) {
        case 'N': case 'n': parity = 0; break;
        case 'E': case 'e': parity = PARENB; break;
        case 'O': case 'o': parity = PARENB | PARODD; break;
        // CMSPAR makes the parity bit constant, and PARODD then picks its value: set for mark,
        // clear for space.
        case 'M': case 'm': parity = PARENB | CMSPAR | PARODD; break;
        case 'S': case 's': parity = PARENB | CMSPAR; break;
        default: return false;
    }
    tcflag_t stop = 0;
    switch (mode.stopBits) {
        case 1: stop = 0; break;
        case 2: stop = CSTOPB; break;
        default: return false;
    }

    // Work on a copy, so that a failing speed call below leaves the caller's attributes untouched.
    termios t = tio;
    cfmakeraw(&t);  // clears echo, ICANON, ISIG, OPOST, ICRNL/INLCR/IGNCR, ISTRIP, IXON, parity check
    t.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | INPCK);
    t.c_cflag &= ~kFramingBits;
    t.c_cflag |= size | parity | stop | CREAD | CLOCAL;
    // Reads are driven by poll() on a non-blocking descriptor; these only matter to other readers.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, *speed) != 0 || cfsetospeed(&t, *speed) != 0) return false;
    tio = t;
    return true;
}

bool LineModeTook(const termios& wanted, const termios& actual) {
    // Bits outside these masks may differ without failing the check, since a driver may keep or
    // change flags that have no bearing here.
    constexpr tcflag_t kControl = kFramingBits | CREAD | CLOCAL;
    constexpr tcflag_t kInput = IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP;
    constexpr tcflag_t kLocal = ECHO | ICANON | ISIG | IEXTEN;
    auto same = [](tcflag_t a, tcflag_t b, tcflag_t mask) { return (a & mask) == (b & mask); };
    return cfgetispeed(&actual) == cfgetispeed(&wanted) && cfgetospeed(&actual) == cfgetospeed(&wanted) &&
           same(actual.c_cflag, wanted.c_cflag, kControl) && same(actual.c_iflag, wanted.c_iflag, kInput) &&
           same(actual.c_lflag, wanted.c_lflag, kLocal) && same(actual.c_oflag, wanted.c_oflag, OPOST);
}
