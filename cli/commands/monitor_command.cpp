// velmor-cli monitor: listen to what the unit says on the air, send nothing, and sum it up; or
// play a file of traffic back through the same tracker (--replay), with no unit attached.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/interrupt_watch.h"
#include "cli/on_air_session.h"
#include "cli/on_air_view.h"
#include "cli/output.h"
#include "cli/trace_log.h"
#include "cli/traffic_sharing.h"
#include "share/traffic_share.h"
#include "text/record_json.h"
#include "text/escaped_text.h"
#include "protocol/writable_fields.h"
#include "replay/ais_message_json.h"
#include "replay/traffic_file.h"

constexpr int kDefaultMonitorSeconds = 10;
constexpr int kMaxMonitorSeconds = 86'400;

struct MonitorOptions {
    PortArgument port;
    int seconds = kDefaultMonitorSeconds;
    bool json = false;
    std::string expectMmsi;  // digits, checked at parse time; empty without --expect-mmsi
    std::string share;       // --share's value; empty without it
    std::string replay;      // --replay's file; empty without it
    double speed = 0;        // --speed: times as fast as the file's times; 0: as fast as possible
    bool messages = false;   // --messages: each decoded message as a JSON line
};

namespace {

// --messages: each AIS message a line of JSON, the very message the tracker took from its line.
// Lines wait in a buffer until Flush, or until it is full.
class MessagePrinter {
public:
    void Add(const AisMessage& message) {
        AppendAisMessageJson(m_pending, message);
        if (m_pending.size() >= kFlushBytes) Flush();
    }
    void Flush() {
        if (m_pending.empty()) return;
        PrintOut(m_pending);
        m_pending.clear();
    }

private:
    static constexpr size_t kFlushBytes = 256 * 1024;
    std::string m_pending;
};

// A live session that prints each message as its line arrives.
class PrintingSession : public OnAirSession {
public:
    explicit PrintingSession(bool messages) : m_messages(messages) {}
    // The receive thread calls the override: it ends before the printer goes.
    ~PrintingSession() override { Shutdown(); }
    void OnLineReceived(std::string_view line) override {
        if (!m_messages) {
            OnAirSession::OnLineReceived(line);
            return;
        }
        if (OnAirSession::AddReceivedLine(line, m_message) != AisResult::kMessage) return;
        m_printer.Add(m_message);
        m_printer.Flush();
    }

private:
    const bool m_messages;
    AisMessage m_message;
    MessagePrinter m_printer;
};

std::string ReplayCountsText(const TrafficFileCounts& c) {
    return "Replay: " + std::to_string(c.lines) + " lines read, " + std::to_string(c.received) + " received, " +
           std::to_string(c.sent) + " sent, " + std::to_string(c.notes) + " notes, " + std::to_string(c.skipped) +
           " skipped (no sentence), " + std::to_string(c.damaged) + " damaged\n";
}

// --speed's range: slower than a thousandth is no replay anyone waits for, and beyond a million
// times every wait is shorter than a line takes to decode.
constexpr double kMinSpeed = 0.001;
constexpr double kMaxSpeed = 1'000'000;
// A wait is never longer than this (about 30 years), so that no time in a file can overflow the clock.
constexpr double kLongestWaitMs = 1e12;

// "4", "0.5", "max" for --speed; 0 stands for "max".
CLI::Validator SpeedCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "max") return {};
            double value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= kMinSpeed &&
                value <= kMaxSpeed) {
                return {};
            }
            return "wants a number from 0.001 to 1000000 (times as fast as the file's times) or max, not '" + text + "'";
        },
        "N|max");
}

