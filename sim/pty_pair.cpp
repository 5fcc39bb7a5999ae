#include "pty_pair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

CPtyPair::~CPtyPair() { Close(); }

bool CPtyPair::Open() {
    Close();
    m_nController = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char path[128] = {};
    if (m_nController < 0 || ::grantpt(m_nController) != 0 || ::unlockpt(m_nController) != 0 ||
        ::ptsname_r(m_nController, path, sizeof path) != 0) {
        Close();
        return false;
    }
    m_strPath = path;
    m_nTerminal = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_nTerminal < 0 || ::tcgetattr(m_nTerminal, &tio) != 0) {
        Close();
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    if (::tcsetattr(m_nTerminal, TCSANOW, &tio) != 0) {
        Close();
        return false;
    }
    return true;
}

void CPtyPair::Close() {
    if (const int fd = std::exchange(m_nTerminal, -1); fd >= 0) ::close(fd);
    if (const int fd = std::exchange(m_nController, -1); fd >= 0) ::close(fd);
}
