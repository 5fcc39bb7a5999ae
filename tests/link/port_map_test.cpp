#include <gtest/gtest.h>

#include <cstdlib>

#include "link/port_map.h"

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
    EXPECT_TRUE(LooksLikeDevicePath("/dev/pts/3"));
    EXPECT_FALSE(LooksLikeDevicePath("COM1"));
    EXPECT_FALSE(LooksLikeDevicePath(""));
}

}  // namespace
