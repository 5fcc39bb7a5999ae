// velmor-cli find: which serial device has a unit on it. The candidates are the dialog's Find's
// (tasks/find_candidates.h), every one probed with the query burst at once, so the run takes one
// Read time-out however many there are.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt_watch.h"
#include "cli/output.h"
#include "cli/record_view.h"
#include "cli/trace_log.h"
#include "text/cp936.h"
#include "protocol/record_text.h"
#include "protocol/replies.h"
#include "link/port_map.h"
#include "link/port_presence.h"
#include "tasks/find_candidates.h"

struct FindOptions {
    PortArguments ports;
    bool json = false;
    int timeoutMs = kDefaultReadTimeoutMs;
};

namespace {

// "COM3", or "-" (text) and null (JSON) when the COM map names none.
std::optional<std::string> PortOf(const FindCandidate& c) {
    return c.com > 0 ? std::optional<std::string>("COM" + std::to_string(c.com)) : std::nullopt;
}

std::vector<FindCandidate> NamedCandidates(const PortArguments& ports, const SerialDeviceScan& scan) {
    std::vector<FindCandidate> out;
    for (const PortAddress& port : ports.Addresses()) out.push_back(CandidateFor(port.Where(), port.Com(), scan));
    return out;
}

// The unit's text is converted from CP936 here, so the JSON and the text output show the same
// UTF-8.
std::string UnitName(const DeviceConfig& c) { return Cp936ToUtf8Lossy(RecordText(c.name)); }
std::string UnitVersion(const DeviceConfig& c) { return Cp936ToUtf8Lossy(RecordText(c.version)); }

// A unit's values are shown only from replies that came whole: the others were never said.
nlohmann::ordered_json ResultJson(const FindResult& result) {
    using Json = nlohmann::ordered_json;
    const FindCandidate& c = result.candidate;
    const ProbeResult& r = result.probe;
    const std::optional<std::string> port = PortOf(c);
    Json out = Json::object();
    out["port"] = port ? Json(*port) : Json(nullptr);
    out["device"] = c.device;
    // The key stays when there is no by-id name, so a reader can count on "port", "device", "byId"
    // and "status" in every object.
    out["byId"] = c.byId.empty() ? Json(nullptr) : Json(c.byId);
    out["status"] = ProbeStatusName(r.status);
    // The remaining keys depend on the status: a unit has its values and "missing", anything else
    // has "reason" instead.
    if (r.status == ProbeStatus::kUnit) {
        // Null keeps "this reply did not come whole" apart from a value the unit did send, such as
        // an MMSI of 0.
        out["mmsi"] = r.CameWhole(ReplyKind::kMid) ? Json(r.config.mmsi) : Json(nullptr);
        out["name"] = r.CameWhole(ReplyKind::kSsd) ? Json(UnitName(r.config)) : Json(nullptr);
        out["version"] = r.CameWhole(ReplyKind::kVer) ? Json(UnitVersion(r.config)) : Json(nullptr);
        Json missing = Json::array();
        for (const std::string_view name : r.MissingReplies()) missing.push_back(std::string(name));
        out["missing"] = std::move(missing);
    } else {
        out["reason"] = r.reason;
    }
    return out;
}

// One line with tab-separated fields, so the device path, the unit's texts and the by-id name go
// through EscapeControls before they join it.
std::string ResultText(const FindResult& result) {
    const FindCandidate& c = result.candidate;
    const ProbeResult& r = result.probe;
    std::string line = PortOf(c).value_or("-") + "\t" + EscapeControls(c.device) + "\t" + ProbeStatusName(r.status) + "\t";
    if (r.status == ProbeStatus::kUnit) {
        std::vector<std::string> values;
        if (r.CameWhole(ReplyKind::kMid)) values.push_back("mmsi " + std::to_string(r.config.mmsi));
        if (r.CameWhole(ReplyKind::kSsd)) values.push_back("name " + EscapeControls(UnitName(r.config)));
        if (r.CameWhole(ReplyKind::kVer)) values.push_back("version " + EscapeControls(UnitVersion(r.config)));
        const std::vector<std::string_view> missing = r.MissingReplies();
        std::string said;
        for (const std::string& v : values) said += (said.empty() ? "" : ", ") + v;
        if (missing.empty()) {
            line += said;
        } else {
            // With DBG missing and the MMSI known this gives "answered in part (missing DBG): mmsi
            // 412345678"; when no value came whole, the colon and what follows it are left out.
            line += "answered in part (missing";
            for (size_t k = 0; k < missing.size(); ++k) line += (k == 0 ? " " : ", ") + std::string(missing[k]);
            line += ")" + (said.empty() ? std::string() : ": " + said);
        }
    } else {
        line += r.reason;
    }
    // The by-id name is a fifth field that exists only when there is one, so a line has four or
    // five fields.
    if (!c.byId.empty()) line += "\t" + EscapeControls(c.byId);
    return line + "\n";
}

}  // namespace

