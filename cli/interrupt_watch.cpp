#include "cli/interrupt_watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "cli/signal_free_thread.h"

namespace {

std::atomic<bool> g_bInterrupted{false};
std::atomic<int> g_nFirstSignal{0};
std::atomic<int> g_nSignals{0};
std::atomic<bool> g_bTerminate{false};  // a SIGTERM came
std::atomic<bool> g_bGentle{false};
std::atomic<int> g_nWakeFd{-1};
std::atomic<int> g_nWatcherFd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may touch only lock-free atomics");

std::stop_source& StopSource() {
    static std::stop_source source;
    return source;
}

void Poke(const std::atomic<int>& fd) {
    const int target = fd.load();
    if (target >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(target, &one, sizeof one);
    }
}

void Raised(int signal) {
    int none = 0;
    g_nFirstSignal.compare_exchange_strong(none, signal);
    g_bInterrupted.store(true);
    Poke(g_nWakeFd);
    Poke(g_nWatcherFd);
}

void OnSignal(int signal) {
    const int saved = errno;
    g_nSignals.fetch_add(1);
    if (signal == SIGTERM) g_bTerminate.store(true);
    Raised(signal);
    errno = saved;
}

}  // namespace

bool CInterruptWatch::Install() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &m_oldPipe);

    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int watcher = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int quit = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0 || watcher < 0 || quit < 0) {
        for (const int fd : {wake, watcher, quit}) {
            if (fd >= 0) ::close(fd);
        }
        return false;
    }
    g_nWakeFd.store(wake);
    g_nWatcherFd.store(watcher);
    m_nWatcherFd = watcher;
    m_nQuitFd = quit;
    if (!StartSignalFreeThread(m_watcher, &CInterruptWatch::Watch, this)) {
        g_nWakeFd.store(-1);
        g_nWatcherFd.store(-1);
        for (const int fd : {wake, watcher, quit}) ::close(fd);
        m_nWatcherFd = m_nQuitFd = -1;
        return false;
    }

    struct sigaction onSignal{};
    onSignal.sa_handler = OnSignal;
    sigemptyset(&onSignal.sa_mask);
    onSignal.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &onSignal, &m_oldInt);
    ::sigaction(SIGTERM, &onSignal, &m_oldTerm);
    m_bInstalled = true;
    return true;
}

CInterruptWatch::~CInterruptWatch() {
    if (m_bInstalled) {
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    ::sigaction(SIGPIPE, &m_oldPipe, nullptr);
    if (!m_watcher.joinable()) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_nQuitFd, &one, sizeof one);
    m_watcher.join();
    for (std::atomic<int>* fd : {&g_nWakeFd, &g_nWatcherFd}) {
        const int old = fd->exchange(-1);
        if (old >= 0) ::close(old);
    }
    ::close(m_nQuitFd);
}

// Normal code: turns the signals counted so far into a stop request when the time has come. The
// stop's callbacks run here, each waking the wait of a session or a probe.
void CInterruptWatch::Watch() {
    for (;;) {
        pollfd fds[2] = {{m_nWatcherFd, POLLIN, 0}, {m_nQuitFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_nWatcherFd, &count, sizeof count);
        const int signals = g_nSignals.load();
        const bool atOnce = !g_bGentle.load() || g_bTerminate.load() || signals >= 2;
        if (signals > 0 && atOnce) StopSource().request_stop();
    }
}

void CInterruptWatch::SetGentleOnCtrlC(bool gentle) { g_bGentle.store(gentle); }

int CInterruptWatch::Fd() { return g_nWakeFd.load(); }

const std::atomic<bool>& CInterruptWatch::Flag() { return g_bInterrupted; }

void CInterruptWatch::Raise() { Raised(SIGINT); }

std::stop_token CInterruptWatch::StopToken() { return StopSource().get_token(); }

int CInterruptWatch::ExitStatus() {
    const int signal = g_nFirstSignal.load();
    return 128 + (signal != 0 ? signal : SIGINT);
}
