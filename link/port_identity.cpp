#include "link/port_identity.h"

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "link/device_identity.h"
#include "link/net_connect.h"
#include "link/port_url.h"
#include "protocol/cycle_timing.h"

namespace {

std::string OwnIdentity(const std::string& port) {
    if (!LooksLikePortUrl(port)) return DeviceIdentity(port);
    const PortUrlParse parsed = ParsePortUrl(port);
    if (!parsed.url) return port;  // never opened: its own
    const HostAddresses addresses =
        ResolveBefore(parsed.url->host, IoClock::now() + cycle_timing::kNetworkOpenTimeout, -1);
    std::string host = addresses.numeric.empty() ? parsed.url->host : addresses.numeric.front();
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "tcp " + host + " " + std::to_string(parsed.url->port);
}

std::vector<std::vector<std::string>> SameUnitGroups() {
    std::vector<std::vector<std::string>> groups;
    const char* text = std::getenv("VELMOR_SAME_UNIT");
    if (text == nullptr) return groups;
    const std::string_view all(text);
    size_t at = 0;
    while (at < all.size()) {
        const size_t end = all.find_first_of("; \t\n", at);
        const std::string_view group = all.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? all.size() : end + 1;
        std::vector<std::string> names;
        for (size_t from = 0; from <= group.size();) {
            const size_t eq = group.find('=', from);
            const std::string_view name = group.substr(from, eq == std::string_view::npos ? std::string_view::npos : eq - from);
            if (!name.empty()) names.emplace_back(name);
            if (eq == std::string_view::npos) break;
            from = eq + 1;
        }
        if (names.size() > 1) groups.push_back(std::move(names));
    }
    return groups;
}

}  // namespace

std::string PortIdentity(const std::string& port) {
    const std::string own = OwnIdentity(port);
    for (const std::vector<std::string>& group : SameUnitGroups()) {
        for (const std::string& name : group) {
            if (OwnIdentity(name) == own) return OwnIdentity(group.front());
        }
    }
    return own;
}
