// velmor-cli find: which serial device has a unit on it. Every candidate is probed with the query
// burst at once (tasks/unit_probe.h), so the run takes one Read time-out however many there are.
#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/command_registry.h"
#include "cli/interrupt_watch.h"
#include "cli/output.h"
#include "cli/record_view.h"
#include "cli/trace_log.h"
#include "text/cp936.h"
#include "protocol/record_text.h"
#include "protocol/replies.h"
#include "link/port_map.h"
#include "link/port_presence.h"
#include "tasks/unit_probe.h"

namespace {

struct FindOptions {
    std::vector<std::string> ports;
    bool json = false;
    int timeoutMs = kDefaultReadTimeoutMs;
};

struct Candidate {
    std::optional<std::string> port;  // "COM3" when the COM map names the device
    std::string device;
};

std::optional<std::string> ComNameOf(const std::string& device) {
    const std::string identity = DeviceIdentity(device);
    for (int n = 1; n <= kPortCount; ++n) {
        const std::string mapped = ComDevicePath(n);
        if (!mapped.empty() && (mapped == device || DeviceIdentity(mapped) == identity)) return "COM" + std::to_string(n);
    }
    return std::nullopt;
}

// /dev/ttyUSB* and /dev/ttyACM*, numbers in numeric order.
std::vector<std::string> UsbSerialDevices() {
    std::vector<std::pair<std::string, int>> found;
    if (DIR* dir = ::opendir("/dev")) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            for (const std::string_view stem : {std::string_view("ttyUSB"), std::string_view("ttyACM")}) {
                if (!name.starts_with(stem) || name.size() == stem.size()) continue;
                const std::string_view digits = name.substr(stem.size());
                if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
                int number = 0;
                std::from_chars(digits.data(), digits.data() + digits.size(), number);  // 0 when too long
                found.emplace_back(std::string(name), number);
            }
        }
        ::closedir(dir);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const std::string_view sa = std::string_view(a.first).substr(0, 6), sb = std::string_view(b.first).substr(0, 6);
        return sa != sb ? sb < sa : a.second < b.second;  // ttyUSB before ttyACM, as the COM map has them
    });
    std::vector<std::string> out;
    for (const auto& f : found) out.push_back("/dev/" + f.first);
    return out;
}

// Without --port: the COM map's devices that exist (an on-board UART placeholder with no
// hardware behind it is left out when udev can tell), then every other USB serial device.
std::vector<Candidate> DefaultCandidates(const SerialDeviceScan& scan) {
    std::vector<Candidate> out;
    std::vector<std::string> seen;
    const auto add = [&](std::optional<std::string> port, const std::string& device) {
        const std::string identity = DeviceIdentity(device);
        if (std::find(seen.begin(), seen.end(), identity) != seen.end()) return;
        seen.push_back(identity);
        out.push_back({std::move(port), device});
    };
    for (int n = 1; n <= kPortCount; ++n) {
        const std::string device = ComDevicePath(n);
        if (device.empty() || !DevicePresent(device)) continue;
        const bool placeholder = scan.ok && DeviceIdentity(device).starts_with("/dev/ttyS") &&
                                 FindSerialDevice(scan.devices, device) == nullptr;
        if (!placeholder) add("COM" + std::to_string(n), device);
    }
    for (const std::string& device : UsbSerialDevices()) add(ComNameOf(device), device);
    return out;
}

std::vector<Candidate> NamedCandidates(const std::vector<std::string>& ports) {
    std::vector<Candidate> out;
    for (const std::string& text : ports) {
        const PortTarget target = *ParsePortName(text);  // checked while parsing
        if (target.comNumber != 0) {
            out.push_back({"COM" + std::to_string(target.comNumber), ComDevicePath(target.comNumber)});
        } else {
            out.push_back({ComNameOf(target.devicePath), target.devicePath});
        }
    }
    return out;
}

std::string ByIdOf(const SerialDeviceScan& scan, const std::string& device) {
    const SerialDevice* found = scan.ok ? FindSerialDevice(scan.devices, device) : nullptr;
    return found != nullptr ? found->byId : std::string();
}

std::string UnitName(const DeviceConfig& c) { return Cp936ToUtf8Lossy(RecordText(c.name)); }
std::string UnitVersion(const DeviceConfig& c) { return Cp936ToUtf8Lossy(RecordText(c.version)); }

// A unit's values are shown only from replies that came whole: the others were never said.
bool Said(const ProbeResult& r, ReplyKind kind) { return (r.whole & ReplyBit(kind)) != 0; }

// The burst's replies that did not come whole, in the order of the reply kinds: "MID", "SSD", ...
std::vector<std::string> MissingReplyNames(const ProbeResult& r) {
    std::vector<std::string> names;
    for (int k = 0; k < kReplyKindCount; ++k) {
        if (!Said(r, static_cast<ReplyKind>(k))) names.emplace_back(ReplyName(static_cast<ReplyKind>(k)));
    }
    return names;
}

nlohmann::ordered_json ResultJson(const Candidate& c, const ProbeResult& r, const std::string& byId) {
    using Json = nlohmann::ordered_json;
    Json out = Json::object();
    out["port"] = c.port ? Json(*c.port) : Json(nullptr);
    out["device"] = c.device;
    out["byId"] = byId.empty() ? Json(nullptr) : Json(byId);
    out["status"] = ProbeStatusName(r.status);
    if (r.status == ProbeStatus::kUnit) {
        out["mmsi"] = Said(r, ReplyKind::kMid) ? Json(r.config.mmsi) : Json(nullptr);
        out["name"] = Said(r, ReplyKind::kSsd) ? Json(UnitName(r.config)) : Json(nullptr);
        out["version"] = Said(r, ReplyKind::kVer) ? Json(UnitVersion(r.config)) : Json(nullptr);
        out["missing"] = MissingReplyNames(r);
    } else {
        out["reason"] = r.reason;
    }
    return out;
}

