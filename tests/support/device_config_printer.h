// How a test failure shows a DeviceConfig: every field by name, so a failed comparison of two
// records says which field differs instead of printing their bytes.
#pragma once

#include <ostream>

#include "protocol/device_config.h"

void PrintTo(const DeviceConfig& device, std::ostream* os);
