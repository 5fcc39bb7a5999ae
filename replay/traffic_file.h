// Files of traffic read back, one line at a time, in memory that does not grow with the file.
// Three kinds of line are recognised, each on its own, so a file may mix them:
//
//   recording:   "1234 R !AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0*2C"   (recording_format.h)
//   saved log:   "     845 ms < ! $PAMC,R,MID,...*00  MID reply: ... [bad checksum ...]"
//                as the Traffic panel's Save log and velmor-cli --trace write them (with or
//                without a port name after "ms"): the sentence is the text, its \xNN undone and
//                its characters back in code page 936, up to its checksum
//   plain NMEA:  "!AIVDM,...*5C", or a time before it: Unix seconds or milliseconds
//                ("1702800000.250 !AIVDM..."), an ISO time ("2026-12-17T07:41:04.120Z,!AIVDM..."
//                or "[2026-12-17 07:41:04] !AIVDM..."), a tag block's c: ("\c:1702800000*hh\!AIVDM...")
//
// A line longer than kMaxLineBytes, or one that claims a format and breaks it, counts as damaged;
// a line that is no sentence at all (text, a header) counts as skipped; neither stops the reading.
// Everything in a file is untrusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/traffic_direction.h"

struct TrafficFileLine {
    TrafficDirection direction = TrafficDirection::kReceived;
    bool hasTime = false;
    int64_t ms = 0;      // as the line gives it: since the recording or connection began, or Unix ms
    std::string bytes;   // the line as it was on the wire, without its line end (a note in UTF-8)
};

enum class TrafficLineRead : uint8_t {
    kLine,     // `out` holds a line of traffic
    kNothing,  // empty, or a comment ('#'): not counted
    kSkipped,  // no sentence: text of some other kind
    kDamaged,  // claims a format and breaks it
};

// One line of a file, without its line end (a trailing '\r' is dropped here).
TrafficLineRead ParseTrafficLine(std::string_view line, TrafficFileLine& out);

struct TrafficFileCounts {
    uint64_t lines = 0;     // every line in the file
    uint64_t received = 0;  // lines of received traffic given out
    uint64_t sent = 0;
    uint64_t notes = 0;
    uint64_t skipped = 0;   // no sentence
    uint64_t damaged = 0;   // too long, or a broken line of a known format
};

// Reads a file (or a descriptor) line by line, with a buffer of fixed size.
//
//   TrafficFileReader reader;
//   if (!reader.Open(path)) Fail(reader.Problem());
//   TrafficFileLine line;
//   while (reader.Next(line)) if (line.direction == TrafficDirection::kReceived) Feed(line.bytes, reader.PlayMs());
//   if (!reader.Problem().empty()) ...   // a read error cut it short
class TrafficFileReader {
public:
    static constexpr size_t kMaxLineBytes = 8 * 1024;

    TrafficFileReader();
    ~TrafficFileReader();
    TrafficFileReader(const TrafficFileReader&) = delete;
    TrafficFileReader& operator=(const TrafficFileReader&) = delete;

    // False, with Problem() saying why, when the file cannot be opened for reading.
    bool Open(const std::string& path);
    // Reads from `fd`, which the reader does not close.
    void Attach(int fd);
    // Reading ends (Next false, Stopped() true) once `fd` is readable: a stop that must not wait for
    // a FIFO's writer, nor for a line feed that never comes (a device that gives zeros for ever).
    // -1: none.
    void SetCancel(int fd) { m_cancel = fd; }
    bool Stopped() const { return m_stopped; }

    // The next line of traffic (received, sent or a note); false at the end of the file, on a read
    // error (Problem() then says which) or on the cancel. A FIFO is waited for until a writer comes.
    bool Next(TrafficFileLine& out);

    // The line's time on a clock that starts at 0 with the file's first time and never goes back
    // (a saved log starts again at each connection): what replaying follows. A line without a
    // time keeps the time of the one before it.
    int64_t PlayMs() const { return m_playMs; }
    // Whether any line so far carried a time.
    bool Timed() const { return m_timed; }
    const TrafficFileCounts& Counts() const { return m_counts; }
    const std::string& Problem() const { return m_problem; }

private:
    // The next raw line, without its '\n'; false at the end. A line too long is given as empty with
    // `tooLong` set.
    bool RawLine(std::string_view& line, bool& tooLong);
    void Close();

    // Waits until the file has more to read or the cancel is set; false on the cancel or an error.
    bool WaitReadable();

    int m_fd = -1;
    int m_cancel = -1;
    bool m_stopped = false;
    bool m_owned = false;
    bool m_eof = false;
    std::vector<char> m_buffer;
    size_t m_begin = 0, m_end = 0;
    TrafficFileCounts m_counts;
    std::string m_problem;
    bool m_timed = false;
    int64_t m_lastMs = 0;   // the file's last time, as given
    int64_t m_playMs = 0;
};
