#include "cli/provision/provision_run.h"

#include <pthread.h>
#include <signal.h>

#include <map>
#include <system_error>

#include "cli/output.h"

std::vector<std::vector<const PlanRow*>> GroupRowsByPort(const ProvisionPlan& plan) {
    std::vector<std::vector<const PlanRow*>> groups;
    std::map<std::string, size_t> groupOfPort;
    for (const PlanRow& row : plan.rows) {
        const auto [it, fresh] = groupOfPort.emplace(row.portKey, groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(&row);
    }
    return groups;
}

ProvisionRun::ProvisionRun(const ProvisionPlan& plan, ProvisionSettings settings, ProvisionListener& listener)
    : m_groups(GroupRowsByPort(plan)), m_settings(settings), m_listener(listener) {}

ProvisionRun::~ProvisionRun() { Join(); }

bool ProvisionRun::Start() {
    // Ctrl+C and SIGTERM are the main thread's to take: the port threads, and the receive threads
    // they start, inherit a mask that keeps them from them, so no read or wait of theirs ends
    // early on one (a stop reaches their waits through the interrupt watch instead).
    sigset_t interrupt;
    sigset_t before;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigaddset(&interrupt, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupt, &before);
    m_threads.reserve(m_groups.size());
    for (size_t i = 0; i < m_groups.size(); ++i) {
        try {
            m_threads.emplace_back(&ProvisionRun::Work, this);
        } catch (const std::system_error&) {
            break;  // the threads that did start share the rest
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return !m_threads.empty();
}

void ProvisionRun::Join() {
    for (std::thread& t : m_threads) {
        if (t.joinable()) t.join();
    }
}

void ProvisionRun::Work() {
    // Standard output gone: nobody would see the result of a new row.
    auto stopping = [this] { return (m_settings.stop != nullptr && m_settings.stop->load()) || OutputFailed(); };
    for (size_t g = m_nextGroup.fetch_add(1); g < m_groups.size(); g = m_nextGroup.fetch_add(1)) {
        bool first = true;
        for (const PlanRow* row : m_groups[g]) {
            if (stopping()) break;
            if (!first && m_settings.prompt && (!m_listener.ConfirmNextUnit(*row) || stopping())) break;
            first = false;
            m_listener.RowStarted(*row);
            m_listener.RowEnded(RunPlanRow(*row, m_settings.timeout, m_settings.trace, m_settings.onAirSeconds));
        }
        m_listener.PortFinished();
    }
}
