// The machine's serial nodes are shared by every test that runs at the same time. A test that
// probes every one of them (the dialog's Find, velmor-cli find without --port) opens each for a
// moment, so a node another test put under /dev for itself is busy to that other test just then.
// Such tests hold this lock for their whole run; every other test goes on beside them.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

class SerialScanLock {
public:
    SerialScanLock() : m_fd(::open("/tmp/velmor-tests-serial-scan.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~SerialScanLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    SerialScanLock(const SerialScanLock&) = delete;
    SerialScanLock& operator=(const SerialScanLock&) = delete;

private:
    int m_fd;
};
