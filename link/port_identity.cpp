#include "link/port_identity.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string_view>

#include "link/device_identity.h"
#include "link/net_connect.h"
#include "protocol/cycle_timing.h"

namespace {

std::vector<std::string> OwnIdentities(const PortAddress& port) {
    const PortAddress now = port.Resolved();
    if (now.Kind() == PortKind::kComNumber) return {now.Shown()};  // no device: only itself
    if (now.Kind() == PortKind::kDevice) return {DeviceIdentity(now.Path())};
    const PortUrl& url = now.Url();
    const HostAddresses addresses = ResolveBefore(url.host, IoClock::now() + cycle_timing::kNetworkOpenTimeout, -1);
    std::vector<std::string> hosts = addresses.numeric;
    if (hosts.empty()) {
        // Not resolved now: the name as written stands for it, in one case.
        std::string host = url.host;
        for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        hosts.push_back(std::move(host));
    }
    std::vector<std::string> out;
    for (const std::string& host : hosts) out.push_back("tcp " + host + " " + std::to_string(url.port));
    return out;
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
        // `from` may equal the size: after "a=" it is 2, substr gives an empty name, which is
        // skipped, and the loop ends as no '=' follows.
        for (size_t from = 0; from <= group.size();) {
            const size_t eq = group.find('=', from);
            const std::string_view name = group.substr(from, eq == std::string_view::npos ? std::string_view::npos : eq - from);
            if (!name.empty()) names.emplace_back(name);
            if (eq == std::string_view::npos) break;
            from = eq + 1;
        }
        // A single name joins nothing, and doubled separators leave groups with no name at all;
        // both are dropped.
        if (names.size() > 1) groups.push_back(std::move(names));
    }
    return groups;
}

bool Meet(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::any_of(a.begin(), a.end(), [&](const std::string& x) { return std::find(b.begin(), b.end(), x) != b.end(); });
}

}  // namespace

std::vector<size_t> SameUnits(const std::vector<PortAddress>& ports) {
    // Each port is looked up once, the plan's and VELMOR_SAME_UNIT's alike.
    std::map<std::string, std::vector<std::string>> known;
    const auto identities = [&known](const PortAddress& port) -> const std::vector<std::string>& {
        const std::string where = port.Where();
        auto [it, fresh] = known.emplace(where.empty() ? port.Shown() : where, std::vector<std::string>{});
        if (fresh) it->second = OwnIdentities(port);
        return it->second;
    };
    std::vector<std::vector<std::string>> groups;  // every identity of each VELMOR_SAME_UNIT group
    for (const std::vector<std::string>& names : SameUnitGroups()) {
        std::vector<std::string>& all = groups.emplace_back();
        for (const std::string& name : names) {
            const PortAddressParse parsed = ParsePortAddress(name);
            if (!parsed.address) {
                all.push_back(name);  // names no port: meets only itself
                continue;
            }
            for (const std::string& id : identities(*parsed.address)) all.push_back(id);
        }
    }
    std::vector<std::vector<std::string>> ids;
    for (const PortAddress& port : ports) {
        std::vector<std::string> mine = identities(port);
        // A group the port belongs to adds every member's identities.
        for (const std::vector<std::string>& group : groups) {
            if (!Meet(mine, group)) continue;
            for (const std::string& id : group) {
                if (std::find(mine.begin(), mine.end(), id) == mine.end()) mine.push_back(id);
            }
        }
        ids.push_back(std::move(mine));
    }
    // Union by meeting identities, each group named by its first port.
    std::vector<size_t> first(ports.size());
    std::iota(first.begin(), first.end(), size_t{0});
    const auto root = [&](size_t i) {
        while (first[i] != i) i = first[i];
        return i;
    };
    for (size_t i = 0; i < ports.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (!Meet(ids[i], ids[j])) continue;
            const size_t a = root(i);
            const size_t b = root(j);
            first[std::max(a, b)] = std::min(a, b);
        }
    }
    for (size_t i = 0; i < ports.size(); ++i) first[i] = root(i);
    return first;
}
