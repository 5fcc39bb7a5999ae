// Another program holding a port open without a lock: "sleep 60" with the device as its standard
// input, spawned without a fork of this many-threaded process and killed when the object goes.
// Ready once it runs as "sleep": before that the child still has this process's descriptors (a
// simulated unit's controller end among them) and would not look like another user.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/read_all.h"

class SleepingHolder {
public:
    // Without a device it holds nothing: a live process to name in a lock file.
    explicit SleepingHolder(const std::string& device = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!device.empty()) posix_spawn_file_actions_addopen(&actions, 0, device.c_str(), O_RDONLY | O_NOCTTY, 0);
        char name[] = "sleep", seconds[] = "60";
        char* argv[] = {name, seconds, nullptr};
        if (posix_spawnp(&m_pid, "sleep", &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    SleepingHolder(const SleepingHolder&) = delete;
    SleepingHolder& operator=(const SleepingHolder&) = delete;
    ~SleepingHolder() { Stop(); }

    // Waits (up to ten seconds) until the child runs as "sleep".
    bool Ready() const {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10); std::chrono::steady_clock::now() < end;) {
            if (m_pid > 0 && Comm() == "sleep\n") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void Stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    pid_t Pid() const { return m_pid; }

private:
    std::string Comm() const { return ReadAll("/proc/" + std::to_string(m_pid) + "/comm"); }

    pid_t m_pid = -1;
};
