#include "replay/recording_format.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

void AppendRecordingLine(std::string& out, int64_t ms, TrafficDirection direction, std::string_view bytes) {
    char head[32];
    const char letter = direction == TrafficDirection::kReceived ? 'R' : direction == TrafficDirection::kSent ? 'S' : 'N';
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
    m_problem.clear();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return Fail("cannot create it");
    return Adopt(fd) && WriteHeader(started);
}

bool RecordingWriter::Adopt(int fd) {
    Close();
    m_problem.clear();
    m_fd = fd;
    m_finishing.store(false);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_wake >= 0 || Fail("cannot wait on it");
}

bool RecordingWriter::WriteHeader(std::chrono::system_clock::time_point started) {
    return WriteFormatted(RecordingHeader(started) + "\n");
}

void RecordingWriter::Finishing() {
    m_finishing.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
}

bool RecordingWriter::Write(int64_t ms, TrafficDirection direction, std::string_view bytes) {
    m_line.clear();
    AppendRecordingLine(m_line, ms, direction, bytes);
    m_line += '\n';
    return WriteFormatted(m_line);
}

bool RecordingWriter::WriteFormatted(std::string_view lines) {
    if (m_fd < 0 || !m_problem.empty()) return false;
    size_t done = 0;
    while (done < lines.size()) {
        const ssize_t n = ::write(m_fd, lines.data() + done, lines.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitForRoom()) return false;
        } else {
            return Fail("cannot write it");
        }
    }
    return true;
}

// A FIFO's or terminal's reader makes room as it reads. Once the end is near, a reader that takes
// nothing for a while is not waited for any longer.
bool RecordingWriter::WaitForRoom() {
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_wake, POLLIN, 0}};
        const int timeout = m_finishing.load() ? static_cast<int>(kStalledReader.count()) : -1;
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Fail("cannot write it");
        if (ready == 0) {
            m_problem = "its reader took nothing for " + std::to_string(kStalledReader.count() / 1000) + " s";
            return false;
        }
        if (fds[1].revents != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
            continue;  // the end is near: from now on the wait has a bound
        }
        return true;  // room, or an error the next write reports
    }
}

bool RecordingWriter::Close() {
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    if (m_fd < 0) return m_problem.empty();
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) return Fail("cannot close it");
    return m_problem.empty();
}
