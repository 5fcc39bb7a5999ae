// SIGTERM (a desktop's log-out), SIGHUP (its terminal closed) and SIGINT (Ctrl+C) end the dialog as
// its close box does: a result box that is open is answered as its OK would be, the receive
// thread stops and the port is released (its exclusive flag cleared, its lock file removed). The
// handler only writes the signal's number to a pipe; a QSocketNotifier on the pipe's other end
// does the rest on the user-interface thread, so a signal that comes while that thread is busy (a
// Write's settle) is handled when the command returns. The first signal of each kind puts its
// default action back, so a second one of the same kind during the shutdown ends the process at
// once.
#pragma once

#include <QObject>

#include <signal.h>

#include <iterator>

class QDialog;
class QSocketNotifier;

class SignalEnding : public QObject {
    Q_OBJECT
public:
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

    SignalEnding() = default;
    SignalEnding(const SignalEnding&) = delete;
    SignalEnding& operator=(const SignalEnding&) = delete;
    // Puts the previous handling of the three back and closes the pipe.
    ~SignalEnding() override;

    // Takes the three signals and forgets any taken before. False when the pipe cannot be made:
    // they keep their default action.
    bool Install();

    // The first of the three that came since Install, or 0.
    static int Received();
    // 128 + Received(), as velmor-cli's; 0 when none came.
    static int ExitStatus();

signals:
    // On the user-interface thread, once: the first signal that came.
    void ending(int signal);

private:
    void Drain();

    struct sigaction m_old[std::size(kSignals)]{};
    bool m_installed = false;
    bool m_told = false;
    int m_readFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

// What the close box does, for an end that did not come from the window: answers every result
// box (form/message_box.h), closes what is open above the dialog (the About box, a menu) and then
// the dialog itself, which stops its receive thread and releases its port.
void EndAsTheCloseBoxDoes(QDialog& dlg);
