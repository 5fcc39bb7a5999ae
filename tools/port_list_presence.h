// Marks the port list's COM entries by whether a device is present now: present ones in bold
// with the adapter's name in their tooltip, absent ones greyed (still selectable). The marks
// follow adapters being plugged in and pulled out while the dialog is open; the entries, the
// selection and whatever the user has typed into the box stay as they are.
#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "link/port_presence.h"

class QComboBox;
class QSocketNotifier;

// What the list knows about one COM entry's device.
struct PortPresence {
    std::string device;       // the path COM n opens
    bool present = false;
    std::string description;  // the adapter's by-id name, or vendor and model; may be empty
};

// Present: a device that udev lists as serial hardware; any other character device (a
// pseudo-terminal, a device named by an override) counts when it exists. udev is the judge of
// the standard serial nodes, so that an on-board ttyS without a UART is not taken for a port.
PortPresence PresenceOf(const std::string& device, const SerialDeviceScan& scan);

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

    QComboBox* m_combo;
    std::unique_ptr<TtyMonitor> m_monitor;
    QSocketNotifier* m_notifier = nullptr;
    SerialDeviceScan m_scan;
    std::vector<PortPresence> m_entries;
};
