// The time the dialog's cycles run on: the Write's settle and the ticks of the cycle's timers.
// The real clock is the default; a test puts in one that it moves itself, so that a settle or a
// time-out costs it no real seconds.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

class CycleClock {
public:
    // One window timer: started, it calls its tick every interval until stopped. Started and
    // stopped on the user-interface thread only, where its ticks come too.
    class Timer {
    public:
        virtual ~Timer() = default;
        // Starts, or starts again with this interval from now.
        virtual void Start(std::chrono::milliseconds interval) = 0;
        virtual void Stop() = 0;
    };

    virtual ~CycleClock() = default;
    // Blocks the calling thread for `duration`.
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
    // A stopped timer; made on the user-interface thread.
    virtual std::unique_ptr<Timer> MakeTimer(std::function<void()> tick) = 0;
};

// The clock in use: the real one unless a test put in another.
CycleClock& CurrentCycleClock();
// The real clock, for a test clock that passes on to it.
CycleClock& RealCycleClock();
// Puts `clock` in use (nullptr: the real one) and returns what it replaces, nullptr for the real
// one. A dialog keeps each timer from the clock in use when it first starts that timer.
CycleClock* SetCycleClockForTest(CycleClock* clock);
