/*
 * Formats a recording's header and lines, and writes them to a file that stays open between calls.
 * Write formats into a reused buffer and hands it to WriteFormatted, the single place that touches
 * the file after Open. The first failure is kept in m_problem and blocks later writes until the
 * next Open.
 */
#include "replay/recording_format.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "text/escaped_text.h"

std::string RecordingHeader(std::chrono::system_clock::time_point started) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(started.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return std::string(kRecordingMagic) + " started " + text;
}

void AppendRecordingLine(std::string& out, int64_t ms, TrafficFileKind kind, std::string_view bytes) {
    char head[32];
    const char letter = kind == TrafficFileKind::kReceived ? 'R' : kind == TrafficFileKind::kSent ? 'S' : 'N';
    // A time before the start is written as 0, because the reader takes digits only, with no sign.
    // The longest int64_t has 19 digits, so the head fits its 32 bytes.
    const int n = std::snprintf(head, sizeof head, "%lld %c ", static_cast<long long>(ms < 0 ? 0 : ms), letter);
    out.append(head, static_cast<size_t>(n));
    for (const char c : bytes) AppendAsciiShown(out, static_cast<unsigned char>(c));
}

RecordingWriter::~RecordingWriter() { Close(); }

bool RecordingWriter::Fail(const char* what) {
    // Later failures don't replace the first. errno must still be that of the failed call, so
    // nothing may come between the two.
    if (m_problem.empty()) m_problem = std::string(what) + ": " + std::strerror(errno);
    return false;
}

bool RecordingWriter::Open(const std::string& path, std::chrono::system_clock::time_point started) {
    Close();
    // Cleared after Close, which may itself have set a problem for the previous file.
    m_problem.clear();
    m_file = std::fopen(path.c_str(), "we");
    if (m_file == nullptr) return Fail("cannot create it");
    return WriteFormatted(RecordingHeader(started) + "\n");
}

bool RecordingWriter::Write(int64_t ms, TrafficFileKind kind, std::string_view bytes) {
    m_line.clear();
    AppendRecordingLine(m_line, ms, kind, bytes);
    m_line += '\n';
    return WriteFormatted(m_line);
}

bool RecordingWriter::WriteFormatted(std::string_view lines) {
    if (m_file == nullptr || !m_problem.empty()) return false;
    if (std::fwrite(lines.data(), 1, lines.size(), m_file) != lines.size()) return Fail("cannot write it");
    if (std::fflush(m_file) != 0) return Fail("cannot write it");
    return true;
}

bool RecordingWriter::Close() {
    if (m_file == nullptr) return m_problem.empty();
    const int closed = std::fclose(m_file);
    // fclose ends the stream even when it fails, so the pointer is dropped first and a second
    // Close only reports the stored result.
    m_file = nullptr;
    if (closed != 0) return Fail("cannot close it");
    return m_problem.empty();
}
