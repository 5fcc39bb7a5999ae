// velmor-cli send: sentences typed by hand, completed and checked as the dialog's console does
// (tasks/console_sentence.h), sent in order, and every line the unit says until the listening
// time after the last has passed, or until the line --expect waits for.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/interrupt_watch.h"
#include "cli/output.h"
#include "cli/session.h"
#include "cli/traffic_sharing.h"
#include "presentation/line_description.h"
#include "share/traffic_share.h"
#include "tasks/console_sentence.h"
#include "text/cp936.h"
#include "text/escaped_text.h"
#include "text/record_json.h"

struct SendOptions {
    PortArgument port;
    std::vector<std::string> sentences;  // UTF-8, as typed
    int listenMs = kDefaultReadTimeoutMs;
    std::string expect;  // empty without --expect
    bool configure = false;
    bool json = false;
    std::string share;
};

namespace {

// The session that prints each line as it goes or comes, and marks the answers.
class ConsoleSession : public CliSession {
public:
    ConsoleSession(bool json, std::string expect) : m_json(json), m_expect(std::move(expect)) {}
    ~ConsoleSession() override { Shutdown(); }

    // Before the sentence is written: no answer can come before it counts as sent.
    void OnLineSent(std::string_view sentence) override {
        CliSession::OnLineSent(sentence);
        std::lock_guard lock(m_printMutex);
        m_answers.Sent(sentence, Clock::now());
        if (m_json) Print(TrafficDirection::kSent, sentence, std::nullopt);
    }

    void OnLineReceived(std::string_view line) override {
        CliSession::OnLineReceived(line);
        {
            std::lock_guard lock(m_printMutex);
            Print(TrafficDirection::kReceived, line, m_answers.Answer(line, LineArrival()));
        }
        if (!m_expect.empty() && line.starts_with(m_expect)) Wake([this] { m_expected = true; });
    }

    // Waits until `until`, the expected line, a stop or the port's loss.
    void Listen(Clock::time_point until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() > 0) WaitFor([this] { return m_expected || StopRequested() || PortLost(); }, left);
    }
    bool ExpectedSeen() {
        bool seen = false;
        Wake([&] { seen = m_expected; });
        return seen;
    }
    bool Answered(size_t index) const { return m_answers.Answered(index); }

private:
    void Print(TrafficDirection direction, std::string_view line, std::optional<size_t> answers) {
        const LineDescription d = DescribeLine(direction, line);
        if (!m_json) {
            std::string text = FormatTraceLine(SinceOpened(), direction, d);
            if (answers) text += "  [answers sentence " + std::to_string(*answers + 1) + "]";
            PrintOut(text + "\n");
            return;
        }
        nlohmann::ordered_json j;
        j["ms"] = SinceOpened().count();
        j["direction"] = direction == TrafficDirection::kSent ? "sent" : "received";
        j["line"] = d.text;
        j["checksum"] = d.checksum == ChecksumState::kGood ? "good" : d.checksum == ChecksumState::kBad ? "bad" : "missing";
        j["meaning"] = d.meaning;
        j["answers"] = answers ? nlohmann::ordered_json(*answers) : nlohmann::ordered_json(nullptr);
        PrintOut(JsonOneLine(j));
    }

    const bool m_json;
    const std::string m_expect;  // code page 936
    bool m_expected = false;     // under the wake lock
    std::mutex m_printMutex;     // a sent line and a received one never print into each other
    ConsoleAnswers m_answers;
};

}  // namespace

