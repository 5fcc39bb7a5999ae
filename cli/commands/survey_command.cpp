// velmor-cli survey: the annual test of an installation. Reads the unit, listens to what it says
// on the air until every on-air item was heard (or --seconds), judges the form's items and writes
// the report the ship keeps on board.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include <dlfcn.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/on_air_session.h"
#include "cli/output.h"
#include "cli/output_target.h"
#include "cli/provision/provision_report.h"
#include "cli/trace_log.h"
#include "cli/write_flow.h"
#include "protocol/record_text.h"
#include "protocol/replies.h"
#include "protocol/writable_fields.h"
#include "survey/report_entry.h"
#include "survey/survey_run.h"
#include "tasks/write_rules.h"
#include "text/cp936.h"
#include "text/record_json.h"

// Long enough for a Class A's own static report, which comes every six minutes.
constexpr int kDefaultSurveySeconds = 360;
constexpr int kMaxSurveySeconds = 3600;

struct SurveyOptions {
    PortArgument port;
    int seconds = kDefaultSurveySeconds;
    bool writeCheck = false;
    std::string maker, model;
    std::string report;  // --report FILE.pdf; empty without it
    bool json = false;
    int timeoutMs = kDefaultReadTimeoutMs;
};

namespace {

using Json = nlohmann::ordered_json;

// A session that keeps the unit's own reports whole beside the tracker's summary.
class SurveySession : public OnAirSession {
public:
    ~SurveySession() override { Shutdown(); }
    void OnLineReceived(std::string_view line) override {
        OnAirSession::OnLineReceived(line);
        std::lock_guard lock(m_mutex);
        m_own.AddLine(line);
    }
    SurveyOwnReports Own() const {
        std::lock_guard lock(m_mutex);
        return m_own;
    }

private:
    mutable std::mutex m_mutex;
    SurveyOwnReports m_own;
};

Json ValueJson(const SurveyValue& v) {
    switch (v.kind) {
        case SurveyValue::Kind::kNone: return nullptr;
        case SurveyValue::Kind::kNumber:
            if (v.number == static_cast<double>(static_cast<int64_t>(v.number))) return static_cast<int64_t>(v.number);
            return v.number;
        case SurveyValue::Kind::kText: return v.text;
        case SurveyValue::Kind::kFields: {
            Json o = Json::object();
            for (const auto& [key, n] : v.fields) o[std::string(key)] = ValueJson(SurveyValue::Number(n));
            return o;
        }
    }
    return nullptr;
}

Json RunJson(const SurveyRun& run) {
    Json items = Json::array();
    for (const SurveyItemResult& r : run.items) {
        items.push_back({{"id", r.row->id},
                         {"name", r.row->name},
                         {"nameZh", r.row->nameZh},
                         {"status", SurveyStatusName(r.verdict.status)},
                         {"configured", ValueJson(r.verdict.configured)},
                         {"onAir", ValueJson(r.verdict.onAir)},
                         {"note", r.verdict.note}});
    }
    Json out;
    out["items"] = std::move(items);
    out["listenedSeconds"] = std::round(run.evidence.listenedSeconds * 10) / 10;
    const std::string version =
        run.evidence.read ? Cp936ToUtf8Lossy(RecordText(run.evidence.read->version)) : std::string();
    out["unit"] = {{"version", version}, {"port", run.port}};
    out["started"] = SurveyTimeText(run.startedUnix);
    out["remarks"] = SurveyRemarks(run.evidence);
    return out;
}

std::string RunText(const SurveyRun& run) {
    std::string out;
    for (const SurveyItemResult& r : run.items) {
        std::string line = std::string(r.row->id) + "  " + std::string(SurveyStatusName(r.verdict.status));
        line.resize(std::max<size_t>(line.size() + 1, 22), ' ');
        line += std::string(r.row->name) + ": ";
        const std::string conf = SurveyValueText(r.verdict.configured), air = SurveyValueText(r.verdict.onAir);
        if (!conf.empty()) line += "configured " + conf + "; ";
        if (!air.empty()) line += "on air " + air + "; ";
        out += line + r.verdict.note + "\n";
    }
    char listened[64];
    std::snprintf(listened, sizeof listened, "listened %.1f s\n", run.evidence.listenedSeconds);
    out += listened;
    for (const std::string& remark : SurveyRemarks(run.evidence)) out += "remark: " + remark + "\n";
    return out;
}

// How --write-check's Write fell short: read back otherwise, or not confirmed, and whether it was sent.
SurveyWriteShortfall WriteShortfall(const WriteFlowOutcome& o) {
    SurveyWriteShortfall s{.differs = o.result == WriteResult::kDiffers, .sent = o.sent, .detail = {}};
    if (s.differs) {
        s.detail = FieldKeys(o.differing);
    } else if (!o.missing.empty()) {
        s.detail = o.unconfirmed != 0 ? FieldKeys(o.unconfirmed) + ": " + o.missing : o.missing;
    } else if (o.unconfirmed != 0) {
        s.detail = FieldKeys(o.unconfirmed);
    } else {
        s.detail = o.timeoutMessage.empty() ? std::string("no read-back") : o.timeoutMessage;
    }
    while (!s.detail.empty() && s.detail.back() == '\n') s.detail.pop_back();
    return s;
}

// The progress line for a person at a terminal: which items still wait for the air.
class Progress {
public:
    explicit Progress(const CliContext& context)
        : m_on(::isatty(STDERR_FILENO) != 0 && (context.trace == nullptr || !context.trace->OnStandardError())) {}
    ~Progress() { Clear(); }
    void Tick(const SurveyOwnReports& own, const ReceptionReport& reception, double seconds) {
        if (!m_on) return;
        const auto now = std::chrono::steady_clock::now();
        if (m_drawn && now - m_last < std::chrono::seconds(1)) return;
        m_drawn = true;
        m_last = now;
        std::string waiting;
        for (const std::string& w : SurveyWaitingFor(own, reception)) waiting += (waiting.empty() ? "" : ", ") + w;
        ShowStatusLine("survey: listened " + std::to_string(static_cast<int>(seconds)) + " s; waiting for " +
                       (waiting.empty() ? std::string("nothing") : waiting));
    }
    void Clear() {
        if (m_drawn) ClearStatusLine();
        m_drawn = false;
    }

private:
    const bool m_on;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_last{};
};

// The report's module, from the one folder this program's own location gives. Without that
// location it loads nothing: a path relative to the working folder would run whatever is there.
SurveyReportEntry LoadReportModule(std::string& error) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof self || self[0] != '/') {
        error = "cannot write the report: velmor-cli cannot tell its own folder from /proc/self/exe, so it "
                "loads no report module";
        return nullptr;
    }
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + VELMOR_REPORT_MODULE_DIR + "/" + kSurveyReportModuleName;
    if (::access(path.c_str(), F_OK) != 0) {
        error = "cannot write the report: the report's module " + path + " is not installed";
        return nullptr;
    }
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        error = "cannot write the report: cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    const auto entry = reinterpret_cast<SurveyReportEntry>(::dlsym(module, kSurveyReportEntryName));
    if (entry == nullptr) error = "cannot write the report: " + path + " has no report in it";
    return entry;
}

}  // namespace

