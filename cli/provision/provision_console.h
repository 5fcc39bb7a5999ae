// The face of a provision run, all on the main thread: result lines as rows end, the live
// progress line when standard error is a terminal, the --prompt questions, and Ctrl+C.
// The port threads only hand it events and, for a prompt, wait for its answer.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cli/interrupt_watch.h"
#include "cli/provision/provision_output.h"
#include "cli/provision/provision_run.h"

struct ConsoleSettings {
    bool json = false;
    bool progress = false;  // standard error is a terminal
    bool prompt = false;    // standard input is the terminal to ask on
    bool resultsOnStderr = false;  // standard output carries the report (--report -)
};

class ProvisionConsole : public ProvisionListener {
public:
    ProvisionConsole(const ProvisionPlan& plan, ConsoleSettings settings);
    ~ProvisionConsole() override;

    // Shows the run until every port's thread has finished; returns the rows that ran, in the
    // order they ended.
    std::vector<RowOutcome> Follow(size_t portCount);
    bool Interrupted() const { return m_interrupted; }

    void RowStarted(const PlanRow& row) override;
    void RowEnded(RowOutcome outcome) override;
    bool ConfirmNextUnit(const PlanRow& row) override;
    void PortFinished() override;

private:
    struct PortProgress {
        std::string name;
        int total = 0;
        int done = 0;
        bool running = false;
    };
    struct Question {
        const PlanRow* row = nullptr;
        bool answered = false;
        bool go = false;
    };

    void Poke();
    void OnInterrupt();
    void Show(RowOutcome outcome);
    void ClearStatus();
    void DrawStatus();
    void AskNext();
    void TakeInput();
    // Answers every question, the one being asked included; none is asked after.
    void AnswerAll(bool go);
    std::string PromptText(const Question& question) const;

    const ConsoleSettings m_settings;
    int m_wakeFd = -1;
    int m_totalRows = 0;
    std::chrono::steady_clock::time_point m_start;

    // Shared with the port threads.
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::vector<RowOutcome> m_ended;     // not yet shown
    std::deque<Question*> m_questions;   // waiting to be asked, in the order they came
    bool m_stopAsking = false;
    size_t m_portsFinished = 0;
    std::vector<PortProgress> m_ports;
    std::map<const PlanRow*, size_t> m_portOfRow;

    // The main thread's own.
    std::vector<RowOutcome> m_shown;
    ProvisionTally m_tally;
    Question* m_asking = nullptr;       // on the terminal now; its fields change under m_mutex
    std::string m_input;
    bool m_interrupted = false;
};
