/*
 * Turns Ctrl+C into a raised flag and a readable eventfd, so that both loops and blocked waits can
 * notice a stop. The handler and Raise share Signal, which sets the flag before it writes, so a
 * woken waiter finds the flag set. The flag and descriptor are process-wide, not per watch.
 */
#include "cli/provision_interrupt.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

std::atomic<bool> g_bInterrupted{false};
std::atomic<int> g_nWakeFd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may touch only lock-free atomics");

void Signal() {
    g_bInterrupted.store(true);
    const int fd = g_nWakeFd.load();
    if (fd >= 0) {
        const uint64_t one = 1;
        // The result is ignored: a full counter refuses the write, but the descriptor is readable
        // by then.
        [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }
}

void OnInterrupt(int) {
    // The write may change errno under the code that was interrupted.
    const int saved = errno;
    Signal();
    errno = saved;
}

}  // namespace

bool CInterruptWatch::Install() {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return false;
    g_bInterrupted.store(false);
    // Stored before the handler is installed, so the first Ctrl+C already has a descriptor to
    // signal.
    g_nWakeFd.store(fd);
    struct sigaction onInt{};
    onInt.sa_handler = OnInterrupt;
    sigemptyset(&onInt.sa_mask);
    onInt.sa_flags = SA_RESTART;
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &onInt, &m_oldInt);
    ::sigaction(SIGPIPE, &ignore, &m_oldPipe);
    m_bInstalled = true;
    return true;
}

CInterruptWatch::~CInterruptWatch() {
    if (!m_bInstalled) return;
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGPIPE, &m_oldPipe, nullptr);
    const int fd = g_nWakeFd.exchange(-1);
    if (fd >= 0) ::close(fd);
}

int CInterruptWatch::Fd() const { return g_nWakeFd.load(); }

const std::atomic<bool>& CInterruptWatch::Flag() { return g_bInterrupted; }

void CInterruptWatch::Raise() { Signal(); }
