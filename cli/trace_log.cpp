#include "trace_log.h"

#include <cerrno>
#include <cstring>

CTraceLog::~CTraceLog() {
    if (m_bOwned && m_file != nullptr) std::fclose(m_file);
}

bool CTraceLog::Open(const std::string& target, std::string& error) {
    if (target.empty() || target == "-") {
        m_file = stderr;
        return true;
    }
    m_file = std::fopen(target.c_str(), "w");
    if (m_file == nullptr) {
        error = "cannot write the trace to " + target + ": " + std::strerror(errno);
        return false;
    }
    m_bOwned = true;
    return true;
}

void CTraceLog::Line(std::string_view port, TrafficDirection direction, std::string_view line,
                     std::chrono::milliseconds sinceConnect) {
    // Described outside the lock: only the write is shared.
    const std::string text = FormatTraceLine(sinceConnect, direction, DescribeLine(direction, line), port) + "\n";
    std::lock_guard lock(m_mutex);
    if (m_file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
}
