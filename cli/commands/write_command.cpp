// velmor-cli write: read the unit, apply the edits, send the configuration, read back, compare.
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/edit_file.h"
#include "cli/edit_hints.h"
#include "cli/field_edits.h"
#include "cli/on_air_check.h"
#include "cli/on_air_session.h"
#include "cli/output.h"
#include "cli/output_target.h"
#include "cli/record_view.h"
#include "cli/session.h"
#include "cli/traffic_sharing.h"
#include "share/traffic_share.h"
#include "cli/write_flow.h"
#include "protocol/cycle_timing.h"
#include "tasks/write_words.h"

struct WriteOptions {
    PortArgument port;
    bool json = false;
    bool strict = false;
    int timeoutMs = kDefaultReadTimeoutMs;
    // Empty means no file. The check on --from refuses an empty name, so the two cannot be
    // confused.
    std::string fromFile;
    std::vector<std::string> sets;  // each "FIELD=VALUE", in the order given
    int onAirSeconds = 0;           // --verify-on-air; 0 without it
    std::string share;              // --share's value; empty without it
};

namespace {

// The word of "result" for each end that prints a JSON object: the output and the help take it
// from here.
constexpr std::pair<WriteResult, std::string_view> kJsonResults[] = {
    {WriteResult::kOk, "ok"},
    {WriteResult::kDiffers, "differs"},
    {WriteResult::kUnconfirmed, "unconfirmed"},
    {WriteResult::kNotHeard, "not-heard"},
    {WriteResult::kUnverified, "unverified"},
};

// A result that is not in the table gives an empty string. RunWrite returns for a timeout, an
// incomplete read and an unsendable record before it asks for a word.
std::string JsonResultWord(WriteResult result) {
    for (const auto& [r, word] : kJsonResults) {
        if (r == result) return std::string(word);
    }
    return {};
}

std::string JsonResultWords() {
    std::string out;
    // The first word gets only its opening quote and each later one a bar before it, which gives
    // "ok"|"differs"|"unconfirmed" and so on, in table order.
    for (const auto& [r, word] : kJsonResults) out += (out.empty() ? "\"" : "|\"") + std::string(word) + "\"";
    return out;
}

// In CLI11 an empty return means accepted. Only the equals sign is looked for: "=5" passes here,
// and the field and value are left to EditFromAssignment.
CLI::Validator AssignmentCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return text.find('=') == std::string::npos ? "wants FIELD=VALUE, not '" + text + "'" : std::string();
        },
        "FIELD=VALUE");
}

// Every value is checked before the port is opened: nothing goes on the line when one is refused.
std::optional<CliFailure> CollectEdits(const WriteOptions& options, std::vector<FieldEdit>& edits) {
    // The assignments are parsed first but kept apart, because loading the file needs to know
    // which fields they set.
    std::vector<FieldEdit> sets;
    for (const std::string& assignment : options.sets) {
        FieldEdit edit;
        if (std::optional<CliFailure> f = EditFromAssignment(assignment, edit)) {
            // The option's name is put in front so that a refusal can be traced to --set and not
            // to the file.
            f->message = "--set " + f->message;
            return f;
        }
        sets.push_back(std::move(edit));
    }
    // A field that --set gives is not taken from the file: the file's value is replaced anyway.
    if (!options.fromFile.empty()) {
        if (std::optional<CliFailure> f = LoadEditsFromFile(options.fromFile, edits, FieldsSetBy(sets))) return f;
    }
    // The assignments go after the file's edits and keep their order, so when one field is given
    // twice the later value is the one that is applied last.
    edits.insert(edits.end(), sets.begin(), sets.end());
    return std::nullopt;
}

