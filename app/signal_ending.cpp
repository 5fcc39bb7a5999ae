#include "app/signal_ending.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "form/message_box.h"

namespace {

std::atomic<int> g_nWriteFd{-1};
std::atomic<int> g_nFirstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may touch only lock-free atomics");

void OnSignal(int signal) {
    const int saved = errno;
    int none = 0;
    g_nFirstSignal.compare_exchange_strong(none, signal);
    const int fd = g_nWriteFd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds a wake-up: nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t n = ::write(fd, &number, 1);
    }
    errno = saved;
}

}  // namespace

bool SignalEnding::Install() {
    if (m_installed) return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    m_readFd = fds[0];
    g_nFirstSignal.store(0);
    g_nWriteFd.store(fds[1]);
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalEnding::Drain);

    struct sigaction onSignal{};
    onSignal.sa_handler = OnSignal;
    sigemptyset(&onSignal.sa_mask);
    // The default action is back as the handler starts: the same signal again ends the process.
    onSignal.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &onSignal, &m_old[i]);
    m_installed = true;
    m_told = false;
    return true;
}

SignalEnding::~SignalEnding() {
    if (!m_installed) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &m_old[i], nullptr);
    delete m_notifier;
    const int writeFd = g_nWriteFd.exchange(-1);
    if (writeFd >= 0) ::close(writeFd);
    ::close(m_readFd);
}

void SignalEnding::Drain() {
    unsigned char bytes[64];
    while (::read(m_readFd, bytes, sizeof bytes) > 0) {
    }
    const int signal = g_nFirstSignal.load();
    if (signal == 0 || m_told) return;
    m_told = true;
    emit ending(signal);
}

int SignalEnding::Received() { return g_nFirstSignal.load(); }

int SignalEnding::ExitStatus() {
    const int signal = Received();
    return signal != 0 ? 128 + signal : 0;
}

void EndAsTheCloseBoxDoes(QDialog& dlg) {
    AnswerMessageBoxesFromNowOn();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == &dlg || !window->isVisible()) continue;
        if (window->isModal() || window->windowType() == Qt::Popup) window->close();
    }
    dlg.close();
}
