#include "cli/interrupt_watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "process/signal_free_thread.h"

namespace {

std::atomic<bool> g_bInterrupted{false};
std::atomic<int> g_nFirstSignal{0};
std::atomic<int> g_nSignals{0};
std::atomic<bool> g_bTerminate{false};  // a SIGTERM or SIGHUP came: no gentle stop
std::atomic<bool> g_bGentle{false};
std::atomic<int> g_nWakeFd{-1};
std::atomic<int> g_nWatcherFd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may touch only lock-free atomics");

// For normal code only: request_stop runs callbacks, which a signal handler must not do.
std::stop_source& StopSource() {
    static std::stop_source source;
    return source;
}

// Uses only an atomic load and write, both allowed in a handler. A descriptor of -1 means there is
// nobody to wake.
void Poke(const std::atomic<int>& fd) {
    const int target = fd.load();
    if (target >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(target, &one, sizeof one);
    }
}

void Raised(int signal) {
    int none = 0;
    // Succeeds only while the value is 0: SIGINT followed by SIGTERM keeps SIGINT, and the status
    // is 130.
    g_nFirstSignal.compare_exchange_strong(none, signal);
    g_bInterrupted.store(true);
    Poke(g_nWakeFd);
    Poke(g_nWatcherFd);
}

void OnSignal(int signal) {
    const int saved = errno;
    g_nSignals.fetch_add(1);
    if (signal == SIGTERM || signal == SIGHUP) g_bTerminate.store(true);
    Raised(signal);
    errno = saved;
}

}  // namespace

bool InterruptWatch::Install() {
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
    m_watcherFd = watcher;
    m_quitFd = quit;
    if (!StartSignalFreeThread(m_watcher, &InterruptWatch::Watch, this)) {
        g_nWakeFd.store(-1);
        g_nWatcherFd.store(-1);
        for (const int fd : {wake, watcher, quit}) ::close(fd);
        m_watcherFd = m_quitFd = -1;
        return false;
    }

    struct sigaction onSignal{};
    onSignal.sa_handler = OnSignal;
    sigemptyset(&onSignal.sa_mask);
    onSignal.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &onSignal, &m_oldInt);
    ::sigaction(SIGTERM, &onSignal, &m_oldTerm);
    ::sigaction(SIGHUP, &onSignal, &m_oldHup);
    m_installed = true;
    return true;
}

InterruptWatch::~InterruptWatch() {
    if (m_installed) {
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        ::sigaction(SIGHUP, &m_oldHup, nullptr);
    }
    ::sigaction(SIGPIPE, &m_oldPipe, nullptr);
    if (!m_watcher.joinable()) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_quitFd, &one, sizeof one);
    m_watcher.join();
    for (std::atomic<int>* fd : {&g_nWakeFd, &g_nWatcherFd}) {
        const int old = fd->exchange(-1);
        if (old >= 0) ::close(old);
    }
    ::close(m_quitFd);
}

// Normal code: turns the signals counted so far into a stop request when the time has come. The
// stop's callbacks run here, each waking the wait of a session or a probe.
void InterruptWatch::Watch() {
    for (;;) {
        pollfd fds[2] = {{m_watcherFd, POLLIN, 0}, {m_quitFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_watcherFd, &count, sizeof count);
        if (StopDue()) StopSource().request_stop();
    }
}

void InterruptWatch::SetGentleOnCtrlC(bool gentle) { g_bGentle.store(gentle); }

int InterruptWatch::Fd() { return g_nWakeFd.load(); }

const std::atomic<bool>& InterruptWatch::Flag() { return g_bInterrupted; }

void InterruptWatch::Raise() { Raised(SIGINT); }

std::stop_token InterruptWatch::StopToken() { return StopSource().get_token(); }

bool InterruptWatch::StopDue() {
    if (StopSource().stop_requested()) return true;
    const int signals = g_nSignals.load();
    return signals > 0 && (!g_bGentle.load() || g_bTerminate.load() || signals >= 2);
}

int InterruptWatch::ExitStatus() {
    const int signal = g_nFirstSignal.load();
    return 128 + (signal != 0 ? signal : SIGINT);
}
