#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>

#include "link/port_map.h"
#include "sim/pty_pair.h"
#include "support/scratch_dir.h"

namespace {

TEST(PortMap, MapsEachComNumberToItsDevice) {
    const struct {
        int com;
        const char* path;
    } cases[] = {
        {1, "/dev/ttyUSB0"},  {8, "/dev/ttyUSB7"}, {9, "/dev/ttyACM0"}, {12, "/dev/ttyACM3"},
        {13, "/dev/ttyS0"},   {20, "/dev/ttyS7"},  {0, ""},             {21, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        EXPECT_EQ(ComDevicePath(c.com), c.path);
    }
}

// The ranges are the map: every fixed entry comes from one, and a path of a range's kind is told
// by its prefix and a number only.
TEST(PortMap, TheRangesNameEveryEntryAndTellTheirNodesApart) {
    int entries = 0;
    for (const PortRange& r : kPortRanges) {
        for (int n = r.firstCom; n < r.firstCom + r.count; ++n) {
            EXPECT_EQ(ComDevicePath(n), std::string(r.prefix) + std::to_string(n - r.firstCom));
            EXPECT_EQ(PortRangeOf(ComDevicePath(n)), &r) << n;
            ++entries;
        }
    }
    EXPECT_EQ(entries, kPortCount);
    const struct {
        const char* path;
        const char* prefix;  // of the range, or null
    } cases[] = {
        {"/dev/ttyUSB12", "/dev/ttyUSB"}, {"/dev/ttyACM0", "/dev/ttyACM"}, {"/dev/ttyS31", "/dev/ttyS"},
        {"/dev/ttyUSB", nullptr},         {"/dev/ttyUSB0x", nullptr},      {"/dev/ttySX0", nullptr},
        {"/dev/pts/3", nullptr},          {"/tmp/dev/ttyUSB0", nullptr},   {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const PortRange* range = PortRangeOf(c.path);
        EXPECT_EQ(range != nullptr ? std::string(range->prefix) : std::string(), c.prefix ? c.prefix : "");
    }
    EXPECT_EQ(ComNameRange(), "COM1..COM20");
    EXPECT_EQ(ExampleDevicePath(), "/dev/ttyUSB0");
}

// A device's COM entry is found through links, overrides included; the first entry wins.
TEST(PortMap, ComNumberOfFindsTheEntryThatLeadsToADevice) {
    ScratchDir dir("velmor-port-map");
    ASSERT_FALSE(dir.Path().empty());
    PtyPair pty;
    ASSERT_TRUE(pty.Open());
    const std::string link = (dir.Path() / "unit").string();
    std::filesystem::create_symlink(pty.TerminalPath(), link);
    setenv("VELMOR_COM6", link.c_str(), 1);
    setenv("VELMOR_COM9", pty.TerminalPath().c_str(), 1);
    EXPECT_EQ(ComNumberOf(pty.TerminalPath()), 6);
    EXPECT_EQ(ComNumberOf(link), 6);
    EXPECT_EQ(ComNumberOf("/dev/ttyUSB2"), 3) << "a fixed entry, there or not";
    EXPECT_EQ(ComNumberOf("/dev/ttyUSB8"), 0);
    EXPECT_EQ(ComNumberOf("/dev/ttyUSB5"), 0) << "COM6's own node is no longer in the map";
    EXPECT_EQ(ComNumberOf(""), 0);
    EXPECT_EQ(FixedComDevicePath(6), "/dev/ttyUSB5");
    unsetenv("VELMOR_COM6");
    unsetenv("VELMOR_COM9");
}

TEST(PortMap, TheEnvironmentOverridesOneEntry) {
    setenv("VELMOR_COM5", "/dev/serial/by-id/usb-unit-if00", 1);
    setenv("VELMOR_COM6", "", 1);  // empty: no override
    setenv("VELMOR_COM21", "/dev/pts/9", 1);  // outside the map: still no port
    EXPECT_EQ(ComDevicePath(5), "/dev/serial/by-id/usb-unit-if00");
    EXPECT_EQ(ComDevicePath(6), "/dev/ttyUSB5");
    EXPECT_EQ(ComDevicePath(4), "/dev/ttyUSB3");
    EXPECT_EQ(ComDevicePath(21), "");
    unsetenv("VELMOR_COM5");
    unsetenv("VELMOR_COM6");
    unsetenv("VELMOR_COM21");
}

// A line feed in an override would forge a line in a list of ports, an escape sequence would
// reach the terminal: such an entry keeps its own device.
TEST(PortMap, AnOverrideWithAControlCharacterIsRefused) {
    setenv("VELMOR_COM2", "/dev/pts/9\nCOM3\t/dev/pts/8", 1);
    setenv("VELMOR_COM3", "/dev/pts/\x1B[2J", 1);
    setenv("VELMOR_COM4", "/dev/serial/by-id/usb-海星-if00", 1);
    EXPECT_EQ(ComDevicePath(2), "/dev/ttyUSB1");
    EXPECT_EQ(ComDevicePath(3), "/dev/ttyUSB2");
    EXPECT_EQ(ComDevicePath(4), "/dev/serial/by-id/usb-海星-if00");
    unsetenv("VELMOR_COM2");
    unsetenv("VELMOR_COM3");
    unsetenv("VELMOR_COM4");
}

// The variable outlives the folder it was set in: a relative path in it, or anything that is
// neither an absolute path nor a port URL, is refused as a control character is, and the entry keeps
// its own device.
TEST(PortMap, AnOverrideThatIsNoAbsolutePathOrUrlIsRefused) {
    const struct {
        const char* value;
        const char* device;  // what COM2 is then
    } cases[] = {
        {"./unit", "/dev/ttyUSB1"},
        {"../unit", "/dev/ttyUSB1"},
        {"unit", "/dev/ttyUSB1"},
        {"dev/ttyS0", "/dev/ttyUSB1"},
        {"COM5", "/dev/ttyUSB1"},
        {"ftp://bench:21", "/dev/ttyUSB1"},
        {"socket://bench", "/dev/ttyUSB1"},
        {"/dev/pts/4", "/dev/pts/4"},
        {"rfc2217://bench:2001", "rfc2217://bench:2001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("VELMOR_COM2", c.value, 1);
        EXPECT_EQ(ComDevicePath(2), c.device);
    }
    unsetenv("VELMOR_COM2");
}

TEST(PortMap, ReadsComNamesAndTellsPathsApart) {
    const struct {
        const char* text;
        std::optional<int> com;
    } cases[] = {
        {"COM7", 7}, {"com12", 12}, {"Com3", 3}, {"COM", std::nullopt}, {"COM-1", std::nullopt},
        {"COM 1", std::nullopt}, {"COM1x", std::nullopt}, {"COX1", std::nullopt}, {"/dev/ttyUSB0", std::nullopt},
        {"COM99999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseComName(c.text), c.com);
    }
    const auto isDevicePath = [](const char* text) {
        const PortAddressParse parsed = ParsePortAddress(text);
        return parsed.address && parsed.address->Kind() == PortKind::kDevice;
    };
    EXPECT_TRUE(isDevicePath("/dev/pts/3"));
    EXPECT_FALSE(isDevicePath("COM1"));
    EXPECT_FALSE(isDevicePath(""));
}

}  // namespace
