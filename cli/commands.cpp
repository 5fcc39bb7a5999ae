/*
 * Lists the COM ports, reads a unit's configuration, or writes edited fields to a unit, and gives
 * back an exit status for each run. A step that can fail hands back a CliFailure, which Fail
 * prints and turns into the status, so the first failure ends the run. A write gathers its edits,
 * opens the session, reads, applies the edits to a copy of what was read, sends that copy, then
 * reads again and compares. The session is a local of each run, so it is destroyed on every return
 * path.
 */
#include "commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/edit_file.h"
#include "cli/field_edits.h"
#include "cli/record_view.h"
#include "cli/session.h"
#include "protocol/device_config.h"
#include "serial/port_map.h"

namespace {

// Returns the failure's own status, so a caller can report and leave in one `return Fail(...)`.
int Fail(const CliFailure& f) {
    std::fprintf(stderr, "velmor-cli: %s\n", f.message.c_str());
    return f.status;
}

// The flush puts the result out before any error line that follows it, as when RunWrite prints the
// device and then fails.
void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// True for any kind of node at that path, links followed; it does not show that the port can be
// opened.
bool DeviceExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Every value is checked before the port is opened: nothing goes on the line when one is refused.
std::optional<CliFailure> CollectEdits(const CliArguments& args, std::vector<FieldEdit>& edits) {
    // The file's edits go in first, so a --set for the same field is applied after the file's.
    if (args.fromFile) {
        if (std::optional<CliFailure> f = LoadEditsFromFile(*args.fromFile, edits)) return f;
    }
    for (const std::string& assignment : args.sets) {
        FieldEdit edit;
        if (std::optional<CliFailure> f = EditFromAssignment(assignment, edit)) {
            f->message = "--set " + f->message;
            return f;
        }
        edits.push_back(std::move(edit));
    }
    return std::nullopt;
}

}  // namespace

int RunPorts(const CliArguments& args) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::string text;
    for (int n = 1; n <= kPortCount; ++n) {
        const std::string port = "COM" + std::to_string(n);
        const std::string device = ComDevicePath(n);
        list.push_back({{"port", port}, {"device", device}, {"present", DeviceExists(device)}});
        text += port + "\t" + device + "\n";
    }
    Print(args.json ? JsonLine(list) : text);
    return kExitOk;
}

int RunRead(const CliArguments& args) {
    CCliSession session;
    // `args.port` is dereferenced unchecked here and in RunWrite, so the caller must have made
    // sure it is set.
    if (std::optional<CliFailure> f = session.Open(*args.port)) return Fail(*f);
    if (std::optional<CliFailure> f = session.Read(std::chrono::milliseconds(args.timeoutMs))) return Fail(*f);
    const DeviceConfig device = session.DeviceSnapshot();
    Print(args.json ? JsonLine(DeviceToJson(device)) : DeviceToText(device));
    return kExitOk;
}

int RunWrite(const CliArguments& args) {
    std::vector<FieldEdit> edits;
    if (std::optional<CliFailure> f = CollectEdits(args, edits)) return Fail(*f);

    const std::chrono::milliseconds timeout(args.timeoutMs);
    CCliSession session;
    if (std::optional<CliFailure> f = session.Open(*args.port)) return Fail(*f);
    // What the unit holds now: its voyage data goes back unchanged.
    if (std::optional<CliFailure> f = session.Read(timeout)) return Fail(*f);

    DeviceConfig wanted = session.DeviceSnapshot();
    for (const FieldEdit& edit : edits) ApplyEdit(edit, wanted);
    session.SendConfiguration(wanted);
    if (std::optional<CliFailure> f = session.Read(timeout)) {
        // The suffix tells this failure from that of the first read: here the configuration has
        // already been sent.
        f->message += " to the read-back";
        return Fail(*f);
    }

    const DeviceConfig readBack = session.DeviceSnapshot();
    const FieldSet differing = DifferingFields(session.Written(), readBack);
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    std::string list;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        // Bit i stands for kWritableFields[i]: a mask of binary 101 names entries 0 and 2.
        if ((differing & (FieldSet{1} << i)) == 0) continue;
        fields.push_back(kWritableFields[i].key);
        list += (list.empty() ? "" : ", ") + std::string(kWritableFields[i].key);
    }
    const size_t count = fields.size();

    if (args.json) {
        nlohmann::ordered_json result = nlohmann::ordered_json::object();
        result["result"] = count == 0 ? "ok" : "differs";
        if (count != 0) result["fields"] = fields;
        result["device"] = DeviceToJson(readBack);
        Print(JsonLine(result));
    } else {
        Print(DeviceToText(readBack));
    }
    // Comes after the output, so a mismatch still leaves the read-back on standard output.
    if (count != 0) return Fail({kExitDiffers, "the read-back differs from what was written: " + list});
    return kExitOk;
}
