// COM numbers to Linux device nodes.
//
//   COM1..COM8    /dev/ttyUSB0..7   USB serial adapters
//   COM9..COM12   /dev/ttyACM0..3   USB CDC-ACM devices
//   COM13..COM20  /dev/ttyS0..7     on-board UARTs
//
// VELMOR_COM<n> in the environment overrides entry n (e.g. VELMOR_COM1=/dev/pts/5). A value with a
// control character in it is refused: entry n keeps its device, and a warning on standard error
// names the value (escaped), once a run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr int kPortCount = 20;

// The device for COM n (1..20); an empty string for any other n.
std::string ComDevicePath(int n);

// "COM7" (any case) gives 7; anything else gives nullopt.
std::optional<int> ParseComName(std::string_view text);

// A text names a device path when it starts with "/".
bool LooksLikeDevicePath(std::string_view text);
