// The session recording: every line of traffic with its time and its exact bytes, so that a
// replay sees what the unit said, byte for byte, when it said it.
//
//   # velmor recording 1 started 2026-12-17T07:41:04.120Z
//   0 N Connected (\xE5\xB7\xB2\xE8\xBF\x9E\xE6\x8E\xA5): COM3 /dev/ttyUSB0
//   12 S $PAMC,Q,MID*2A
//   845 R $PAMC,R,MID,412345678,009123456*0C
//
// After the header, one line per line of traffic: milliseconds since the recording started, R
// (received), S (sent) or N (a note), and the bytes with printable ASCII as it is and a
// backslash and every other byte as \xNN (text/escaped_text.h), which undoes exactly.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "replay/traffic_file.h"

inline constexpr std::string_view kRecordingMagic = "# velmor recording 1";

// "# velmor recording 1 started 2026-12-17T07:41:04.120Z"
std::string RecordingHeader(std::chrono::system_clock::time_point started);
// One line of a recording, without its line feed, appended to `out`.
void AppendRecordingLine(std::string& out, int64_t ms, TrafficDirection direction, std::string_view bytes);

// Writes a recording, a line at a time, each handed to the file as it is written: a recording cut
// short (a crash, a pulled cable) keeps every line written before. Into a FIFO or a terminal it
// writes without blocking: a write waits for room only until Finishing() is called, and from then
// on only while the reader goes on taking something.
class RecordingWriter {
public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Creates (or empties) `path` and writes the header; false, with Problem(), when it cannot.
    bool Open(const std::string& path, std::chrono::system_clock::time_point started = std::chrono::system_clock::now());
    // Writes into a descriptor opened for writing, which it now owns (an empty regular file, or a
    // non-blocking FIFO or terminal); the header is the caller's first write. False, with
    // Problem(), when it cannot.
    bool Adopt(int fd);
    bool WriteHeader(std::chrono::system_clock::time_point started);
    // From any thread while the file is open: the end is near, so a write that waits for room
    // gives up once the reader has taken nothing for kStalledReader.
    void Finishing();
    static constexpr std::chrono::milliseconds kStalledReader{1000};
    // One line; false once a write has failed (the disk full, the file gone).
    bool Write(int64_t ms, TrafficDirection direction, std::string_view bytes);
    // Several lines already formatted, each ending in '\n', in one write and one flush.
    bool WriteFormatted(std::string_view lines);
    // Closes the file; false when a write or the close failed.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Problem() const { return m_problem; }

private:
    bool Fail(const char* what);
    bool WaitForRoom();

    int m_fd = -1;
    int m_wake = -1;  // Finishing() pokes it
    std::atomic<bool> m_finishing{false};
    std::string m_line;
    std::string m_problem;
};
