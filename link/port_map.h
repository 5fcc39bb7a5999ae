// COM numbers to Linux device nodes.
//
//   COM1..COM8    /dev/ttyUSB0..7   USB serial adapters
//   COM9..COM12   /dev/ttyACM0..3   USB CDC-ACM devices
//   COM13..COM20  /dev/ttyS0..7     on-board UARTs
//
// VELMOR_COM<n> in the environment overrides entry n with an absolute device path or a port URL
// (VELMOR_COM1=/dev/pts/5, VELMOR_COM1=rfc2217://bench1:2001). Any other value is refused, a
// relative path too (the variable outlives the folder it was set in), and so is one with a
// control character in it: entry n keeps its device, and a warning on standard error names the
// value (escaped), once a run.
//
// The table below is the one place that names these device prefixes: help texts, Find's
// candidates and the presence marks all take them from here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/port_address.h"

// One run of COM entries on consecutive nodes of one prefix: COM firstCom is prefix + "0".
struct PortRange {
    int firstCom;
    int count;
    std::string_view prefix;  // "/dev/ttyUSB"
    // The kernel keeps these nodes whether or not hardware is behind them (on-board UARTs): only
    // udev can tell a real one. The other nodes exist only while their device is plugged in.
    bool onBoard;
    std::string_view what;  // "USB serial adapters"
};

inline constexpr PortRange kPortRanges[] = {
    {1, 8, "/dev/ttyUSB", false, "USB serial adapters"},
    {9, 4, "/dev/ttyACM", false, "USB CDC-ACM devices"},
    {13, 8, "/dev/ttyS", true, "on-board UARTs"},
};

inline constexpr int kPortCount = 20;

// What COM n names now: its device or network port, an override included. For n outside 1..20, a
// device with no path (it opens nothing).
PortAddress ComEntry(int n);
// The same as text: the device path or the URL; an empty string for n outside 1..20.
std::string ComDevicePath(int n);

// The fixed table's device for COM n, whatever the environment says; empty outside 1..20.
std::string FixedComDevicePath(int n);

// The range whose prefix and a number make up `path` ("/dev/ttyACM12": the ttyACM range, beyond
// the map's entries too); nullptr for any other path.
const PortRange* PortRangeOf(std::string_view path);

// The first COM entry (overrides included) whose device is `device`, links followed; 0 for none.
int ComNumberOf(const std::string& device);

// "COM1..COM20": the names the map gives.
std::string ComNameRange();
// "/dev/ttyUSB0": a device path to show as an example.
std::string ExampleDevicePath();

// "COM7" (any case) gives 7; anything else gives nullopt.
std::optional<int> ParseComName(std::string_view text);
