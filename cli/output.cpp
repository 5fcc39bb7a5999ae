#include "cli/output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "cli/interrupt_watch.h"
#include "text/escaped_text.h"

namespace {

std::atomic<int> g_nOutputError{0};  // errno of the first failed write to standard output

void NoteOutputError(int error) {
    int none = 0;
    g_nOutputError.compare_exchange_strong(none, error != 0 ? error : EIO);
}

// The status line's state: one lock for it and every write to standard error that may meet it.
std::mutex g_statusMutex;
bool g_statusShown = false;

// The terminal's width on standard error (80 when it says none).
size_t StatusColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
    return 80;
}

void ClearStatusLocked() {
    if (!g_statusShown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    g_statusShown = false;
}

void PrintLines(std::string_view message, std::string_view prefix) {
    const std::lock_guard lock(g_statusMutex);
    ClearStatusLocked();
    // A failure that names several problems has a line for each.
    std::string_view rest = message;
    do {
        const size_t end = rest.find('\n');
        // Messages quote outside text escaped already (a path, a key, a port); this pass only
        // makes sure no control character reaches the terminal, without doubling those escapes.
        const std::string line = EscapeControlsKeepingEscapes(rest.substr(0, end));
        std::fprintf(stderr, "velmor-cli: %.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), line.c_str());
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    } while (!rest.empty());
}

}  // namespace

int Fail(const CliFailure& failure) {
    if (!InterruptWatch::StopDue()) PrintLines(failure.message, "");
    return failure.status;
}

int Report(const CliFailure& failure) {
    PrintLines(failure.message, "");
    return failure.status;
}

void Warn(const std::string& message) { PrintLines(message, "warning: "); }

void ShowStatusLine(const std::string& line) {
    const size_t columns = StatusColumns() - 1;  // the last column would wrap the cursor
    std::string shown = line;
    if (shown.size() > columns) shown = columns > 3 ? shown.substr(0, columns - 3) + "..." : shown.substr(0, columns);
    const std::lock_guard lock(g_statusMutex);
    std::fputs(("\r\033[K" + shown).c_str(), stderr);
    std::fflush(stderr);
    g_statusShown = true;
}

void ClearStatusLine() {
    const std::lock_guard lock(g_statusMutex);
    ClearStatusLocked();
}

bool PrintOut(const std::string& text) {
    {
        // The same terminal: the line would run on after the status.
        const std::lock_guard lock(g_statusMutex);
        if (g_statusShown && ::isatty(STDOUT_FILENO)) ClearStatusLocked();
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        NoteOutputError(errno);
        return false;
    }
    return true;
}

// Only the atomic: the provision threads ask while the main thread writes.
bool OutputFailed() { return g_nOutputError.load() != 0; }

std::optional<CliFailure> FinishOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) NoteOutputError(errno);
    const int error = g_nOutputError.load();
    if (error == 0) return std::nullopt;
    return CliFailure{kExitOutputFailed, std::string("cannot write standard output: ") + std::strerror(error)};
}
