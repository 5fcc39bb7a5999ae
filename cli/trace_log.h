// --trace[=FILE]: every line sent and received, one trace line each (protocol/line_description.h),
// to standard error or to FILE. The file is written as the lines come, not renamed at the end:
// a trace is most wanted from a run that hangs or is killed.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/line_description.h"

class CTraceLog {
public:
    CTraceLog() = default;
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;
    ~CTraceLog();

    // Empty or "-": standard error; else a file that is created or emptied. False with `error`
    // set ("cannot write the trace to FILE: reason") when the file cannot be written.
    bool Open(const std::string& target, std::string& error);

    // From any thread; each call writes one whole line. `port` names the port when several are
    // traced at once (find, provision), and is empty for one.
    void Line(std::string_view port, TrafficDirection direction, std::string_view line,
              std::chrono::milliseconds sinceConnect);

    // "cannot write the trace to FILE: reason" once a line could not be written (a full disk);
    // the command goes on, and ends with status 74.
    std::optional<std::string> Failure();

private:
    std::mutex m_mutex;
    FILE* m_file = nullptr;
    bool m_bOwned = false;
    std::string m_strTarget;  // "standard error" or the file's name
    int m_nError = 0;         // errno of the first line that could not be written
};
