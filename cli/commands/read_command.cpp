// velmor-cli read: the query burst and the record it brings back.
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/hints_view.h"
#include "cli/output.h"
#include "cli/record_view.h"
#include "cli/session.h"
#include "cli/traffic_sharing.h"
#include "share/traffic_share.h"
#include "protocol/replies.h"

struct ReadOptions {
    PortArgument port;
    bool json = false;
    bool explain = false;
    bool complete = false;
    int timeoutMs = kDefaultReadTimeoutMs;
    std::string share;  // --share's value; empty without it
};

int RunRead(const ReadOptions& options, const CliContext& context) {
    // Listening before the port opens; it outlives the session, whose receive thread publishes.
    std::unique_ptr<TrafficShare> share;
    if (std::optional<CliFailure> f = StartSharing(options.share, share)) return Fail(*f);
    CliSession session;
    session.SetTrace(context.trace);
    session.SetShare(share.get());
    if (std::optional<CliFailure> f = session.Open(options.port.address)) return Fail(*f);
    // What the unit says before the query burst is shared too.
    if (share) session.KeepListening();
    if (std::optional<CliFailure> f = session.Read(std::chrono::milliseconds(options.timeoutMs))) return Fail(*f);
    const DeviceConfig device = session.ReadRecord();
    // The record is printed as the replies left it; what the unit did not say in full is named.
    const std::string missing = MissingReplies(session.ReadReceipt(), kAllReplies, kAllWritableFields);
    if (!missing.empty()) Warn(missing);  // a line for each reply
    const FieldSet outOfBounds = FieldsOutOfBounds(device);
    for (const WritableField& f : kWritableFields) {
        if ((outOfBounds & FieldBit(f)) == 0) continue;
        Warn("the unit reported " + std::string(f.key) + " " + std::to_string(f.number(device)) + ", beyond its bound " +
             std::to_string(f.max) + ": write refuses that value until " + std::string(f.key) + " is set");
    }
    if (options.json) {
        nlohmann::ordered_json out = DeviceToJson(device);
        if (options.explain) out[kHintsKey] = HintsToJson(RecordHints(device));
        PrintOut(JsonLine(out));
    } else {
        PrintOut(DeviceToText(device) + (options.explain ? HintsToText(RecordHints(device)) : std::string()));
    }
    if (options.complete && !missing.empty()) return Fail({kExitTimeout, "the unit did not say every field in full (--complete)"});
    return kExitOk;
}

std::shared_ptr<ReadOptions> AddReadOptions(CLI::App& command) {
    auto options = std::make_shared<ReadOptions>();
    command.description(
        "Sends the query burst and prints the unit's configuration, one 'field: value' line per field\n"
        "in record order. Texts are decoded from code page 936 (GBK) to UTF-8.");
    AddPortOption(command, options->port, "COM1..COM20, a device path, rfc2217://HOST:PORT or socket://HOST:PORT")->required();
    AddJsonFlag(command, options->json, "one JSON object keyed by field name");
    AddPlainFlag(command, "--explain", options->explain,
                 "add what the values say and which look implausible: a \"hints\" object keyed\n"
                 "by field with --json, a \"hints:\" section after the fields without");
    AddPlainFlag(command, "--complete", options->complete,
                 "exit 2 when a reply did not arrive whole with a correct checksum");
    AddTimeoutOption(command, options->timeoutMs,
                     "how long to wait for the VSD reply that ends the read (default " +
                         std::to_string(kDefaultReadTimeoutMs) + ")");
    AddShareOption(command, options->share);
    command.footer(
        "A reply that did not arrive whole with a correct checksum, and the fields it leaves unread,\n"
        "are named in 'warning:' lines on standard error; the record is printed as the replies left it.\n"
        "A value beyond a writable field's bounds is named too: write refuses it until it is set.\n" +
        ExitStatusHelp({{kExitOk, "read"},
                        {kExitOpenFailed, kShareOpenFailed},
                        {kExitTimeout, "no VSD reply in time, or with --complete a reply not whole"}}));
    return options;
}
