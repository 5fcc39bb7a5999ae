#include "link/port_presence.h"

#include <libudev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "link/device_identity.h"
#include "link/port_map.h"

namespace {

struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
using UdevPtr = std::unique_ptr<udev, UdevUnref>;
using EnumeratePtr = std::unique_ptr<udev_enumerate, UdevUnref>;
using DevicePtr = std::unique_ptr<udev_device, UdevUnref>;

std::string Text(const char* value) { return value ? std::string(value) : std::string(); }

std::string Property(udev_device* device, const char* name) {
    return Text(udev_device_get_property_value(device, name));
}

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// The serial core gives each port a "type" attribute; 0 (PORT_UNKNOWN) is a ttyS that the 8250
// driver registered without finding a UART behind it. USB serial devices have no such attribute.
bool IsPlaceholderUart(udev_device* device) {
    const char* type = udev_device_get_sysattr_value(device, "type");
    return type && std::strtol(type, nullptr, 10) == 0;
}

// The first parent up the chain that has a driver bound: the USB interface for an adapter, the
// platform or PnP device for an on-board UART. Newer kernels put the serial core's own "port"
// and "ctrl" devices in between (subsystem serial-base); they say nothing about the hardware.
std::string DriverOf(udev_device* device) {
    for (udev_device* d = udev_device_get_parent(device); d; d = udev_device_get_parent(d)) {
        const char* subsystem = udev_device_get_subsystem(d);
        if (subsystem && std::string_view(subsystem) == "serial-base") continue;
        if (const char* driver = udev_device_get_driver(d)) return driver;
    }
    return {};
}

std::string ByIdLink(udev_device* device) {
    for (udev_list_entry* e = udev_device_get_devlinks_list_entry(device); e; e = udev_list_entry_get_next(e)) {
        const std::string_view link = udev_list_entry_get_name(e);
        if (link.starts_with("/dev/serial/by-id/")) return std::string(link);
    }
    return {};
}

std::string FirstOf(udev_device* device, const char* preferred, const char* fallback) {
    std::string value = Property(device, preferred);
    return value.empty() ? Property(device, fallback) : value;
}

}  // namespace

std::string SerialDevice::Description() const {
    if (!byId.empty()) return byId.substr(byId.rfind('/') + 1);
    if (!vendor.empty() || !model.empty()) return vendor + (vendor.empty() || model.empty() ? "" : " ") + model;
    if (!serial.empty()) return serial;
    return driver;
}

bool DeviceNameLess(std::string_view a, std::string_view b) {
    const auto split = [](std::string_view s) {
        size_t digits = s.size();
        while (digits > 0 && s[digits - 1] >= '0' && s[digits - 1] <= '9') --digits;
        const std::string_view number = s.substr(digits);
        // Too many digits to matter: compare as text after the stem.
        const unsigned long value = number.empty() || number.size() > 9 ? 0 : std::strtoul(std::string(number).c_str(), nullptr, 10);
        return std::pair{s.substr(0, digits), value};
    };
    const auto [stemA, numberA] = split(a);
    const auto [stemB, numberB] = split(b);
    if (stemA != stemB) return stemA < stemB;
    if (numberA != numberB) return numberA < numberB;
    return a < b;
}

SerialDeviceScan ListSerialDevices() {
    SerialDeviceScan scan;
    UdevPtr context(udev_new());
    if (!context) {
        scan.error = Reason("udev_new", errno);
        return scan;
    }
    EnumeratePtr enumerate(udev_enumerate_new(context.get()));
    if (!enumerate) {
        scan.error = Reason("udev_enumerate_new", errno);
        return scan;
    }
    int rc = udev_enumerate_add_match_subsystem(enumerate.get(), "tty");
    if (rc >= 0) rc = udev_enumerate_scan_devices(enumerate.get());
    if (rc < 0) {
        scan.error = Reason("scanning the tty devices", -rc);
        return scan;
    }
    for (udev_list_entry* e = udev_enumerate_get_list_entry(enumerate.get()); e; e = udev_list_entry_get_next(e)) {
        DevicePtr device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(e)));
        // A device can go between the scan and this look-up: then it is simply not present.
        if (!device) continue;
        const char* devnode = udev_device_get_devnode(device.get());
        // No parent: a virtual terminal, the console, ptmx.
        if (!devnode || !udev_device_get_parent(device.get()) || IsPlaceholderUart(device.get())) continue;
        SerialDevice found;
        found.devnode = devnode;
        found.byId = ByIdLink(device.get());
        found.vendor = FirstOf(device.get(), "ID_VENDOR_FROM_DATABASE", "ID_VENDOR");
        found.model = FirstOf(device.get(), "ID_MODEL_FROM_DATABASE", "ID_MODEL");
        found.serial = Property(device.get(), "ID_SERIAL");
        found.driver = DriverOf(device.get());
        scan.devices.push_back(std::move(found));
    }
    std::sort(scan.devices.begin(), scan.devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return DeviceNameLess(a.devnode, b.devnode); });
    scan.ok = true;
    return scan;
}

bool DevicePresent(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

const SerialDevice* FindSerialDevice(const std::vector<SerialDevice>& devices, const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string target = DeviceIdentity(path);
    for (const auto& device : devices) {
        if (device.devnode == target || DeviceIdentity(device.devnode) == target) return &device;
    }
    return nullptr;
}

PortPresence PresenceOf(const std::string& device, const SerialDeviceScan& scan) {
    PortPresence p;
    p.device = device;
    if (!DevicePresent(device)) return p;
    if (const SerialDevice* found = scan.ok ? FindSerialDevice(scan.devices, device) : nullptr) {
        p.present = true;
        p.byId = found->byId;
        p.description = found->Description();
        return p;
    }
    // Through a link (a by-id name, an override): the node it names decides.
    const PortRange* range = PortRangeOf(DeviceIdentity(device));
    p.present = !scan.ok || range == nullptr || !range->onBoard;
    return p;
}

TtyMonitor::TtyMonitor(TtyEventSource source) {
    m_udev = udev_new();
    if (!m_udev) {
        m_error = Reason("udev_new", errno);
        return;
    }
    // udev's daemon leaves its control socket here while it runs; a monitor for "udev" events
    // without the daemon would never hear anything.
    if (source == TtyEventSource::kAuto) {
        source = ::access("/run/udev/control", F_OK) == 0 ? TtyEventSource::kUdev : TtyEventSource::kKernel;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, source == TtyEventSource::kUdev ? "udev" : "kernel");
    if (!m_monitor) {
        m_error = Reason("udev_monitor_new_from_netlink", errno);
        return;
    }
    int rc = udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr);
    if (rc >= 0) rc = udev_monitor_enable_receiving(m_monitor);
    if (rc < 0) {
        m_error = Reason("watching the tty devices", -rc);
        return;
    }
    // libudev's socket is already non-blocking and close-on-exec.
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0) {
        m_error = Reason("udev_monitor_get_fd", -fd);
        return;
    }
    m_fd = fd;
}

TtyMonitor::~TtyMonitor() {
    if (m_monitor) udev_monitor_unref(m_monitor);
    if (m_udev) udev_unref(m_udev);
}

bool TtyMonitor::DrainChanges() {
    if (!m_monitor) return false;
    bool changed = false;
    // Each call takes one event, or returns nullptr at once when none is waiting.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const std::string_view action = udev_device_get_action(device) ? udev_device_get_action(device) : "";
        if (action == "add" || action == "remove" || action == "change" || action == "bind" || action == "unbind") {
            changed = true;
        }
        udev_device_unref(device);
    }
    return changed;
}
