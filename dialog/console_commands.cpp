// What the Traffic panel's console asks of the dialog: a sentence sent on the user-interface
// thread with receiving turned on as a query burst turns it on, and whether a cycle runs.
#include <chrono>

#include "dialog/cvelmor_dlg.h"
#include "protocol/cycle_timing.h"

bool CvelmorDlg::SendConsoleSentence(std::string_view sentence) {
    if (m_bConnected == 0 || m_pSerial.load() == nullptr) return false;
    // The receive thread stays the only reader: it hears the answer, and the idle rule turns
    // receiving off again after a silence, as after a Read.
    EnableReceiving();
    return SendSentence(sentence, Clock::now() + cycle_timing::kCycleTimeout) == SendOutcome::kSent;
}

void CvelmorDlg::WatchCycles(std::function<void(bool running)> watcher) { m_cycleWatchers.push_back(std::move(watcher)); }

void CvelmorDlg::CycleMayHaveChanged() {
    const bool running = CycleRunning();
    if (running == m_cycleWasRunning) return;
    m_cycleWasRunning = running;
    for (const auto& watcher : m_cycleWatchers) watcher(running);
}
