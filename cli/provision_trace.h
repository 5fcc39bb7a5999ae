// --trace for provision: every line sent and received on every port, one line each, to standard
// error or a file. Lines of many ports interleave, so each names its port and all share one clock.
//
//   1234 ms  COM3  > $PAMC,Q,MID*hh
//   1297 ms  COM3  < $PAMC,R,MID,412345678,9123456,*hh
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class CProvisionTrace {
public:
    CProvisionTrace() = default;
    CProvisionTrace(const CProvisionTrace&) = delete;
    CProvisionTrace& operator=(const CProvisionTrace&) = delete;
    ~CProvisionTrace();

    // "" for standard error, else a file that is created or emptied. False with `error` set when
    // the file cannot be written.
    bool Open(const std::string& target, std::string& error);
    bool IsOpen() const { return m_file != nullptr; }

    // From any thread. Bytes from the line are shown as they are when printable ASCII or UTF-8 of
    // code page 936's making, and as \xNN otherwise, so a terminal never takes them as commands.
    void Line(std::string_view port, bool sent, std::string_view line);

private:
    std::mutex m_mutex;
    FILE* m_file = nullptr;
    bool m_bOwned = false;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
