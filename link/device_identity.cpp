/*
 * Gives different spellings of one node the same string, so that they compare equal: the strict
 * lookup serves what exists, and DeviceIdentity falls back to weaker forms for the rest.
 */
#include "link/device_identity.h"

#include <filesystem>
#include <system_error>

std::optional<std::string> ExistingDeviceIdentity(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
    if (ec) return std::nullopt;
    return resolved.string();
}

std::string DeviceIdentity(const std::string& path) {
    if (std::optional<std::string> existing = ExistingDeviceIdentity(path)) return *std::move(existing);
    if (path.empty()) return path;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // Unlike canonical(), this accepts missing trailing parts; if it fails too, the absolute path
    // is only tidied as text.
    const std::filesystem::path weak = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : weak.string();
}