int RunSend(const SendOptions& options, const CliContext& context) {
    // Every sentence is checked before the port opens: one refused, and nothing at all goes.
    std::vector<ConsoleSentence> sentences;
    bool configures = false;
    for (const std::string& typed : options.sentences) {
        ConsoleSentence s = CompleteSentence(typed);
        if (!s.ok()) return Fail({kExitBadValue, "not sent: " + EscapeControls(typed) + ": " + s.refusal});
        if (s.NeedsConfirmation() && !options.configure) {
            return Fail({kExitBadValue, "not sent: " + EscapeForDisplay(WithoutLineEnd(s.line)) +
                                            " may change the unit's configuration or make it transmit, and bypasses "
                                            "write's checks and its read-back: give --configure to send it"});
        }
        configures = configures || s.NeedsConfirmation();
        sentences.push_back(std::move(s));
    }
    const std::string expect = Utf8ToCp936(options.expect).value_or(options.expect);

    std::unique_ptr<TrafficShare> share;
    if (std::optional<CliFailure> f = StartSharing(options.share, share)) return Fail(*f);
    ConsoleSession session(options.json, expect);
    session.SetTrace(context.trace);
    session.SetShare(share.get());
    if (std::optional<CliFailure> f = session.Open(options.port.address)) return Fail(*f);
    // Receiving goes on as a query burst turns it on; the receive thread stays the only reader.
    session.EnableReceiving();
    const auto sendTimeout = std::chrono::milliseconds(kDefaultReadTimeoutMs);
    bool configured = false;  // a sentence that configures went out
    for (const ConsoleSentence& s : sentences) {
        if (std::optional<CliFailure> f = session.SendLine(s.line, sendTimeout, kExitPortLost)) {
            if (f->status == kExitTimeout && configured) f->status = kExitDiffers;
            return Fail(*f);
        }
        configured = configured || s.NeedsConfirmation();
    }
    session.Listen(ReceiveHost::Clock::now() + std::chrono::milliseconds(options.listenMs));
    // Nothing more is heard or printed once the wait is over.
    session.Shutdown();
    if (std::optional<CliFailure> lost = session.LostPort(kExitPortLost)) return Fail(*lost);
    if (InterruptWatch::StopDue()) return InterruptWatch::ExitStatus();

    if (!options.expect.empty()) {
        if (session.ExpectedSeen()) return kExitOk;
        const std::string what = "no line beginning " + EscapeControls(options.expect) + " within " +
                                 std::to_string(options.listenMs) + " ms";
        return Fail({configures ? kExitDiffers : kExitTimeout,
                     configures ? what + ": the configuration sent is not confirmed" : what});
    }
    bool answered = false;
    for (size_t i = 0; i < sentences.size(); ++i) {
        if (!session.Answered(i)) {
            if (sentences[i].NeedsConfirmation()) {
                return Fail({kExitDiffers, "nothing answered " + EscapeForDisplay(WithoutLineEnd(sentences[i].line)) +
                                               ": the configuration sent is not confirmed"});
            }
            continue;
        }
        answered = true;
    }
    if (!answered) {
        return Fail({kExitTimeout, "nothing answered within " + std::to_string(options.listenMs) + " ms"});
    }
    return kExitOk;
}

std::shared_ptr<SendOptions> AddSendOptions(CLI::App& command) {
    auto options = std::make_shared<SendOptions>();
    command.description(
        "Sends sentences typed by hand, in order, and prints every line the unit says until the\n"
        "listening time after the last has passed. Each is completed: \"$\" is added unless it starts\n"
        "with \"$\" or \"!\", and so is a missing checksum (or the digits after a bare \"*\"); a right\n"
        "checksum in lower case goes in upper case; the line ends with a line feed. Refused, with\n"
        "nothing sent (status 65): control characters, more than 82 characters before the line\n"
        "end, a character code page 936 cannot carry, a wrong checksum.");
    AddPortOption(command, options->port, "COM1..COM20, a device path, rfc2217://HOST:PORT or socket://HOST:PORT")->required();
    command.add_option("SENTENCE", options->sentences, "a sentence, e.g. 'PAMC,Q,VER,' or '$ECAIQ,VSD'")->required();
    AddMillisecondsOption(command, "--listen-ms", options->listenMs, 0,
                          "how long to listen after the last sentence (default " + std::to_string(kDefaultReadTimeoutMs) + ")");
    command.add_option("--expect", options->expect,
                       "stop as soon as a received line begins with PREFIX (from its first byte,\n"
                       "such as $PAMC,R,VER); status 0 only then")
        ->option_text("PREFIX");
    AddPlainFlag(command, "--configure", options->configure,
                 "send sentences that may change the unit or make it transmit: $PAMC other\n"
                 "than Q, SSD, VSD, ABM, BBM, AIR, every \"!\" sentence and any other $P...;\n"
                 "they bypass write's checks and its read-back");
    AddJsonFlag(command, options->json,
                "one object a line for each line sent and received: ms (since the port\n"
                "opened), direction (sent or received), line (escaped as --trace escapes it),\n"
                "checksum (good, bad or missing), meaning, answers (the index of the sentence\n"
                "it answers, from 0, or null)");
    AddShareOption(command, options->share);
    command.footer(
        "A received line answers a sentence when it is of its type and comes within 2500 ms of it:\n"
        "$PAMC,R,<type> for $PAMC,Q,<type>, --SSD or --VSD for an AIQ of SSD or VSD. The unit's own\n"
        "AIS traffic (!AIVDM, !AIVDO) answers nothing.\n" +
        ExitStatusHelp({{kExitOk, "a sentence was answered (with --expect: the expected line came)"},
                        {kExitOpenFailed, kShareOpenFailed},
                        {kExitTimeout, "nothing answered, and nothing that configures was sent"},
                        {kExitDiffers, "a configuration sentence went out and nothing answered it"},
                        {kExitBadValue, "a sentence refused: nothing at all was sent"},
                        {kExitPortLost, {}}}));
    return options;
}
