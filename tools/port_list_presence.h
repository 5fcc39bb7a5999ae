// Marks the port list's COM entries by whether a device is present now: present ones in bold
// with the adapter's name in their tooltip, absent ones greyed (still selectable). The marks
// follow adapters being plugged in and pulled out while the dialog is open; the entries, the
// selection and whatever the user has typed into the box stay as they are. What counts as present
// is Find's rule too (PresenceOf in link/port_presence.h).
// The box says what it holds whole: its tooltip and accessible description name the chosen
// entry's device, or the text typed into it (a device path, a network port's URL) however long,
// and its drop-down list is as wide as its longest entry. The box keeps its size.
#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "link/port_presence.h"

class QComboBox;
class QSocketNotifier;

class PortListPresence : public QObject {
    Q_OBJECT
public:
    // `combo` holds the COM entries in order (index i is COM i + 1).
    explicit PortListPresence(QComboBox* combo, QObject* parent = nullptr);
    ~PortListPresence() override;

    // Scans again and marks every entry.
    void Refresh();
    const std::vector<PortPresence>& Entries() const { return m_entries; }
    // The last scan (all serial hardware, in or out of the COM map).
    const SerialDeviceScan& Scan() const { return m_scan; }
    // False when hotplug events cannot be watched (no udev): the marks then change on Refresh.
    bool Watching() const { return m_notifier != nullptr; }

signals:
    void refreshed();

private:
    void OnMonitorReadable();
    void Mark();
    void SayWhatIsShown();
    void WidenList();

    QComboBox* m_combo;
    std::unique_ptr<TtyMonitor> m_monitor;
    QSocketNotifier* m_notifier = nullptr;
    SerialDeviceScan m_scan;
    std::vector<PortPresence> m_entries;
};
