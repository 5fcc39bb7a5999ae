// Ctrl+C during a provision run. The handler only raises a flag and signals an eventfd that
// every wait of the run watches; stopping (no new row, rows in flight finish) is normal code's
// work.
#pragma once

#include <atomic>
#include <signal.h>

class CInterruptWatch {
public:
    CInterruptWatch() = default;
    CInterruptWatch(const CInterruptWatch&) = delete;
    CInterruptWatch& operator=(const CInterruptWatch&) = delete;
    ~CInterruptWatch();  // puts the previous SIGINT and SIGPIPE handling back

    // Takes SIGINT, and ignores SIGPIPE so that a closed output never kills a run half way
    // through a unit's write. False when the eventfd cannot be made.
    bool Install();

    // Readable (and it stays so) once the flag is raised.
    int Fd() const;
    // Raised by Ctrl+C or by Raise().
    static const std::atomic<bool>& Flag();
    // Stops the run as Ctrl+C does, from normal code (the end of input at a prompt).
    static void Raise();

private:
    struct sigaction m_oldInt{};
    struct sigaction m_oldPipe{};
    bool m_bInstalled = false;
};
