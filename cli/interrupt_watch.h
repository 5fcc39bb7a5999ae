// SIGINT, SIGTERM and SIGHUP (the terminal closed) for every command of velmor-cli. The handler only counts the signal and
// signals two eventfds; stopping is normal code's work. A watcher thread turns the signal into a
// stop request (std::stop_source) whose callbacks wake every wait of the command's sessions and
// probes; a command that polls (provision's console) may watch Fd() itself. The sessions then
// release their ports as ever (the exclusive flag cleared, the lock dropped), say what was sent
// and not verified, and the command exits with 130 (SIGINT), 143 (SIGTERM) or 129 (SIGHUP).
//
// provision is gentler with Ctrl+C: the first only raises Flag() (no new row starts, the rows
// under way finish); SIGTERM or SIGHUP, or a second Ctrl+C, stops the rows under way too.
#pragma once

#include <atomic>
#include <signal.h>
#include <stop_token>
#include <thread>

class InterruptWatch {
public:
    InterruptWatch() = default;
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    ~InterruptWatch();  // ends the watcher and puts the previous handling of the signals back

    // Ignores SIGPIPE, so that a closed output is an error the command reports (status 74) and
    // never a death half way through a unit's write. Then takes SIGINT, SIGTERM and SIGHUP,
    // unless the eventfds or the watcher cannot be made: false, and those keep their default
    // action.
    bool Install();

    // provision: the first Ctrl+C only raises Flag().
    static void SetGentleOnCtrlC(bool gentle);

    // Readable (and it stays so) once the flag is raised.
    static int Fd();
    // Raised by the first SIGINT, SIGTERM or SIGHUP, or by Raise().
    static const std::atomic<bool>& Flag();
    // Stops a run as Ctrl+C does, from normal code (the end of input at a prompt).
    static void Raise();
    // Requested once the command is to end at once: its waits end, nothing more is sent.
    static std::stop_token StopToken();
    // Whether the command is to end at once: StopToken() is requested, or the signals counted so
    // far call for it and the watcher is about to request it. What a wait woken by Fd() asks, as
    // the token may lag behind the descriptor.
    static bool StopDue();
    // 130 after SIGINT (or Raise()), 143 after SIGTERM, 129 after SIGHUP: whichever came first.
    static int ExitStatus();

private:
    void Watch();

    struct sigaction m_oldInt{};
    struct sigaction m_oldTerm{};
    struct sigaction m_oldHup{};
    struct sigaction m_oldPipe{};
    bool m_installed = false;
    int m_watcherFd = -1;  // the watcher's own wake-up, read and so cleared by it
    int m_quitFd = -1;     // ends the watcher
    std::thread m_watcher;
};
