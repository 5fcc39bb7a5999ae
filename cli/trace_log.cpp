#include "trace_log.h"

#include <cerrno>
#include <cstring>

CTraceLog::~CTraceLog() {
    if (m_bOwned && m_file != nullptr) std::fclose(m_file);
}

bool CTraceLog::Open(const std::string& target, std::string& error) {
    if (target.empty() || target == "-") {
        m_file = stderr;
        m_strTarget = "standard error";
        return true;
    }
    m_strTarget = target;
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
    errno = 0;
    if ((std::fwrite(text.data(), 1, text.size(), m_file) != text.size() || std::fflush(m_file) != 0) && m_nError == 0) {
        m_nError = errno != 0 ? errno : EIO;
    }
}

std::optional<std::string> CTraceLog::Failure() {
    std::lock_guard lock(m_mutex);
    if (m_nError == 0) return std::nullopt;
    return "cannot write the trace to " + m_strTarget + ": " + std::strerror(m_nError);
}
