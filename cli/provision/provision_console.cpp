#include "cli/provision/provision_console.h"

#include "cli/output.h"
#include "text/escaped_text.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// How often the progress line's clock moves on when nothing else happens.
constexpr int kProgressTickMs = 250;

// Flushed at once because prompts and the status line end without a line feed, which a buffering
// stream would hold back.
void Put(FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

ProvisionConsole::ProvisionConsole(const ProvisionPlan& plan, ConsoleSettings settings)
    : m_settings(settings), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_totalRows(static_cast<int>(plan.rows.size())), m_start(Clock::now()) {
    for (const std::vector<const PlanRow*>& group : GroupRowsByPort(plan)) {
        // m_ports.size() is the index this group gets at the push_back below. The keys are row
        // addresses, so the events must name these same PlanRow objects: operator[] would quietly
        // book a copy on port 0.
        for (const PlanRow* row : group) m_portOfRow[row] = m_ports.size();
        // The progress line is short of room: a device path shows as its last part (ttyUSB3).
        const std::string& port = group.front()->port;
        const size_t slash = port.find_last_of('/');
        // "/dev/ttyUSB3" becomes "ttyUSB3"; "COM3" and a name ending in a slash stay whole.
        const std::string name = slash == std::string::npos || slash + 1 == port.size() ? port : port.substr(slash + 1);
        m_ports.push_back({name, static_cast<int>(group.size()), 0, false});
    }
}

ProvisionConsole::~ProvisionConsole() {
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

// Adds 1 to the eventfd's counter. Several pokes before the main thread wakes merge into one
// wake-up, which is enough because Follow takes everything recorded so far. A write refused by a
// full counter loses nothing: the descriptor is readable already.
void ProvisionConsole::Poke() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void ProvisionConsole::RowStarted(const PlanRow& row) {
    {
        std::lock_guard lock(m_mutex);
        m_ports[m_portOfRow[&row]].running = true;
    }
    Poke();
}

void ProvisionConsole::RowEnded(RowOutcome outcome) {
    {
        std::lock_guard lock(m_mutex);
        PortProgress& port = m_ports[m_portOfRow[outcome.row]];
        port.running = false;
        ++port.done;
        m_ended.push_back(std::move(outcome));
    }
    Poke();
}

void ProvisionConsole::PortFinished() {
    {
        std::lock_guard lock(m_mutex);
        ++m_portsFinished;
    }
    Poke();
}

bool ProvisionConsole::ConfirmNextUnit(const PlanRow& row) {
    // The Question lives on this thread's stack, so the main thread may use its pointer only until
    // it has set answered and released the lock.
    Question question{&row};
    std::unique_lock lock(m_mutex);
    // Tested under the lock that guards the queue: a question is either queued before AnswerAll,
    // which then answers it, or refused here. None can be left waiting.
    if (m_stopAsking) return false;
    m_questions.push_back(&question);
    Poke();
    m_answered.wait(lock, [&] { return question.answered; });
    return question.go;
}

std::vector<RowOutcome> ProvisionConsole::Follow(size_t portCount) {
    m_start = Clock::now();
    for (;;) {
        // poll skips an entry whose descriptor is -1, so the interrupt and the keyboard are
        // watched only when filled in below.
        pollfd fds[3] = {{m_wakeFd, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        if (!m_interrupted) fds[1].fd = InterruptWatch::Fd();
        if (m_asking != nullptr) fds[2].fd = STDIN_FILENO;
        // The tick only redraws the clock. While a question is up no status line is drawn, so the
        // wait has no limit.
        const int timeout = m_settings.progress && m_asking == nullptr ? kProgressTickMs : -1;
        if (::poll(fds, 3, timeout) < 0 && errno != EINTR) break;

        if (fds[1].fd >= 0 && (fds[1].revents & POLLIN) != 0) OnInterrupt();
        uint64_t events = 0;
        // The counter is drained before the shared state is read. The other way round, an event
        // recorded in between would lose its wake-up and could wait for ever.
        [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &events, sizeof events);
        std::vector<RowOutcome> ended;
        bool finished = false;
        {
            std::lock_guard lock(m_mutex);
            ended.swap(m_ended);
            // Read under the same lock as the swap, so outcomes recorded before the last
            // PortFinished are in ended and get shown before the loop breaks.
            finished = m_portsFinished >= portCount;
        }
        for (RowOutcome& o : ended) Show(std::move(o));
        // An interrupt just now has withdrawn the question.
        if (fds[2].fd >= 0 && fds[2].revents != 0 && m_asking != nullptr) TakeInput();
        if (finished) break;
        if (m_asking == nullptr) AskNext();
        if (m_settings.progress && m_asking == nullptr) DrawStatus();
    }
    ClearStatus();
    return std::move(m_shown);
}

void ProvisionConsole::OnInterrupt() {
    m_interrupted = true;
    ClearStatus();
    if (m_asking != nullptr) Put(stderr, "\n");
    Put(stderr,
        "velmor-cli: interrupted: no new row starts; the rows under way finish their cycle "
        "(Ctrl+C again ends them at once)\n");
    AnswerAll(false);
    // Cleared after AnswerAll, which still needs it to answer the question on the terminal.
    m_asking = nullptr;
}

void ProvisionConsole::AnswerAll(bool go) {
    {
        std::lock_guard lock(m_mutex);
        m_stopAsking = true;
        for (Question* q : m_questions) {
            q->answered = true;
            q->go = go;
        }
        m_questions.clear();
        // AskNext took this question off the queue, so the loop above does not reach it.
        if (m_asking != nullptr) {
            m_asking->answered = true;
            m_asking->go = go;
        }
    }
    m_answered.notify_all();
}

void ProvisionConsole::Show(RowOutcome outcome) {
    ClearStatus();
    const bool asking = m_asking != nullptr;
    if (asking) Put(stderr, isatty(STDERR_FILENO) ? "\r\033[K" : "\n");
    // Once standard output has failed no new row starts (ProvisionRun looks): nobody would see
    // its result. The rows under way finish their cycle; the status says 74.
    const std::string result = m_settings.json ? ResultJsonLine(outcome) : ResultTextLine(outcome);
    if (m_settings.resultsOnStderr) {
        Put(stderr, result);
    } else if (!PrintOut(result)) {
        AnswerAll(false);
    }
    if (asking) Put(stderr, PromptText(*m_asking));
    m_tally.Count(outcome.result);
    m_shown.push_back(std::move(outcome));
}

std::string ProvisionConsole::PromptText(const Question& q) const {
    const PlanRow& row = *q.row;
    std::string unit = "row " + std::to_string(row.row);
    if (row.mmsi) unit += " (MMSI " + std::to_string(*row.mmsi) + ")";
    return EscapeControls(row.port) + ": connect the unit for " + unit + " and press Enter ";
}

void ProvisionConsole::AskNext() {
    {
        std::lock_guard lock(m_mutex);
        if (m_questions.empty()) return;
        m_asking = m_questions.front();
        m_questions.pop_front();
    }
    ClearStatus();
    // Whatever followed the last line feed is dropped, so one read answers one question at most.
    m_input.clear();
    Put(stderr, PromptText(*m_asking));
}

void ProvisionConsole::TakeInput() {
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        // The end of input at a prompt: no more units will come, so stop as Ctrl+C does.
        Put(stderr, "\n");
        InterruptWatch::Raise();
        return;
    }
    m_input.append(buf, static_cast<size_t>(n));
    // Input gathers until a line feed arrives; the text before it is not looked at, so Enter alone
    // or a typed word both mean go.
    if (m_input.find('\n') == std::string::npos) return;
    {
        std::lock_guard lock(m_mutex);
        m_asking->answered = true;
        m_asking->go = true;
    }
    m_asking = nullptr;
    m_answered.notify_all();
}

void ProvisionConsole::ClearStatus() { ClearStatusLine(); }

void ProvisionConsole::DrawStatus() {
    std::string line;
    {
        std::lock_guard lock(m_mutex);
        int running = 0;
        for (const PortProgress& p : m_ports) running += p.running;
        const long seconds = static_cast<long>(std::chrono::duration<double>(Clock::now() - m_start).count());
        line = "provision: " + std::to_string(m_tally.Done()) + " of " + std::to_string(m_totalRows) +
               " rows done, " + std::to_string(running) + " under way, " + std::to_string(seconds) + " s";
        for (const PortProgress& p : m_ports) {
            line += " | " + p.name + " " + std::to_string(p.done) + "/" + std::to_string(p.total) + (p.running ? "*" : "");
        }
    }
    ShowStatusLine(EscapeControls(line));  // port names are the plan's text
}