// The summary at the end, or at a stop: text, one object (--json), or with --messages the last
// of the JSON lines, as {"summary": {...}}, so that standard output holds nothing else.
void PrintSummary(const MonitorOptions& options, const OnAirSnapshot& snapshot, const TrafficFileCounts* replay) {
    if (!options.json && !options.messages) {
        PrintOut(OnAirToText(snapshot) + (replay != nullptr ? ReplayCountsText(*replay) : std::string()));
        return;
    }
    nlohmann::ordered_json j = OnAirToJson(snapshot);
    if (replay != nullptr) {
        const TrafficFileCounts& c = *replay;
        j["replay"] = {{"lines", c.lines}, {"received", c.received}, {"sent", c.sent}, {"notes", c.notes},
                       {"skipped", c.skipped}, {"damaged", c.damaged}};
    }
    if (options.messages) {
        nlohmann::ordered_json line = nlohmann::ordered_json::object();
        line["summary"] = std::move(j);
        PrintOut(JsonOneLine(line));
        return;
    }
    PrintOut(JsonLine(j));
}

// The live status line on standard error: only for a person at a terminal, and not over a
// trace that writes there. Redrawn at most once a second, cleared at the end.
class LiveStatus {
public:
    LiveStatus(const CliContext& context, bool replay)
        : m_on(::isatty(STDERR_FILENO) != 0 && (context.trace == nullptr || !context.trace->OnStandardError())),
          m_replay(replay) {}
    ~LiveStatus() { Clear(); }
    LiveStatus(const LiveStatus&) = delete;
    LiveStatus& operator=(const LiveStatus&) = delete;

    // `snapshot` is asked only when a redraw is due.
    template <typename Snapshot>
    void Tick(Snapshot&& snapshot) {
        if (!m_on) return;
        const auto now = std::chrono::steady_clock::now();
        if (m_drawn && now - m_last < kRedraw) return;
        m_drawn = true;
        m_last = now;
        ShowStatusLine(LiveStatusText(snapshot(), m_replay));
    }
    void Clear() {
        if (m_drawn) ClearStatusLine();
    }

private:
    static constexpr std::chrono::seconds kRedraw{1};
    const bool m_on;
    const bool m_replay;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_last{};
};

// Waits until `until`, in short steps so that a stop ends the wait and the status line moves on.
void PaceUntil(std::chrono::steady_clock::time_point until, const std::function<void()>& meanwhile) {
    while (!InterruptWatch::StopToken().stop_requested()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(50)));
        meanwhile();
    }
}

int RunReplay(const MonitorOptions& options, const CliContext& context, TrafficShare* share) {
    TrafficFileReader reader;
    if (!reader.Open(options.replay)) {
        return Fail({kExitUsage, "--replay " + EscapeControls(options.replay) + ": " + reader.Problem()});
    }
    // A FIFO that nobody writes to, or input without a line feed, must not outlast a stop.
    reader.SetCancel(InterruptWatch::Fd());
    OnAirTracker tracker;
    MessagePrinter printer;
    AisMessage message;
    LiveStatus live(context, true);
    const auto tick = [&] { live.Tick([&] { return tracker.Snapshot(reader.PlayMs()); }); };
    const auto start = std::chrono::steady_clock::now();
    TrafficFileLine line;
    while (reader.Next(line)) {
        tick();
        if (line.direction != TrafficDirection::kReceived) continue;
        const int64_t ms = reader.PlayMs();
        if (options.speed > 0 && reader.Timed()) {
            const double waitMs = std::min(static_cast<double>(ms) / options.speed, kLongestWaitMs);
            const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double, std::milli>(waitMs));
            if (due > std::chrono::steady_clock::now()) {
                printer.Flush();  // what is due is out before the wait
                PaceUntil(due, tick);
            }
        }
        if (InterruptWatch::StopToken().stop_requested()) break;
        if (tracker.AddLine(line.bytes, ms, message) == AisResult::kMessage && options.messages) printer.Add(message);
        if (share != nullptr) share->Publish(line.bytes);
    }
    printer.Flush();
    live.Clear();
    // Stopped or at the end: what was played is summed up; a stop is reported after it.
    PrintSummary(options, tracker.Snapshot(reader.PlayMs()), &reader.Counts());
    if (InterruptWatch::StopDue() || reader.Stopped()) return InterruptWatch::ExitStatus();
    if (!reader.Problem().empty()) {
        return Fail({kExitUsage, "--replay " + EscapeControls(options.replay) + ": cannot read on: " + reader.Problem()});
    }
    if (!options.expectMmsi.empty()) {
        uint32_t expected = 0;
        std::from_chars(options.expectMmsi.data(), options.expectMmsi.data() + options.expectMmsi.size(), expected);
        if (!tracker.OwnMmsiHeard(expected, 0)) {
            return Fail({kExitDiffers, "no own report carried MMSI " + options.expectMmsi + " in " + EscapeControls(options.replay)});
        }
    }
    return kExitOk;
}

