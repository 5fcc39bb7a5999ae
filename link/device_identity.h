// The one identity of a device (or any file) named by a path: two paths with one identity are one
// device, whatever links lead there. COM1 and the node it maps to, a /dev/serial/by-id link and
// its target, "/dev//ttyUSB0" and "/dev/ttyUSB0" are each one device; so are one port's rows in a
// provisioning plan, and a trace and an output file that name one place.
#pragma once

#include <optional>
#include <string>

// The path a path leads to in the end: absolute, every link followed, no "." or ".." and no
// doubled slash. For a path with nothing there (yet), the folders that exist are resolved and the
// rest is kept as written, made normal; so the answer is never empty for a non-empty path, and
// two spellings of one place that does not exist are still one.
std::string DeviceIdentity(const std::string& path);

// The same for a path that leads to something now; nullopt when nothing is there (a device
// unplugged, a dangling link): a lock file can only name a node that exists.
std::optional<std::string> ExistingDeviceIdentity(const std::string& path);
