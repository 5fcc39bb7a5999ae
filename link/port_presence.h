// Which serial devices are present now, and word when that changes: libudev's view of the "tty"
// subsystem. Nothing here opens a port, so asking never disturbs a program that holds one.
//
// The dialog watches TtyMonitor::Fd() with a QSocketNotifier, the command line with poll();
// both call DrainChanges() when it is readable and list the devices again when it says so.
// The free functions keep no state and may run on any thread; a TtyMonitor belongs to one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct udev;
struct udev_monitor;

struct SerialDevice {
    std::string devnode;  // "/dev/ttyUSB0"
    std::string byId;     // "/dev/serial/by-id/usb-..."; empty when udev names none
    std::string vendor;   // the USB ID database's name, else the device's own; may be empty
    std::string model;
    std::string serial;   // udev's ID_SERIAL ("FTDI_FT232R_USB_UART_A10K1ABC"); may be empty
    std::string driver;   // the kernel driver behind the port ("ftdi_sio", "cdc_acm", "serial")

    // For a tooltip or a list: the by-id name without its folder, else vendor and model, else
    // ID_SERIAL, else the driver; empty when udev knows nothing about the device.
    std::string Description() const;
};

struct SerialDeviceScan {
    bool ok = false;
    std::string error;                  // why the scan failed, when !ok
    std::vector<SerialDevice> devices;  // by name, numbers in numeric order: ttyUSB2 before ttyUSB10
};

// Every serial device that has hardware behind it: USB adapters (ttyUSB*, ttyACM*), on-board
// UARTs that the kernel found. Virtual terminals, pseudo-terminals and the placeholder ttyS
// entries that the 8250 driver registers without a UART are left out.
SerialDeviceScan ListSerialDevices();

// Whether `path` names a character device now. A symbolic link (a /dev/serial/by-id name, a COM
// override) counts when its target does; a dangling link or a closed pseudo-terminal does not.
bool DevicePresent(const std::string& path);

// The scanned device that `path` names, through symbolic links; nullptr when none does.
const SerialDevice* FindSerialDevice(const std::vector<SerialDevice>& devices, const std::string& path);

// Whether a device is there now, as the port list's marks and Find see it.
struct PortPresence {
    std::string device;  // the path as given
    bool present = false;
    std::string byId;         // udev's /dev/serial/by-id name; empty when it names none
    std::string description;  // the adapter's by-id name, or vendor and model; may be empty
};

// Present: a character device (links followed) that, where it is one of the port map's on-board
// UART nodes, udev lists as serial hardware: the kernel keeps /dev/ttyS0-3 without a UART. Any
// other node counts while it exists: a USB adapter's node is there only while it is plugged in,
// a pseudo-terminal's while it is open. When udev cannot be asked (`scan` not ok), existing is
// enough. What udev knows of the device fills byId and the description.
PortPresence PresenceOf(const std::string& device, const SerialDeviceScan& scan);

// "ttyUSB2" before "ttyUSB10": device paths by their stem, then by their trailing number.
bool DeviceNameLess(std::string_view a, std::string_view b);

// Who announces the events. udev does so once it has created the device's node and by-id links;
// where no udev daemon runs (a container, a minimal system) only the kernel's own announcements
// come, a moment before the node may be usable.
enum class TtyEventSource : unsigned char {
    kAuto,  // udev when its daemon runs, else the kernel
    kUdev,
    kKernel,
};

// Plug and unplug events of the "tty" subsystem.
class TtyMonitor {
public:
    explicit TtyMonitor(TtyEventSource source = TtyEventSource::kAuto);
    ~TtyMonitor();
    TtyMonitor(const TtyMonitor&) = delete;
    TtyMonitor& operator=(const TtyMonitor&) = delete;

    // False when the monitor could not be set up; Error() says why and Fd() is -1.
    bool Ok() const { return m_fd >= 0; }
    const std::string& Error() const { return m_error; }
    // Non-blocking, close-on-exec; readable when events are waiting.
    int Fd() const { return m_fd; }

    // Reads every waiting event without blocking. True when a device was added or removed (or
    // changed), so the list is worth scanning again.
    bool DrainChanges();

private:
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    int m_fd = -1;
    std::string m_error;
};
