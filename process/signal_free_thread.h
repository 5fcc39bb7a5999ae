// A helper thread that takes no signal: SIGINT and SIGTERM belong to the threads whose waits they
// end, so a thread of ours that only watches or writes starts with every signal blocked.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <thread>
#include <utility>

// Starts `thread` running f(args...); false when no thread could be made.
template <class F, class... Args>
bool StartSignalFreeThread(std::thread& thread, F&& f, Args&&... args) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        thread = std::thread(std::forward<F>(f), std::forward<Args>(args)...);
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread.joinable();
}