CLI::Validator WholeNumberCheck(const char* what, long long low, long long high) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            long long value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            const bool whole = !text.empty() && text.front() != '-' && ec == std::errc() && end == text.data() + text.size();
            if (whole && value >= low && value <= high) return {};
            return "wants " + std::string(what) + " from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                   text + "'";
        },
        "N");
}

}  // namespace

int RunMonitor(const MonitorOptions& options, const CliContext& context) {
    // Listening before the port opens: a share that cannot start leaves the unit untouched. It
    // outlives the session, whose receive thread publishes into it.
    if (options.replay.empty() && options.port.empty()) return Fail({kExitUsage, "monitor needs --port PORT or --replay FILE"});
    std::unique_ptr<TrafficShare> share;
    if (std::optional<CliFailure> f = StartSharing(options.share, share)) return Fail(*f);
    // A replay reaches the shared feed only when --share asks for it.
    if (!options.replay.empty()) return RunReplay(options, context, share.get());
    PrintingSession session(options.messages);
    session.SetTrace(context.trace);
    session.SetShare(share.get());
    if (std::optional<CliFailure> f = session.Open(options.port.address)) return Fail(*f);
    LiveStatus live(context, false);
    // Receiving only: the unit is never asked anything. Listening is never done early; its looks
    // move the status line on.
    session.Listen(std::chrono::seconds(options.seconds), [&] {
        live.Tick([&] { return session.Snapshot(); });
        return false;
    });
    // Nothing more is heard: the summary sums up exactly the lines --trace and --messages showed,
    // and no message line follows it.
    session.Shutdown();
    live.Clear();
    const OnAirSnapshot snapshot = session.Snapshot();
    PrintSummary(options, snapshot, nullptr);
    // What was heard until then is summed up above; a lost port or a stop makes the run no success
    // (a stop is no answer to --seconds), and is reported instead.
    if (std::optional<CliFailure> lost = session.LostPort(kExitPortLost)) return Fail(*lost);
    if (InterruptWatch::StopDue()) return InterruptWatch::ExitStatus();

    if (snapshot.counts.lines == 0) {
        return Fail({kExitTimeout, "nothing received on " + EscapeControls(options.port.text) + " in " +
                                       std::to_string(options.seconds) + " s"});
    }
    if (!options.expectMmsi.empty()) {
        uint32_t expected = 0;  // the check at parse time let only digits up to the MMSI's bound through
        std::from_chars(options.expectMmsi.data(), options.expectMmsi.data() + options.expectMmsi.size(), expected);
        if (!session.OwnMmsiHeard(expected, 0)) {
            return Fail({kExitDiffers, "no own report carried MMSI " + options.expectMmsi + " in " +
                                           std::to_string(options.seconds) + " s"});
        }
    }
    return kExitOk;
}