// Implausible values are warnings, or with --strict refusals; either way before any port opens.
std::optional<CliFailure> JudgeEdits(const WriteOptions& options, const std::vector<FieldEdit>& edits) {
    const std::vector<FieldHint> warnings = EditWarnings(edits);
    if (warnings.empty()) return std::nullopt;
    // Without --strict each hint is printed and the edits go on unchanged.
    if (!options.strict) {
        for (const FieldHint& h : warnings) Warn(HintLine(h));
        return std::nullopt;
    }
    // All the hints are gathered into one failure, a line for each, so that the user sees every
    // refused value in one go and not one per attempt.
    CliFailure refused{kExitBadValue, {}};
    for (const FieldHint& h : warnings) {
        refused.message += (refused.message.empty() ? "" : "\n") + HintLine(h) + " (refused by --strict)";
    }
    return refused;
}

}  // namespace

int RunWrite(const WriteOptions& options, const CliContext& context) {
    std::vector<FieldEdit> edits;
    if (std::optional<CliFailure> f = CollectEdits(options, edits)) return Fail(*f);
    if (std::optional<CliFailure> f = JudgeEdits(options, edits)) return Fail(*f);

    // Listening before the port opens; it outlives the session, whose receive thread publishes.
    std::unique_ptr<TrafficShare> share;
    if (std::optional<CliFailure> f = StartSharing(options.share, share)) return Fail(*f);
    OnAirSession session;
    session.SetTrace(context.trace);
    session.SetShare(share.get());
    if (std::optional<CliFailure> f = session.Open(options.port.address)) return Fail(*f);
    // Shared from the start; receiving then stays on between the steps. While the configuration
    // goes out and the unit settles it is off (no reply may count then): what the unit says
    // meanwhile waits in the port and is shared when the read-back starts.
    if (share) session.KeepListening();
    const WriteFlowOutcome o = RunWriteFlow(session, edits, std::chrono::milliseconds(options.timeoutMs), options.onAirSeconds);
    switch (o.result) {
        case WriteResult::kTimeout:
            return Fail({kExitTimeout, o.timeoutMessage});
        case WriteResult::kIncomplete:
            return Fail({kExitTimeout, "nothing was sent: the read did not say every field that would go back\n" + o.missing});
        case WriteResult::kUnsendable: return Fail({kExitBadValue, "nothing was sent\n" + o.missing});
        case WriteResult::kUnverified:
            // Nothing was read back, so no record is printed; the JSON says what went out.
            if (options.json) {
                nlohmann::ordered_json result = nlohmann::ordered_json::object();
                result["result"] = JsonResultWord(o.result);
                result["fields"] = FieldKeyArray(o.unconfirmed);
                result["sent"] = WritableFieldsJson(*o.written);
                result["device"] = nullptr;
                PrintOut(JsonLine(result));
            }
            return Fail({kExitDiffers, UnverifiedWriteWords(o.stalled, o.timeoutMessage)});
        default: break;
    }

    const DeviceConfig& readBack = *o.device;
    if (options.json) {
        nlohmann::ordered_json result = nlohmann::ordered_json::object();
        result["result"] = JsonResultWord(o.result);
        if (o.result == WriteResult::kDiffers) result["fields"] = FieldKeyArray(o.differing);
        if (o.unconfirmed != 0) result[o.result == WriteResult::kDiffers ? "unconfirmed" : "fields"] = FieldKeyArray(o.unconfirmed);
        if (o.onAir) result["onAir"] = OnAirCheckJson(*o.onAir);
        result["device"] = DeviceToJson(readBack);
        PrintOut(JsonLine(result));
    } else {
        PrintOut(DeviceToText(readBack) + (o.onAir ? OnAirCheckLine(*o.onAir) : std::string()));
    }
    if (o.differing != 0) {
        if (o.unconfirmed != 0) Warn("not confirmed by the unit: " + FieldKeys(o.unconfirmed) + "\n" + o.missing);
        return Fail({kExitDiffers, "the read-back differs from what was written: " + FieldKeys(o.differing)});
    }
    if (o.unconfirmed != 0) {
        return Fail({kExitDiffers, "the read-back did not confirm " + FieldKeys(o.unconfirmed) + "\n" + o.missing});
    }
    if (o.result == WriteResult::kNotHeard) {
        // Listening ended early because the port went: that, not the air, is why.
        if (std::optional<CliFailure> lost = session.LostPort(kExitDiffers)) return Fail(*lost);
        return Fail({kExitDiffers, OnAirNotHeardMessage(*o.onAir, options.onAirSeconds)});
    }
    return kExitOk;
}