std::string ResultText(const Candidate& c, const ProbeResult& r, const std::string& byId) {
    std::string line = (c.port ? *c.port : "-") + "\t" + EscapeControls(c.device) + "\t" + ProbeStatusName(r.status) + "\t";
    if (r.status == ProbeStatus::kUnit) {
        std::vector<std::string> values;
        if (Said(r, ReplyKind::kMid)) values.push_back("mmsi " + std::to_string(r.config.mmsi));
        if (Said(r, ReplyKind::kSsd)) values.push_back("name " + EscapeControls(UnitName(r.config)));
        if (Said(r, ReplyKind::kVer)) values.push_back("version " + EscapeControls(UnitVersion(r.config)));
        const std::vector<std::string> missing = MissingReplyNames(r);
        std::string said;
        for (const std::string& v : values) said += (said.empty() ? "" : ", ") + v;
        if (missing.empty()) {
            line += said;
        } else {
            line += "answered in part (missing";
            for (size_t k = 0; k < missing.size(); ++k) line += (k == 0 ? " " : ", ") + missing[k];
            line += ")" + (said.empty() ? std::string() : ": " + said);
        }
    } else {
        line += r.reason;
    }
    if (!byId.empty()) line += "\t" + EscapeControls(byId);
    return line + "\n";
}

int RunFind(const FindOptions& options, const CliContext& context) {
    const SerialDeviceScan scan = ListSerialDevices();
    const std::vector<Candidate> candidates = options.ports.empty() ? DefaultCandidates(scan) : NamedCandidates(options.ports);

    ProbeOptions probe;
    probe.timeout = std::chrono::milliseconds(options.timeoutMs);
    probe.stop = InterruptWatch::StopToken();
    if (TraceLog* trace = context.trace) {
        probe.onLine = [trace](const std::string& device, TrafficDirection direction, std::string_view line,
                               std::chrono::milliseconds sinceOpen) { trace->Line(device, direction, line, sinceOpen); };
    }
    std::vector<std::string> devices;
    for (const Candidate& c : candidates) devices.push_back(c.device);
    const std::vector<ProbeResult> results = ProbeUnits(devices, probe);
    // Stopped: the results say nothing about the devices; the stop is reported instead.
    if (probe.stop.stop_requested()) return InterruptWatch::ExitStatus();

    // Answering units first, each group in the order probed.
    std::vector<size_t> order(results.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return results[i].status == ProbeStatus::kUnit; });

    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::string text;
    size_t units = 0;
    for (const size_t i : order) {
        const std::string byId = ByIdOf(scan, candidates[i].device);
        if (options.json) {
            list.push_back(ResultJson(candidates[i], results[i], byId));
        } else {
            text += ResultText(candidates[i], results[i], byId);
        }
        if (results[i].status == ProbeStatus::kUnit) ++units;
    }
    PrintOut(options.json ? JsonLine(list) : text);
    if (candidates.empty()) return Fail({kExitTimeout, "no serial device to probe"});
    if (units == 0) {
        return Fail({kExitTimeout, "no unit answered on " + std::to_string(candidates.size()) + " device" +
                                       (candidates.size() == 1 ? "" : "s")});
    }
    return kExitOk;
}

CliCommand MakeFind(CLI::App& command) {
    auto options = std::make_shared<FindOptions>();
    command.description(
        "Probes serial devices at once with the query burst and lists them, answering units first:\n"
        "port (COMn, or - when the COM map names none), device, status and, for a unit, its MMSI,\n"
        "name and version, else why not (tab-separated), then the /dev/serial/by-id name if any.\n"
        "Without --port: the devices of the COM map that exist, and every other /dev/ttyUSB* and\n"
        "/dev/ttyACM*. A unit that did not answer every query whole says \"answered in part\" and\n"
        "which replies are missing, and shows only the values it did send whole.\n"
        "A port that another program holds (open in another process, named by a live lock in\n"
        "/var/lock, or held exclusively) is reported busy with who holds it, and nothing is sent\n"
        "to it (one held only by its exclusive flag is opened to learn that, and closed at once).");
    AddPortsOption(command, options->ports, "probe this port only (COM1..COM20 or a device path); repeatable");
    AddJsonFlag(command, options->json,
                "an array of {\"port\", \"device\", \"byId\", \"status\": \"unit\"|\"silent\"|\"busy\"|\"denied\"|\"failed\",\n"
                "\"mmsi\", \"name\", \"version\" (null when its reply did not come whole), \"missing\"\n"
                "(the replies that did not: \"MID\", \"DBG\", ...)} (a unit) or \"reason\" (the others)");
    AddTimeoutOption(command, options->timeoutMs,
                     "how long to wait for the units' VSD replies, for all devices together (default " +
                         std::to_string(kDefaultReadTimeoutMs) + ")");
    command.footer("Exit status: 0 at least one unit answered; 2 none did; 64 usage error.");
    return {"velmor-cli find  [--port PORT]... [--json] [--timeout-ms N]",
            [options](const CliContext& context) { return RunFind(*options, context); }};
}

const CliCommandRegistration kFind{{40, "find", "probe serial devices at once and show which has a unit", MakeFind}};

}  // namespace
