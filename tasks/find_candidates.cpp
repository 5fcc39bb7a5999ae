/*
 * Gathers the serial devices worth probing, removes doubles, and joins each probe's outcome to its
 * device. FindCandidates goes through the COM map first and then through what udev and the device
 * directories show; both passes share one list of identities, so the order of the passes decides
 * which name a device keeps. FindUnits passes only the paths to ProbeUnits and pairs the results
 * back by index before it moves the units to the front.
 */
#include "tasks/find_candidates.h"

#include <dirent.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include "link/device_identity.h"
#include "link/port_map.h"

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed opendir never reaches
// closedir.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Every node of the port map's plugged-in kinds that exists, as readdir gives them: a USB
// adapter's node is there only while it is plugged in, so this holds even where udev is not.
std::vector<std::string> PluggedInNodes() {
    std::vector<std::string> out;
    for (const PortRange& r : kPortRanges) {
        if (r.onBoard) continue;
        // The slash is kept so that a name can be appended directly: "/dev/ttyUSB" gives "/dev/".
        const size_t slash = r.prefix.rfind('/');
        const std::string dir(r.prefix.substr(0, slash + 1));
        std::unique_ptr<DIR, DirCloser> entries(::opendir(dir.c_str()));
        if (!entries) continue;
        while (const dirent* e = ::readdir(entries.get())) {
            const std::string path = dir + e->d_name;
            // Compares addresses, so `r` has to be a reference into kPortRanges. Kinds that share
            // a directory each take only their own nodes: ttyACM0 is passed over while the ttyUSB
            // range is being read.
            if (PortRangeOf(path) == &r) out.push_back(path);
        }
    }
    return out;
}

// The port map's kinds first, in its order; anything else after them.
size_t KindRank(const std::string& device) {
    const PortRange* range = PortRangeOf(device);
    // The pointer difference is the range's index in the table. A device of no known kind gets the
    // table's size, one more than the last index, and so sorts after all the others.
    return range != nullptr ? static_cast<size_t>(range - std::begin(kPortRanges)) : std::size(kPortRanges);
}

FindCandidate FromPresence(const PortPresence& p, int com) { return {p.device, com, p.byId, p.description}; }

}  // namespace

std::vector<FindCandidate> FindCandidates(const SerialDeviceScan& scan) {
    std::vector<FindCandidate> out;
    std::vector<std::string> seen;  // the identities taken
    const auto take = [&seen](const std::string& device) {
        std::string identity = DeviceIdentity(device);
        if (std::find(seen.begin(), seen.end(), identity) != seen.end()) return false;
        seen.push_back(std::move(identity));
        return true;
    };

    for (int n = 1; n <= kPortCount; ++n) {
        const PortPresence p = PresenceOf(ComDevicePath(n), scan);
        // Presence is tested before `take`, which records the identity: an absent device must not
        // use one up.
        if (p.present && take(p.device)) out.push_back(FromPresence(p, n));
    }

    std::vector<std::string> others;
    if (scan.ok) {
        for (const SerialDevice& d : scan.devices) others.push_back(d.devnode);
    }
    // After a good scan a USB adapter may be listed twice, by udev and by its node; `take` drops
    // the second.
    for (std::string& node : PluggedInNodes()) others.push_back(std::move(node));
    std::stable_sort(others.begin(), others.end(), [](const std::string& a, const std::string& b) {
        const size_t rankA = KindRank(a), rankB = KindRank(b);
        return rankA != rankB ? rankA < rankB : DeviceNameLess(a, b);
    });
    for (const std::string& device : others) {
        const PortPresence p = PresenceOf(device, scan);
        if (p.present && take(device)) out.push_back(FromPresence(p, ComNumberOf(device)));
    }
    return out;
}

// Presence is not tested, so a named device that is unplugged still becomes a candidate. When udev
// does not list it, or the scan failed, byId and description stay empty.
FindCandidate CandidateFor(const std::string& device, int com, const SerialDeviceScan& scan) {
    FindCandidate c{device, com != 0 ? com : ComNumberOf(device), {}, {}};
    if (const SerialDevice* found = scan.ok ? FindSerialDevice(scan.devices, device) : nullptr) {
        c.byId = found->byId;
        c.description = found->Description();
    }
    return c;
}

std::vector<FindResult> FindUnits(const std::vector<FindCandidate>& candidates, const ProbeOptions& options) {
    std::vector<std::string> devices;
    devices.reserve(candidates.size());
    for (const FindCandidate& c : candidates) devices.push_back(c.device);
    std::vector<ProbeResult> probes = ProbeUnits(devices, options);

    std::vector<FindResult> results;
    results.reserve(candidates.size());
    // Pairing by index relies on ProbeUnits keeping the order of the paths it was given.
    for (size_t i = 0; i < candidates.size() && i < probes.size(); ++i) results.push_back({candidates[i], std::move(probes[i])});
    // Stable, so silent, unit A, busy, unit B becomes unit A, unit B, silent, busy.
    std::stable_partition(results.begin(), results.end(),
                          [](const FindResult& r) { return r.probe.status == ProbeStatus::kUnit; });
    return results;
}
