/*
 * Writes serial traffic as timed lines to standard error or a file. Open picks the stream and has
 * to finish before other threads call Line, which tests m_file outside the mutex and does nothing
 * while it is null.
 */
#include "cli/provision_trace.h"

#include <cerrno>
#include <cstring>

#include "codec/cp936.h"

namespace {

// The line as the unit meant it (code page 936), with anything that is not printable escaped.
std::string Printable(std::string_view line) {
    // Line has already taken the '\n', so a CR LF ending goes entirely; a '\r' elsewhere shows as
    // \x0D.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string out;
    const std::optional<std::string> utf8 = Cp936ToUtf8(line);
    const std::string_view text = utf8 ? std::string_view(*utf8) : line;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass only when decoding succeeded; otherwise the raw line is shown
        // and they are escaped too.
        if (u < 0x20 || u == 0x7F || (!utf8 && u >= 0x80)) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

CProvisionTrace::~CProvisionTrace() {
    if (m_file != nullptr) {
        std::fflush(m_file);
        // Standard error is only borrowed, so it stays open.
        if (m_bOwned) std::fclose(m_file);
    }
}

bool CProvisionTrace::Open(const std::string& target, std::string& error) {
    if (target.empty()) {
        m_file = stderr;
        return true;
    }
    m_file = std::fopen(target.c_str(), "w");
    if (m_file == nullptr) {
        error = "--trace " + target + ": cannot write it: " + std::strerror(errno);
        return false;
    }
    m_bOwned = true;
    return true;
}

void CProvisionTrace::Line(std::string_view port, bool sent, std::string_view line) {
    if (m_file == nullptr) return;
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    const std::string text = Printable(line);
    // A string_view need not end in a null, which %s relies on.
    const std::string where(port);
    std::lock_guard lock(m_mutex);
    std::fprintf(m_file, "%6lld ms  %s  %c %s\n", static_cast<long long>(ms.count()), where.c_str(), sent ? '>' : '<',
                 text.c_str());
    // Flushed per line, so a killed run keeps what it logged.
    std::fflush(m_file);
}
