// One call from another thread (the receive thread) to the user-interface thread. It is posted
// behind every earlier call, runs there in that order, and its caller waits until it has ended.
// It ends in one of two ways, and says which: its work has run there (for a result box, the user
// has closed the box), or the dialog ended first (the host stopping), and then the work never
// runs. Nothing else ends the wait, so it has no time bound: a user may leave a box open as long
// as they like, and every way the dialog ends stops the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

class UiCall {
public:
    enum class End : uint8_t {
        kPending,      // posted, not yet run
        kRan,          // the work has run on the user-interface thread
        kDialogEnded,  // the dialog ended before the work ran; it never will
    };

    explicit UiCall(std::function<void()> work) : m_work(std::move(work)) {}

    // On the user-interface thread, in posting order: runs the work unless the dialog is ending,
    // and returns how the call ended. The caller publishes that with Finish under the lock that
    // its waiter waits on.
    End Run(bool dialogEnding) {
        if (dialogEnding) return End::kDialogEnded;
        m_work();
        return End::kRan;
    }
    void Finish(End end) { m_end.store(end); }

    bool Ended() const { return m_end.load() != End::kPending; }
    // After the caller's wait: how the call ended, where a call still pending means the dialog
    // ended while it waited (the work may be running; it owns what it uses).
    End Outcome() const {
        const End end = m_end.load();
        return end == End::kPending ? End::kDialogEnded : end;
    }

private:
    std::function<void()> m_work;
    std::atomic<End> m_end{End::kPending};
};