int RunSurvey(const SurveyOptions& options, const CliContext& context) {
    const int64_t started =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The report's file is made, and its module loaded, before the unit is touched: a report that
    // cannot be written stops here.
    ProvisionReport reportFile;
    SurveyReportEntry report = nullptr;
    if (!options.report.empty()) {
        std::string error;
        if (!reportFile.Create(options.report, error)) return Fail({kExitUsage, error});
        report = LoadReportModule(error);
        if (report == nullptr) return Fail({kExitOutputFailed, error});
    }
    SurveySession session;
    session.SetTrace(context.trace);
    if (std::optional<CliFailure> f = session.Open(options.port.address)) return Fail(*f);

    SurveyEvidence evidence;
    evidence.maker = options.maker;
    evidence.model = options.model;
    const std::chrono::milliseconds timeout(options.timeoutMs);
    if (options.writeCheck) {
        // The configuration as read goes back unchanged, and its read-back proves the way in.
        const WriteFlowOutcome outcome = RunWriteFlow(session, {}, timeout, 0);
        if (outcome.result == WriteResult::kTimeout && !outcome.sent) {
            if (InterruptWatch::StopDue()) return InterruptWatch::ExitStatus();
            return Fail({kExitTimeout,
                         outcome.timeoutMessage.empty() ? "the unit did not answer the Read" : outcome.timeoutMessage});
        }
        evidence.writeConfirmed = outcome.result == WriteResult::kOk;
        if (outcome.device) evidence.read = *outcome.device;
        if (!evidence.writeConfirmed) {
            evidence.writeShortfall = WriteShortfall(outcome);
            Warn("--write-check: " + SurveyWriteShortfallText(*evidence.writeShortfall));
        }
    } else if (std::optional<CliFailure> f = session.Read(timeout)) {
        return Fail(*f);
    }
    if (!evidence.read) evidence.read = session.ReadRecord();
    evidence.readWhole = SurveyReadWhole(session.ReadReceipt());

    // Listening sends nothing; it ends once every on-air item was heard, at --seconds, or at a stop.
    const auto listenStart = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - listenStart).count();
    };
    Progress progress(context);
    session.Listen(std::chrono::seconds(options.seconds), [&] {
        const SurveyOwnReports own = session.Own();
        const ReceptionReport reception = session.Snapshot().reception;
        progress.Tick(own, reception, seconds());
        return own.OnAirComplete(reception);
    });
    evidence.listenedSeconds = seconds();
    session.Shutdown();
    progress.Clear();
    evidence.own = session.Own();
    evidence.air = session.Snapshot();

    // What was heard until now is reported, also after a stop.
    const SurveyRun run = MakeSurveyRun(std::move(evidence), options.port.text, started);
    PrintOut(options.json ? JsonLine(RunJson(run)) : RunText(run));
    if (report != nullptr) {
        std::string pdf, error;
        if (!report(run, pdf, error) || !reportFile.Commit(pdf, error)) {
            Report({kExitOutputFailed, error});
            if (InterruptWatch::StopDue()) return InterruptWatch::ExitStatus();
            return kExitOutputFailed;
        }
    }
    if (std::optional<CliFailure> lost = session.LostPort(kExitPortLost)) return Fail(*lost);
    if (InterruptWatch::StopDue()) return InterruptWatch::ExitStatus();
    if (AnySurveyFail(run.items)) return Fail({kExitDiffers, "an item of the survey failed"});
    return kExitOk;
}

