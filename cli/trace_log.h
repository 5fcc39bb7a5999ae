// --trace[=FILE]: every line sent and received, one trace line each (presentation/line_description.h),
// to standard error or to FILE. The file is written as the lines come, not renamed at the end:
// a trace is most wanted from a run that hangs or is killed.
//
// A trace into a regular file is written at once and never loses a line. A trace into a pipe, a
// FIFO or a terminal must never hold up the unit's work or a stop, whatever its reader does: the
// lines go through a bounded queue to a writer thread that writes only what the reader can take
// now (on a description of our own, non-blocking: standard error's own one is shared with the
// shell and the pager, and stays as it is); what does not fit in the queue is dropped and counted.
// Into standard error's pipe the writer also leaves room for the command's own last messages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "presentation/line_description.h"

class TraceLog {
public:
    TraceLog() = default;
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;
    ~TraceLog();

    // Empty or "-": standard error. Else FILE: a regular file, created or emptied; a FIFO that a
    // program reads; a terminal. Never blocks. False with `error` set, before anything is written,
    // when FILE cannot be used: a folder or a device, a FIFO nobody reads, a file the command
    // reads or the report (cli/output_target.h), a path that cannot be created.
    bool Open(const std::string& target, std::string& error);

    // From any thread; each call writes (or queues) one whole line. `port` names the port when
    // several are traced at once (find, provision), and is empty for one.
    void Line(std::string_view port, TrafficDirection direction, std::string_view line,
              std::chrono::milliseconds sinceConnect);

    // A note of the tool's own, as a saved log keeps one ("       0 ms     open COM1 success: 5"):
    // the port's diagnostic lines, which only a trace wants. From any thread.
    void Note(std::string_view note);

    // Whether the trace goes to the same place as standard error (--trace alone, or a path that
    // names the same file or terminal).
    bool OnStandardError() const { return m_onStderr; }

    // The end of the run: gives the writer a short, bounded while to pass on what is queued, then
    // stops it. Returns how many lines were dropped, because the reader did not take them.
    size_t Close();

    // "cannot write the trace to FILE: reason" once a line could not be written (a full disk, a
    // reader gone); the command goes on, and ends with status 74.
    std::optional<std::string> Failure();

private:
    bool StartWriter(std::string& error);
    void Writer();
    // Waits until the descriptor can take `size` bytes now, or the writer is woken.
    bool WaitWritable(size_t size);
    bool PipeHasRoom(size_t size) const;
    // Writes, or queues, one whole line.
    void Put(std::string text);

    std::mutex m_mutex;
    std::condition_variable m_drained;
    int m_fd = -1;
    bool m_owned = false;
    std::string m_target;  // "standard error" or the file's name
    int m_error = 0;         // errno of the first line that could not be written
    bool m_onStderr = false;

    // A pipe, a FIFO or a terminal: the queue and its writer.
    bool m_queued = false;
    size_t m_reserve = 0;  // bytes of standard error's pipe left for the command's own messages
    std::deque<std::string> m_queue;
    size_t m_queuedBytes = 0;
    size_t m_dropped = 0;
    bool m_quit = false;
    int m_wake = -1;  // eventfd: a line queued, or the end
    std::thread m_writer;
};
