/*
 * Supplies the timers and the sleep behind the dialog's cycles, from Qt and the standard library
 * unless a test has swapped in its own clock. The swap is one atomic pointer, where null means the
 * real clock.
 */
#include "dialog/cycle_clock.h"

#include <QTimer>

#include <atomic>
#include <thread>

namespace {

class RealTimer : public CycleClock::Timer {
public:
    explicit RealTimer(std::function<void()> tick) {
        // A QTimer repeats until stopped, and with the timer itself as context the connection ends
        // with it.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(tick));
    }
    void Start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void Stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

class RealClock : public CycleClock {
public:
    // The settle blocks the user-interface thread for its whole length, as it always has.
    void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
    std::unique_ptr<Timer> MakeTimer(std::function<void()> tick) override {
        return std::make_unique<RealTimer>(std::move(tick));
    }
};

std::atomic<CycleClock*> g_testClock{nullptr};

}  // namespace

CycleClock& RealCycleClock() {
    static RealClock clock;
    return clock;
}

CycleClock& CurrentCycleClock() {
    CycleClock* clock = g_testClock.load();
    return clock != nullptr ? *clock : RealCycleClock();
}

CycleClock* SetCycleClockForTest(CycleClock* clock) {
    return g_testClock.exchange(clock);
}