std::shared_ptr<MonitorOptions> AddMonitorOptions(CLI::App& command) {
    auto options = std::make_shared<MonitorOptions>();
    command.description(
        "Listens to the port without sending anything and sums up what the unit said: its own\n"
        "reports (!AIVDO) and GPS state, the ships it heard (!AIVDM), its alarms ($AIALR) and texts\n"
        "($AITXT), and how many lines came and how many had a bad or missing checksum.");
    CLI::Option* port =
        AddPortOption(command, options->port, "COM1..COM20, a device path, rfc2217://HOST:PORT or socket://HOST:PORT");
    CLI::Option* seconds =
        command.add_option("--seconds", options->seconds, "how long to listen (default " + std::to_string(kDefaultMonitorSeconds) + ")")
            ->option_text("N")
            ->check(WholeNumberCheck("a number of seconds", 1, kMaxMonitorSeconds));
    CLI::Option* replay =
        command.add_option("--replay", options->replay,
                           "play a file back instead of a port: a recording the dialog made, a saved\n"
                           "traffic log or --trace file, or a plain NMEA file (times before the\n"
                           "sentences or none); ends at its end with status 0")
            ->option_text("FILE")
            ->excludes(port)
            ->excludes(seconds);
    command.add_option_function<std::string>(
               "--speed",
               [options](const std::string& text) {
                   // Checked already: "max" or a positive number.
                   double value = 0;
                   if (text != "max") std::from_chars(text.data(), text.data() + text.size(), value);
                   options->speed = value;
               },
               "with --replay: follow the file's times N times as fast, N from 0.001 to\n"
               "1000000 (1 as recorded, 0.5 at half speed), or max: as fast as possible (the\n"
               "default, and for a file without times); anything else is a usage error (64)")
        ->option_text("N|max")
        ->check(SpeedCheck())
        ->needs(replay);
    AddPlainFlag(command, "--messages", options->messages,
                 "print each AIS message as it is decoded, one JSON object a line:\n"
                 "{\"class\":\"AIS\",\"type\":1,\"channel\":\"A\",\"mmsi\":...} and the fields it carried;\n"
                 "the summary is then the last line, {\"summary\": {...}} with the object --json\n"
                 "prints, so that standard output holds JSON lines only");
    AddJsonFlag(command, options->json,
                "print one object: own {mmsi, lat, lon, sog, cog, reports} or null, gps\n"
                "(fix, no-fix or unknown), vessels [{mmsi, kind, name, lat, lon, distanceNm, messages}],\n"
                "stations {heard, listed} (more are heard than listed once the table of " +
                    std::to_string(OnAirLimits{}.maxVessels) + " is full),\n"
                "alarms [{id, text, active}], texts [...], reception {ownPosition, sectors [{from, to,\n"
                "farthestNm, reports}], farthestNm, farthestBearing, reports, channelA, channelB,\n"
                "withoutOwnPosition, beyondRange, summary}, lines, badChecksum; with --replay also\n"
                "replay {lines, received, sent, notes, skipped, damaged}");
    command.add_option("--expect-mmsi", options->expectMmsi, "fail with status 3 unless an own report carries this MMSI")
        ->option_text("N")
        ->check(WholeNumberCheck("an MMSI", 0, Writable(kFieldMmsi).max));
    AddShareOption(command, options->share);
    command.footer(
        "Positions, speeds and courses are as the unit sent them: \"not available\" stays lat 91,\n"
        "lon 181, sog 102.3, cog 360. A ship with no position report yet has null lat and lon;\n"
        "distanceNm is null unless both it and the own station have a position.\n"
        "A replay's ages and messages a minute are the file's time, not the clock's; lines that are\n"
        "no sentence count as skipped, lines too long or broken as damaged, and neither stops it.\n"
        "A replay reaches --share's feed only when --share is given with it.\n"
        "On a terminal, standard error shows a status line while it runs (not while --trace writes\n"
        "there); SIGINT or SIGTERM ends it with the summary so far, then status 130 or 143.\n" +
        ExitStatusHelp({{kExitOk, "something was received, or a replay reached its file's end"},
                        {kExitOpenFailed, kShareOpenFailed},
                        {kExitTimeout, "nothing was received"},
                        {kExitDiffers, "with --expect-mmsi, no own report carried that MMSI"},
                        {kExitPortLost, {}},
                        {kExitUsage, "usage error (also a --trace or --replay FILE that cannot be used)"}}));
    return options;
}
