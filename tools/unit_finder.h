// Find: asks every present serial device at once with the query burst, off the user-interface
// thread, and selects the port whose unit answered. Several units: the user picks one. None: one
// box names every device tried and why it did not answer (silent, busy, permission, failed).
// The devices tried are velmor-cli find's (tasks/find_candidates.h).
// A port held by another program is never disturbed (it is opened exclusively or not at all),
// and the dialog's own connected port is left alone.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tasks/find_candidates.h"

class DialogLink;


// One device's outcome, as the dialog shows it.
struct FindOutcome {
    FindCandidate candidate;
    bool unit = false;
    QString status;  // "unit", "silent", "busy", "denied", "failed", "connected here"
    QString detail;  // a few words: the unit's MMSI and name, or why it did not answer
};

// The user's pick among several units: the index into `units`, or -1 for none. Tests answer here.
using UnitChoiceHook = std::function<int(QWidget* owner, const std::vector<FindOutcome>& units)>;
UnitChoiceHook SetUnitChoiceHook(UnitChoiceHook hook);

// The serial devices that Find counts as present: udev's list (ListSerialDevices), unless a test
// gives its own, so that a test of the dialog never probes the machine's own ports. The COM map's
// devices are Find's candidates as ever. An empty hook restores udev's list.
using SerialScanHook = std::function<SerialDeviceScan()>;
SerialScanHook SetSerialScanHook(SerialScanHook hook);

class UnitFinder : public QObject {
    Q_OBJECT
public:
    explicit UnitFinder(DialogLink& dlg);
    ~UnitFinder() override;

    // Starts a probe unless one runs; returns at once.
    void Start();
    bool Busy() const { return m_worker.joinable(); }

    const std::vector<FindOutcome>& LastOutcomes() const { return m_outcomes; }

signals:
    void busyChanged(bool busy);
    // A probe has ended and its result is shown (a port selected, a choice made or a box shown).
    void finished();

private:
    Q_INVOKABLE void Finish();
    void Select(const FindOutcome& unit);

    DialogLink& m_dlg;
    std::thread m_worker;
    std::mutex m_doneMutex;
    std::vector<FindOutcome> m_done;  // the worker's outcomes, until Finish takes them
    std::vector<FindOutcome> m_outcomes;
};
