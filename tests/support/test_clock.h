// Cycle clocks for tests (dialog/cycle_clock.h), each in use from its construction to its end.
//
// TestClock: time moves only when the test advances it. The Write's settle returns at once and is
// remembered; a timer ticks, on the test's thread, as Advance passes its time.
//
// WatchedClock: the real clock, with its settles and running timers in view, for the tests that
// keep the real 2000 ms and the real ticks.
//
// Use either on the user-interface thread only, as the dialog does. The timers share the clock's
// record, so a dialog may outlive the clock it took them from.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dialog/cycle_clock.h"

class TestClock : public CycleClock {
public:
    using milliseconds = std::chrono::milliseconds;

    TestClock() : m_previous(SetCycleClockForTest(this)) {}
    ~TestClock() override { SetCycleClockForTest(m_previous); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Sleep(milliseconds duration) override {
        std::function<void()> onSettle;
        {
            std::lock_guard lock(m_state->mutex);
            onSettle.swap(m_state->onSettle);
        }
        if (onSettle) onSettle();
        std::lock_guard lock(m_state->mutex);
        m_state->sleeps.push_back(duration);
        m_state->now += duration;
    }
    // Runs `what` as the next settle begins (on the dialog's thread), once: a unit that goes away
    // part way through a Write, say.
    void OnNextSettle(std::function<void()> what) {
        std::lock_guard lock(m_state->mutex);
        m_state->onSettle = std::move(what);
    }
    std::unique_ptr<Timer> MakeTimer(std::function<void()> tick) override {
        auto entry = std::make_shared<Entry>();
        entry->tick = std::move(tick);
        std::lock_guard lock(m_state->mutex);
        m_state->timers.push_back(entry);
        return std::make_unique<FakeTimer>(m_state, entry);
    }

    // Moves time on by `duration`, calling each tick that falls due on the way in time order.
    // A tick overdue after a settle comes once, and its timer goes on from then.
    void Advance(milliseconds duration) {
        std::unique_lock lock(m_state->mutex);
        const milliseconds until = m_state->now + duration;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const std::shared_ptr<Entry>& e : m_state->timers) {
                if (e->running && e->due <= until && (!next || e->due < next->due)) next = e;
            }
            if (!next) break;
            m_state->now = std::max(m_state->now, next->due);
            next->due = m_state->now + next->interval;
            const std::function<void()> tick = next->tick;
            lock.unlock();
            tick();  // may start or stop timers, this one too
            lock.lock();
        }
        m_state->now = until;
    }

    milliseconds Now() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->now;
    }
    // Every settle asked for, in order.
    std::vector<milliseconds> Sleeps() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->sleeps;
    }
    int RunningTimers() const {
        std::lock_guard lock(m_state->mutex);
        return static_cast<int>(std::count_if(m_state->timers.begin(), m_state->timers.end(),
                                              [](const std::shared_ptr<Entry>& e) { return e->running; }));
    }

private:
    struct Entry {
        std::function<void()> tick;
        bool running = false;
        milliseconds interval{0};
        milliseconds due{0};
    };
    struct State {
        mutable std::mutex mutex;
        milliseconds now{0};
        std::vector<milliseconds> sleeps;
        std::vector<std::shared_ptr<Entry>> timers;
        std::function<void()> onSettle;
    };
    class FakeTimer : public Timer {
    public:
        FakeTimer(std::shared_ptr<State> state, std::shared_ptr<Entry> entry)
            : m_state(std::move(state)), m_entry(std::move(entry)) {}
        ~FakeTimer() override {
            std::lock_guard lock(m_state->mutex);
            std::erase(m_state->timers, m_entry);
        }
        void Start(milliseconds interval) override {
            std::lock_guard lock(m_state->mutex);
            m_entry->running = true;
            m_entry->interval = interval;
            m_entry->due = m_state->now + interval;
        }
        void Stop() override {
            std::lock_guard lock(m_state->mutex);
            m_entry->running = false;
        }

    private:
        std::shared_ptr<State> m_state;
        std::shared_ptr<Entry> m_entry;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    CycleClock* m_previous;
};

class WatchedClock : public CycleClock {
public:
    using Clock = std::chrono::steady_clock;
    struct Settle {
        std::chrono::milliseconds asked;
        Clock::time_point start;
        Clock::time_point end;
    };

    WatchedClock() : m_previous(SetCycleClockForTest(this)) {}
    ~WatchedClock() override { SetCycleClockForTest(m_previous); }
    WatchedClock(const WatchedClock&) = delete;
    WatchedClock& operator=(const WatchedClock&) = delete;

    // Called on the sleeping thread as each settle ends, before the caller goes on.
    void OnSettleEnd(std::function<void()> call) { m_settleEnd = std::move(call); }

    void Sleep(std::chrono::milliseconds duration) override {
        const Clock::time_point start = Clock::now();
        RealCycleClock().Sleep(duration);
        {
            std::lock_guard lock(m_state->mutex);
            m_state->settles.push_back({duration, start, Clock::now()});
        }
        if (m_settleEnd) m_settleEnd();
    }
    std::unique_ptr<Timer> MakeTimer(std::function<void()> tick) override {
        return std::make_unique<WatchedTimer>(m_state, RealCycleClock().MakeTimer(std::move(tick)));
    }

    std::vector<Settle> Settles() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->settles;
    }
    int RunningTimers() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->running;
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<Settle> settles;
        int running = 0;
    };
    class WatchedTimer : public Timer {
    public:
        WatchedTimer(std::shared_ptr<State> state, std::unique_ptr<Timer> real)
            : m_state(std::move(state)), m_real(std::move(real)) {}
        ~WatchedTimer() override { Stop(); }
        void Start(std::chrono::milliseconds interval) override {
            m_real->Start(interval);
            Set(true);
        }
        void Stop() override {
            m_real->Stop();
            Set(false);
        }

    private:
        void Set(bool running) {
            std::lock_guard lock(m_state->mutex);
            if (running != m_running) m_state->running += running ? 1 : -1;
            m_running = running;
        }
        std::shared_ptr<State> m_state;
        std::unique_ptr<Timer> m_real;
        bool m_running = false;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::function<void()> m_settleEnd;
    CycleClock* m_previous;
};