std::shared_ptr<WriteOptions> AddWriteOptions(CLI::App& command) {
    auto options = std::make_shared<WriteOptions>();
    command.description(
        "Reads the unit, applies FILE and then each --set in order, sends the seven configuration\n"
        "sentences, waits " + std::to_string(cycle_timing::kWriteSettle.count()) +
        " ms, reads back and compares. Voyage data is sent back as read.");
    AddPortOption(command, options->port, "COM1..COM20, a device path, rfc2217://HOST:PORT or socket://HOST:PORT")->required();
    AddJsonFlag(command, options->json,
                "print {\"result\": RESULT, \"fields\": [...], \"device\": {...}}, RESULT one of\n" +
                    JsonResultWords() + ";\nunverified: \"sent\": {...} and \"device\": null; "
                    "differs with fields not carried whole: \"unconfirmed\": [...]; with --verify-on-air:\n"
                    "\"onAir\": {\"mmsi\", \"heard\", \"seconds\", \"interrupted\"}");
    command.add_option("--from", options->fromFile,
                       "a JSON object such as the output of 'read --json'; only the writable\n"
                       "fields are taken, its read-only fields are ignored, any other key is refused")
        ->option_text("FILE")
        ->check(CLI::Validator([](std::string& s) { return s.empty() ? std::string("wants a file name") : std::string(); },
                               "FILE"))
        ->each([](const std::string& path) { NoteCommandFile("--from", path, FileRole::kRead); });
    command.add_option("--set", options->sets, "one writable field, repeatable")
        ->option_text("FIELD=VALUE")
        ->allow_extra_args(false)
        ->check(AssignmentCheck());
    AddPlainFlag(command, "--strict", options->strict,
                 "refuse values that the hints call implausible (exit 65, nothing sent)");
    AddVerifyOnAirOption(command, options->onAirSeconds);
    AddTimeoutOption(command, options->timeoutMs,
                     "how long to wait for each VSD reply (default " + std::to_string(kDefaultReadTimeoutMs) + ")");
    AddShareOption(command, options->share);
    command.footer("Writable fields and their bounds:\n" + WritableFieldsHelp() +
                   "\n"
                   "Nothing is sent when a value is refused. Values that look implausible (an IMO with a\n"
                   "wrong check digit, a MID no country holds, a beam AIS cannot send, ...) are named in\n"
                   "'warning:' lines on standard error, or refused with --strict. Differing fields are\n"
                   "named on standard error.\n"
                   "A field goes back unchanged only if the first read brought its reply whole (from the\n"
                   "start of its line, with a correct checksum); else nothing is sent and the missing\n"
                   "replies are named. Only whole replies of the read-back confirm a field.\n" +
                   ExitStatusHelp({{kExitOk, "written and confirmed"},
                                   {kExitOpenFailed, kShareOpenFailed},
                                   {kExitTimeout, "nothing was sent: no VSD reply to the first read, or a reply needed "
                                                  "to send a field back did not arrive whole"},
                                   {kExitDiffers, "the configuration went out and was not confirmed: the read-back "
                                                  "differs, is unconfirmed, or is unverified (no read-back answered, or "
                                                  "interrupted after sending: the unit may hold it), or with "
                                                  "--verify-on-air no own report carried the MMSI"},
                                   {kExitBadValue, "a value out of bounds or not a number, or implausible with --strict"}}));
    return options;
}