// Scans once and uses that scan for either way of choosing candidates, probes them, prints the
// list and only then decides the status from the number of units.
int RunFind(const FindOptions& options, const CliContext& context) {
    const SerialDeviceScan scan = ListSerialDevices();
    const std::vector<FindCandidate> candidates =
        options.ports.empty() ? FindCandidates(scan) : NamedCandidates(options.ports, scan);

    ProbeOptions probe;
    probe.timeout = std::chrono::milliseconds(options.timeoutMs);
    // The same token is asked again after FindUnits, to tell a stopped run from one that finished.
    probe.stop = InterruptWatch::StopToken();
    if (TraceLog* trace = context.trace) {
        // The callback holds a plain pointer, so the trace log must outlive the probing. The
        // device goes along with each line because several devices are probed at once.
        probe.onLine = [trace](const std::string& device, TrafficDirection direction, std::string_view line,
                               std::chrono::milliseconds sinceOpen) { trace->Line(device, direction, line, sinceOpen); };
    }
    // Answering units first, each group in the order probed.
    const std::vector<FindResult> results = FindUnits(candidates, probe);
    // Stopped: the results say nothing about the devices; the stop is reported instead.
    if (probe.stop.stop_requested()) return InterruptWatch::ExitStatus();

    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::string text;
    size_t units = 0;
    for (const FindResult& r : results) {
        if (options.json) {
            list.push_back(ResultJson(r));
        } else {
            text += ResultText(r);
        }
        // A unit that answered only in part counts too, and is enough for kExitOk.
        if (r.probe.status == ProbeStatus::kUnit) ++units;
    }
    // Printed before the checks below, so a run that finds no unit still lists each device and
    // why; with no candidates the JSON is an empty array.
    PrintOut(options.json ? JsonLine(list) : text);
    // Shares its status with the case below, so only the message tells "nothing to probe" from
    // "nobody answered".
    if (candidates.empty()) return Fail({kExitTimeout, "no serial device to probe"});
    if (units == 0) {
        return Fail({kExitTimeout, "no unit answered on " + std::to_string(candidates.size()) + " device" +
                                       (candidates.size() == 1 ? "" : "s")});
    }
    return kExitOk;
}

namespace {

// "/dev/ttyUSB* and /dev/ttyACM*": the port map's kinds of node that exist only while plugged in.
std::string PluggedInKinds() {
    // Built from the port map's table, so the help text follows when a range is added or changed
    // there.
    std::vector<std::string> kinds;
    for (const PortRange& r : kPortRanges) {
        if (!r.onBoard) kinds.push_back(std::string(r.prefix) + "*");
    }
    std::string text;
    // The separator goes before each item: none before the first, " and " before the last, ", "
    // between. Two kinds give "a and b", three give "a, b and c".
    for (size_t i = 0; i < kinds.size(); ++i) text += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + kinds[i];
    return text;
}

}  // namespace

std::shared_ptr<FindOptions> AddFindOptions(CLI::App& command) {
    auto options = std::make_shared<FindOptions>();
    command.description(
        "Probes serial devices at once with the query burst and lists them, answering units first:\n"
        "port (COMn, or - when the COM map names none), device, status and, for a unit, its MMSI,\n"
        "name and version, else why not (tab-separated), then the /dev/serial/by-id name if any.\n"
        "Without --port, the devices the dialog's Find tries: those of the COM map that are present,\n"
        "then every other " + PluggedInKinds() + " and every other serial device udev lists.\n"
        "A unit that did not answer every query whole says \"answered in part\" and\n"
        "which replies are missing, and shows only the values it did send whole.\n"
        "A port that another program holds (open in another process, named by a live lock in\n"
        "/var/lock, or held exclusively) is reported busy with who holds it, and nothing is sent\n"
        "to it (one held only by its exclusive flag is opened to learn that, and closed at once).");
    AddPortsOption(command, options->ports, "probe this port only (COM1..COM20, a device path or a network port); repeatable");
    AddJsonFlag(command, options->json,
                "an array of {\"port\", \"device\", \"byId\", \"status\": \"unit\"|\"silent\"|\"busy\"|\"denied\"|\"failed\",\n"
                "\"mmsi\", \"name\", \"version\" (null when its reply did not come whole), \"missing\"\n"
                "(the replies that did not: \"MID\", \"DBG\", ...)} (a unit) or \"reason\" (the others)");
    AddTimeoutOption(command, options->timeoutMs,
                     "how long to wait for the units' VSD replies, for all devices together (default " +
                         std::to_string(kDefaultReadTimeoutMs) + ")");
    command.footer(ExitStatusHelp({{kExitOk, "at least one unit answered"}, {kExitTimeout, "none did"}}));
    return options;
}
