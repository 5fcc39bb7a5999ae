/*
 * Opens the controller end of a pseudo-terminal, then its terminal end by path, and sets that end
 * raw at 38400 baud; if a step fails, whatever was opened is closed before false is returned.
 */
#include "sim/pty_pair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

PtyPair::~PtyPair() { Close(); }

bool PtyPair::Open() {
    Close();
    m_controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char path[128] = {};
    if (m_controller < 0 || ::grantpt(m_controller) != 0 || ::unlockpt(m_controller) != 0 ||
        ::ptsname_r(m_controller, path, sizeof path) != 0) {
        Close();
        return false;
    }
    m_path = path;
    m_terminal = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_terminal < 0 || ::tcgetattr(m_terminal, &tio) != 0) {
        Close();
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    if (::tcsetattr(m_terminal, TCSANOW, &tio) != 0) {
        Close();
        return false;
    }
    return true;
}

// Each member becomes -1 before its descriptor is closed, so a repeated call closes nothing twice;
// m_path keeps its last value.
void PtyPair::Close() {
    if (const int fd = std::exchange(m_terminal, -1); fd >= 0) ::close(fd);
    if (const int fd = std::exchange(m_controller, -1); fd >= 0) ::close(fd);
}
