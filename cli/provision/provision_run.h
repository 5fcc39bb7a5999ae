// Runs a checked plan: one thread for each port in flight and no more, the rows of one port one
// after the other in plan order, rows on different ports at the same time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "cli/provision/provision_plan.h"
#include "cli/provision/provision_row.h"

// What the run tells whoever shows it. Called on the port threads, any number at once.
class ProvisionListener {
public:
    virtual ~ProvisionListener() = default;
    virtual void RowStarted(const PlanRow& row) = 0;
    virtual void RowEnded(RowOutcome outcome) = 0;
    // With --prompt, before each row after the first on its port. False: the port's remaining
    // rows are not run (the user stopped).
    virtual bool ConfirmNextUnit(const PlanRow& row) = 0;
    // A port's thread has nothing more to do.
    virtual void PortFinished() = 0;
};

struct ProvisionSettings {
    std::chrono::milliseconds timeout{0};
    bool prompt = false;
    TraceLog* trace = nullptr;           // --trace; null without
    const std::atomic<bool>* stop = nullptr;  // once true, no row starts
    int onAirSeconds = 0;                 // --verify-on-air; 0 without
};

// The plan's rows grouped by port, each group in plan order, the groups in the order of their
// first row.
std::vector<std::vector<const PlanRow*>> GroupRowsByPort(const ProvisionPlan& plan);

class ProvisionRun {
public:
    ProvisionRun(const ProvisionPlan& plan, ProvisionSettings settings, ProvisionListener& listener);
    ProvisionRun(const ProvisionRun&) = delete;
    ProvisionRun& operator=(const ProvisionRun&) = delete;
    ~ProvisionRun();  // joins

    // Starts one thread per port. When the system refuses a thread, the threads already running
    // take the ports left over when they finish theirs. False when not a single thread started.
    bool Start();
    size_t PortCount() const { return m_groups.size(); }
    void Join();

private:
    void Work();

    std::vector<std::vector<const PlanRow*>> m_groups;
    ProvisionSettings m_settings;
    ProvisionListener& m_listener;
    std::atomic<size_t> m_nextGroup{0};
    std::vector<std::thread> m_threads;
};
