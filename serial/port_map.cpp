/*
 * Turns a typed COM name into a number and that number into a Linux device path, taken from an
 * environment override first and the fixed ranges otherwise.
 */
#include "port_map.h"

#include <charconv>
#include <cstdlib>

namespace {

struct DeviceRange {
    int firstCom;
    int count;
    const char* prefix;
};

// The fixed table; see port_map.h.
constexpr DeviceRange kRanges[] = {
    {1, 8, "/dev/ttyUSB"},
    {9, 4, "/dev/ttyACM"},
    {13, 8, "/dev/ttyS"},
};

}  // namespace

std::string ComDevicePath(int n) {
    if (n < 1 || n > kPortCount) return {};
    const std::string var = "VELMOR_COM" + std::to_string(n);
    // A variable that is set but empty counts as unset, so the table still applies.
    if (const char* over = std::getenv(var.c_str()); over != nullptr && *over != '\0') return over;
    for (const DeviceRange& r : kRanges) {
        // COM10 falls in the range starting at 9, giving "/dev/ttyACM1".
        if (n >= r.firstCom && n < r.firstCom + r.count) return r.prefix + std::to_string(n - r.firstCom);
    }
    return {};
}

std::optional<int> ParseComName(std::string_view text) {
    if (text.size() < 4) return std::nullopt;
    for (size_t i = 0; i < 3; ++i) {
        // Clearing bit 0x20 folds lower case to upper, so "com3" matches too.
        if ((text[i] & ~0x20) != "COM"[i]) return std::nullopt;
    }
    const std::string_view digits = text.substr(3);
    if (digits.front() < '0' || digits.front() > '9') return std::nullopt;  // no sign, no blank
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Trailing text and overflow are refused; the port range is left to ComDevicePath.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

bool LooksLikeDevicePath(std::string_view text) { return !text.empty() && text.front() == '/'; }