std::shared_ptr<SurveyOptions> AddSurveyOptions(CLI::App& command) {
    auto options = std::make_shared<SurveyOptions>();
    command.description(
        "The annual test of an AIS installation: reads the unit, listens to its own reports on the\n"
        "air (sending nothing) until each on-air item was heard, and judges the test form's items:\n"
        "pass, warn, fail, not-heard, needs-instrument or for-inspector. Items 5.4 and 5.5 are judged\n"
        "over the configuration port.");
    AddPortOption(command, options->port, "COM1..COM20, a device path, rfc2217://HOST:PORT or socket://HOST:PORT")
        ->required();
    command
        .add_option("--seconds", options->seconds,
                    "listen at most this long (default " + std::to_string(kDefaultSurveySeconds) +
                        ": a Class A's own static report comes every six minutes)")
        ->option_text("N")
        ->check(CLI::Range(1, kMaxSurveySeconds));
    AddPlainFlag(command, "--write-check", options->writeCheck,
                 "write the configuration back unchanged and read it back: 5.5 passes only then");
    command.add_option("--maker", options->maker, "the transponder's maker, for 1.1")->option_text("TEXT");
    command.add_option("--model", options->model, "the transponder's model, for 1.1")->option_text("TEXT");
    command
        .add_option_function<std::string>(
            "--report",
            [options](const std::string& path) {
                options->report = path;
                NoteCommandFile("--report", path, FileRole::kWrite);
            },
            "write the installation report, a PDF of A4 pages, to FILE (beside it under a\n"
            "temporary name, then renamed; never over a link, a device or a FIFO)")
        ->option_text("FILE.pdf");
    AddJsonFlag(command, options->json,
                "print one object: items [{id, name, nameZh, status, configured, onAir, note}],\n"
                "listenedSeconds, unit {version, port}, started (UTC), remarks [...]");
    AddTimeoutOption(command, options->timeoutMs,
                     "how long to wait for the VSD reply that ends the read (default " +
                         std::to_string(kDefaultReadTimeoutMs) + ")");
    command.footer(
        "On a terminal, standard error shows which items still wait for the air. SIGINT or SIGTERM\n"
        "ends the listening: what was heard is printed and reported, then status 130 or 143.\n" +
        ExitStatusHelp({{kExitOk, "no item failed"},
                        {kExitTimeout, "the unit did not answer the Read"},
                        {kExitDiffers, "an item failed"},
                        {kExitPortLost, {}},
                        {kExitUsage, "usage error (also a --report or --trace FILE that cannot be used)"},
                        {kExitOutputFailed, "output cannot be written (standard output, the trace, the report)"}}));
    return options;
}
