#include "tools/session_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process/output_open.h"
#include "process/signal_free_thread.h"

SessionRecording::~SessionRecording() { Stop(); }

std::optional<std::string> SessionRecording::Start(const std::string& path) {
    Stop();
    int why = 0;
    const int fd = OpenOutputNoWait(path, why);
    if (fd < 0) return why == ENXIO ? OutputOpenProblem(why) : "cannot create it: " + OutputOpenProblem(why);
    // A regular file is emptied and written as any file; a FIFO or a terminal stays non-blocking,
    // so that its reader never holds this thread up.
    struct stat st{};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || flags < 0 ||
        (S_ISREG(st.st_mode) && (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))) {
        const std::string problem = std::string("cannot create it: ") + std::strerror(errno);
        ::close(fd);
        return problem;
    }
    if (!m_file.Adopt(fd)) return m_file.Problem();
    m_start = std::chrono::steady_clock::now();
    m_started = std::chrono::system_clock::now();
    {
        std::lock_guard lock(m_mutex);
        m_waiting.clear();
        m_lostWaiting = 0;
        m_stop = false;
    }
    m_written = 0;
    m_lost = 0;
    if (!StartSignalFreeThread(m_thread, &SessionRecording::Run, this)) {
        m_file.Close();
        return std::string("no thread could start to write it");
    }
    m_recording.store(true);
    return std::nullopt;
}

SessionRecording::Summary SessionRecording::Stop() {
    if (!m_thread.joinable()) return {};
    m_recording.store(false);
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_file.Finishing();
    m_thread.join();
    Summary summary{m_written, m_lost, m_file.Problem()};
    if (!m_file.Close() && summary.problem.empty()) summary.problem = m_file.Problem();
    return summary;
}

void SessionRecording::Add(TrafficDirection direction, std::string_view bytes) {
    // Acquire: the start time written before recording began is seen with it.
    if (!m_recording.load(std::memory_order_acquire)) return;
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        if (m_waiting.size() >= kMaxWaiting) {
            ++m_lostWaiting;
            return;
        }
        first = m_waiting.empty();
        m_waiting.push_back({ms, direction, std::string(bytes)});
    }
    if (first) m_wake.notify_one();
}

void SessionRecording::Run() {
    // Problem() says it at the end if it fails; later writes then fail and are counted.
    m_file.WriteHeader(m_started);
    std::vector<Entry> batch;
    std::string text;
    while (true) {
        uint64_t lost = 0;
        bool stop = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty() || m_lostWaiting > 0; });
            batch.swap(m_waiting);
            lost = m_lostWaiting;
            m_lostWaiting = 0;
            stop = m_stop;
        }
        text.clear();
        for (const Entry& e : batch) {
            AppendRecordingLine(text, e.ms, e.direction, e.bytes);
            text += '\n';
        }
        if (lost > 0) {
            // Where the gap is: after what was taken, before what comes next.
            const int64_t ms = batch.empty() ? 0 : batch.back().ms;
            AppendRecordingLine(text, ms, TrafficDirection::kNote,
                                std::to_string(lost) + " lines lost here: the disk did not keep up");
            text += '\n';
        }
        if (!batch.empty() || lost > 0) {
            if (m_file.WriteFormatted(text)) {
                m_written += batch.size();
            } else {
                m_lost += batch.size();
            }
            m_lost += lost;
        }
        batch.clear();
        if (stop) return;
    }
}
