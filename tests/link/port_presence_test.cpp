// Presence is tested on this machine's real udev and sysfs: the list holds only real serial
// hardware, a pseudo-terminal is present while open, the monitor's descriptor works with poll.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "link/port_map.h"
#include "link/port_presence.h"
#include "sim/pty_pair.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// /dev/tty, /dev/tty0..63, the console, ptmx and pseudo-terminals have no hardware behind them.
bool IsVirtualTerminal(std::string_view devnode) {
    if (devnode == "/dev/console" || devnode == "/dev/ptmx" || devnode.starts_with("/dev/pts/")) return true;
    if (!devnode.starts_with("/dev/tty")) return false;
    const std::string_view rest = devnode.substr(8);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST(ListSerialDevices, ListsOnlyPresentHardware) {
    const SerialDeviceScan scan = ListSerialDevices();
    ASSERT_TRUE(scan.ok) << scan.error;
    for (const auto& device : scan.devices) {
        SCOPED_TRACE(device.devnode);
        EXPECT_TRUE(DevicePresent(device.devnode));
        EXPECT_FALSE(IsVirtualTerminal(device.devnode));
        if (!device.byId.empty()) {
            EXPECT_TRUE(DevicePresent(device.byId));
        }
    }
}

// An independent reading of sysfs: a tty with a device behind it, unless the serial core says
// no UART answered there (type 0), is real hardware, and the scan must list it.
TEST(ListSerialDevices, AgreesWithSysfs) {
    const SerialDeviceScan scan = ListSerialDevices();
    ASSERT_TRUE(scan.ok) << scan.error;
    for (const auto& entry : fs::directory_iterator("/sys/class/tty")) {
        const std::string name = entry.path().filename();
        if (!fs::exists(entry.path() / "device") || !fs::exists("/dev/" + name)) continue;
        std::ifstream typeFile(entry.path() / "type");
        int type = -1;
        const bool placeholder = typeFile && (typeFile >> type) && type == 0;
        const bool listed = FindSerialDevice(scan.devices, "/dev/" + name) != nullptr;
        EXPECT_EQ(listed, !placeholder) << name;
    }
}

TEST(DevicePresent, FollowsThePathAsItIsNow) {
    ScratchDir dir{"velmor-presence"};
    ASSERT_FALSE(dir.Path().empty());
    PtyPair pty;
    ASSERT_TRUE(pty.Open()) << "no pseudo-terminal on this machine";
    const std::string terminal = pty.TerminalPath();
    const fs::path link = dir.Path() / "unit";
    const fs::path dangling = dir.Path() / "gone";
    const fs::path plain = dir.Path() / "file";
    fs::create_symlink(terminal, link);
    fs::create_symlink(dir.Path() / "nothing", dangling);
    std::ofstream(plain) << "x";

    EXPECT_TRUE(DevicePresent(terminal));
    EXPECT_TRUE(DevicePresent(link));
    EXPECT_FALSE(DevicePresent(dangling));
    EXPECT_FALSE(DevicePresent(plain)) << "a regular file is no device";
    EXPECT_FALSE(DevicePresent(dir.Path())) << "nor is a directory";
    EXPECT_FALSE(DevicePresent(""));

    pty.Close();  // as an adapter pulled out: the node and whatever links to it are gone
    EXPECT_FALSE(DevicePresent(terminal));
    EXPECT_FALSE(DevicePresent(link));
}

TEST(FindSerialDevice, ResolvesLinksToTheDevice) {
    ScratchDir dir{"velmor-presence"};
    ASSERT_FALSE(dir.Path().empty());
    PtyPair pty;
    ASSERT_TRUE(pty.Open());
    PtyPair other;
    ASSERT_TRUE(other.Open());
    const fs::path link = dir.Path() / "by-id-name";
    fs::create_symlink(pty.TerminalPath(), link);
    const std::vector<SerialDevice> devices = {{other.TerminalPath(), "", "", "", "", ""},
                                               {pty.TerminalPath(), "", "", "", "", ""}};
    EXPECT_EQ(FindSerialDevice(devices, link), &devices[1]);
    EXPECT_EQ(FindSerialDevice(devices, pty.TerminalPath()), &devices[1]);
    EXPECT_EQ(FindSerialDevice(devices, other.TerminalPath()), &devices[0]);
    EXPECT_EQ(FindSerialDevice(devices, dir.Path() / "missing"), nullptr);
    EXPECT_EQ(FindSerialDevice(devices, "/dev/null"), nullptr);
}

// What counts as present for the port list's marks and for Find: a character device there now;
// for the on-board UART nodes that the kernel keeps without a UART, udev must list it too.
TEST(PresenceOf, NamesWhatIsThereAndWhatUdevSaysOfIt) {
    ScratchDir dir{"velmor-presence"};
    ASSERT_FALSE(dir.Path().empty());
    PtyPair pty;
    ASSERT_TRUE(pty.Open());
    const std::string link = (dir.Path() / "by-id-name").string();
    fs::create_symlink(pty.TerminalPath(), link);
    const SerialDeviceScan none{true, {}, {}};
    const SerialDeviceScan failed{false, "udev_new: out of memory", {}};
    const SerialDeviceScan adapter{true, {}, {SerialDevice{pty.TerminalPath(), "/dev/serial/by-id/usb-Example_UART_A1-if00-port0",
                                                           "Example", "UART", "", "ftdi_sio"}}};
    // udev lists a node that is not there (a container sees the host's sysfs): still absent.
    const SerialDeviceScan elsewhere{true, {}, {SerialDevice{"/dev/velmor-no-such-device", "", "Example", "UART", "", "ftdi_sio"}}};
    struct Case {
        const char* label;
        std::string device;
        const SerialDeviceScan& scan;
        bool present;
        const char* byId;
        const char* description;
    };
    std::vector<Case> cases = {
        {"a pseudo-terminal", pty.TerminalPath(), none, true, "", ""},
        {"an adapter udev knows", pty.TerminalPath(), adapter, true, "/dev/serial/by-id/usb-Example_UART_A1-if00-port0",
         "usb-Example_UART_A1-if00-port0"},
        {"a link to it", link, adapter, true, "/dev/serial/by-id/usb-Example_UART_A1-if00-port0",
         "usb-Example_UART_A1-if00-port0"},
        {"nothing there", "/dev/velmor-no-such-device", none, false, "", ""},
        {"listed by udev, not there", "/dev/velmor-no-such-device", elsewhere, false, "", ""},
        {"a regular file", "/etc/hostname", none, false, "", ""},
    };
    // An on-board node exists whether or not a UART is behind it: udev is the judge, unless it
    // cannot be asked. Only where the machine has such a node.
    const std::string onBoard = FixedComDevicePath(kPortRanges[2].firstCom);
    ASSERT_TRUE(kPortRanges[2].onBoard);
    const SerialDeviceScan uart{true, {}, {SerialDevice{onBoard, "", "", "", "", "serial"}}};
    if (DevicePresent(onBoard)) {
        cases.push_back({"an on-board node udev does not list", onBoard, none, false, "", ""});
        cases.push_back({"an on-board node with its UART", onBoard, uart, true, "", "serial"});
        cases.push_back({"an on-board node, udev not asked", onBoard, failed, true, "", ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PortPresence p = PresenceOf(c.device, c.scan);
        EXPECT_EQ(p.device, c.device);
        EXPECT_EQ(p.present, c.present);
        EXPECT_EQ(p.byId, c.byId);
        EXPECT_EQ(p.description, c.description);
    }
}

TEST(SerialDevice, DescriptionPrefersTheById) {
    const struct {
        SerialDevice device;
        const char* description;
    } cases[] = {
        {{"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0", "FTDI", "FT232R", "x", "ftdi_sio"},
         "usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0"},
        {{"/dev/ttyUSB0", "", "Prolific Technology, Inc.", "PL2303 Serial Port", "x", "pl2303"},
         "Prolific Technology, Inc. PL2303 Serial Port"},
        {{"/dev/ttyACM0", "", "", "CDC Device", "", "cdc_acm"}, "CDC Device"},
        {{"/dev/ttyACM0", "", "", "", "Maker_CDC_0001", "cdc_acm"}, "Maker_CDC_0001"},
        {{"/dev/ttyS0", "", "", "", "", "serial"}, "serial"},
        {{"/dev/ttyS0", "", "", "", "", ""}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.device.Description(), c.description);
    }
}

TEST(TtyMonitor, DescriptorIsPollableAndNeverBlocks) {
    for (const TtyEventSource source : {TtyEventSource::kAuto, TtyEventSource::kUdev, TtyEventSource::kKernel}) {
        SCOPED_TRACE(static_cast<int>(source));
        TtyMonitor monitor(source);
        ASSERT_TRUE(monitor.Ok()) << monitor.Error();
        const int fd = monitor.Fd();
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_NONBLOCK) << "a drain must never wait";
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "children must not inherit it";
        pollfd p{fd, POLLIN, 0};
        ASSERT_GE(::poll(&p, 1, 0), 0);
        EXPECT_EQ(p.revents & (POLLNVAL | POLLERR), 0);
        monitor.DrainChanges();  // returns at once with or without events
    }
}

// The kernel announces a "change" on a tty when asked through sysfs; that needs root, which a
// developer's desktop may not give, so the test says so instead of passing.
TEST(TtyMonitor, ReportsATtyEvent) {
    TtyMonitor monitor(TtyEventSource::kKernel);
    ASSERT_TRUE(monitor.Ok()) << monitor.Error();
    const int trigger = ::open("/sys/class/tty/ptmx/uevent", O_WRONLY | O_CLOEXEC);
    if (trigger < 0) GTEST_SKIP() << "cannot ask the kernel for a tty event without root: " << std::strerror(errno);
    const ssize_t written = ::write(trigger, "change", 6);
    ::close(trigger);
    ASSERT_EQ(written, 6);
    pollfd p{monitor.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10'000), 1) << "no event within ten seconds";
    EXPECT_TRUE(monitor.DrainChanges());
    EXPECT_FALSE(monitor.DrainChanges()) << "the first drain read everything";
}

}  // namespace
