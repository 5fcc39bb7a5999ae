// Debian's ser2net in front of simulated units, on loopback: for each device an RFC 2217 accepter
// (telnet) and a raw one (tcp), on ports found free. A test that needs it is skipped where
// ser2net is not installed (./velmor.sh test installs it).
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_process.h"
#include "support/loopback.h"

inline constexpr const char* kSer2netPath = "/usr/sbin/ser2net";

inline bool Ser2netInstalled() { return ::access(kSer2netPath, X_OK) == 0; }

class Ser2netServer {
public:
    // `devices`: the terminal paths of the simulated units; `dir` holds ser2net's output.
    // `kickOldUser`: a second client takes a port over, closing the first one's connection.
    Ser2netServer(const std::vector<std::string>& devices, const std::string& dir, bool kickOldUser = false) {
        std::vector<std::string> argv{kSer2netPath, "-n", "-u"};
        for (size_t i = 0; i < devices.size(); ++i) {
            m_telnet.push_back(FreeLoopbackPort());
            m_raw.push_back(FreeLoopbackPort());
            for (const auto& [name, accepter, port] :
                 {std::tuple{"t", "telnet(rfc2217),tcp", m_telnet.back()}, std::tuple{"r", "tcp", m_raw.back()}}) {
                argv.push_back("-Y");
                argv.push_back("connection: &u" + std::to_string(i) + name + "#  accepter: " + accepter +
                               ",127.0.0.1," + std::to_string(port) + "#  connector: serialdev," + devices[i] +
                               ",38400n81,local" + (kickOldUser ? "#  options:#    kickolduser: true" : ""));
            }
        }
        m_program = std::make_unique<BackgroundProgram>(argv, dir);
    }

    // Waits until every accepter listens.
    bool Ready(std::chrono::seconds limit = std::chrono::seconds(20)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            bool all = m_program->Started();
            for (size_t i = 0; all && i < m_telnet.size(); ++i) all = Listening(m_telnet[i]) && Listening(m_raw[i]);
            if (all) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string Rfc2217Url(size_t i) const { return "rfc2217://127.0.0.1:" + std::to_string(m_telnet[i]); }
    std::string RawUrl(size_t i) const { return "socket://127.0.0.1:" + std::to_string(m_raw[i]); }
    uint16_t RawPort(size_t i) const { return m_raw[i]; }
    void Kill() const { m_program->Signal(SIGKILL); }
    std::string Output() const { return m_program->Out() + m_program->Err(); }

private:
    std::vector<uint16_t> m_telnet;
    std::vector<uint16_t> m_raw;
    std::unique_ptr<BackgroundProgram> m_program;
};
