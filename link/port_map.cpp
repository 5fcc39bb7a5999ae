#include "link/port_map.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "link/device_identity.h"
#include "text/escaped_text.h"

namespace {

constexpr int RangesCount() {
    int total = 0;
    for (const PortRange& r : kPortRanges) total += r.count;
    return total;
}
static_assert(RangesCount() == kPortCount, "every COM entry is in one range");

// Each refused override is named once a run, however often the map is looked at.
std::atomic<bool> g_bWarned[kPortCount + 1] = {};

}  // namespace

std::string FixedComDevicePath(int n) {
    for (const PortRange& r : kPortRanges) {
        // COM10 lies in the range from 9 to 12, so its node is 10 - 9 = 1: /dev/ttyACM1.
        if (n >= r.firstCom && n < r.firstCom + r.count) return std::string(r.prefix) + std::to_string(n - r.firstCom);
    }
    return {};
}

PortAddress ComEntry(int n) {
    if (n < 1 || n > kPortCount) return PortAddress::Device({}, {});
    const std::string fixed = FixedComDevicePath(n);
    const std::string var = "VELMOR_COM" + std::to_string(n);
    const char* over = std::getenv(var.c_str());
    if (over == nullptr || *over == '\0') return PortAddress::Device(fixed, fixed);
    // A line feed would forge a line in a list of ports, an escape sequence would reach the
    // terminal: such a value is nobody's device path.
    if (HasControls(over)) {
        if (!g_bWarned[n].exchange(true)) {
            std::fprintf(stderr, "%s: warning: %s='%s' is ignored: it holds a control character or a byte that is not UTF-8; COM%d is %s\n",
                         program_invocation_short_name, var.c_str(), EscapeControls(over).c_str(), n, fixed.c_str());
        }
        return PortAddress::Device(fixed, fixed);
    }
    PortAddressParse entry = ParseMapEntry(over);
    if (!entry.address) {
        if (!g_bWarned[n].exchange(true)) {
            std::fprintf(stderr, "%s: warning: %s is ignored: %s; COM%d is %s\n", program_invocation_short_name, var.c_str(),
                         entry.problem.c_str(), n, fixed.c_str());
        }
        return PortAddress::Device(fixed, fixed);
    }
    return std::move(*entry.address);
}

std::string ComDevicePath(int n) { return ComEntry(n).Where(); }

std::optional<int> ParseComName(std::string_view text) {
    if (text.size() < 4) return std::nullopt;
    for (size_t i = 0; i < 3; ++i) {
        // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43) and leaves a capital as it is.
        if ((text[i] & ~0x20) != "COM"[i]) return std::nullopt;
    }
    const std::string_view digits = text.substr(3);
    if (digits.front() < '0' || digits.front() > '9') return std::nullopt;  // no sign, no blank
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The number isn't held to the map: "COM99" gives 99, for which ComDevicePath has no device,
    // while "COM7x" gives nullopt.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

const PortRange* PortRangeOf(std::string_view path) {
    for (const PortRange& r : kPortRanges) {
        if (!path.starts_with(r.prefix) || path.size() == r.prefix.size()) continue;
        const std::string_view number = path.substr(r.prefix.size());
        if (std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return &r;
    }
    return nullptr;
}

int ComNumberOf(const std::string& device) {
    if (device.empty()) return 0;
    const std::string identity = DeviceIdentity(device);
    for (int n = 1; n <= kPortCount; ++n) {
        const std::string mapped = ComDevicePath(n);
        // With VELMOR_COM1=/dev/ttyUSB3 both COM1 and COM4 lead to that node, and the lower
        // number, 1, is given.
        if (mapped == device || DeviceIdentity(mapped) == identity) return n;
    }
    return 0;
}

std::string ComNameRange() { return "COM1..COM" + std::to_string(kPortCount); }

std::string ExampleDevicePath() { return FixedComDevicePath(1); }
