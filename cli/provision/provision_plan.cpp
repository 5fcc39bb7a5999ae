#include "cli/provision/provision_plan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>

#include "cli/edit_file.h"
#include "cli/edit_hints.h"
#include "cli/provision/plan_csv.h"
#include "text/escaped_text.h"
#include "link/device_identity.h"
#include "link/port_identity.h"
#include "link/port_address.h"

namespace {

// Far beyond any bench of units; a bigger file is a mistake, not a plan.
constexpr size_t kMaxPlanSize = 16u << 20;

// Compared exactly after trimming: "Port" is not accepted as this column, only answered with a
// hint by Suggestion.
constexpr std::string_view kPortColumn = "port";

// Collects the faults with their lines and hands them over in file order.
class Problems {
public:
    // Keeps a reference, so the PlanCheck must outlive this object. The status is set as faults
    // are added, but the messages reach the check only through Finish.
    explicit Problems(PlanCheck& check) : m_check(check) {}
    // Hands the faults over; call once, before the check is returned.
    void Finish() {
        std::stable_sort(m_found.begin(), m_found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [line, message] : m_found) m_check.problems.push_back(std::move(message));
        m_found.clear();
    }
    // A copy would hold its own list of faults for the same check, and finishing both would report
    // them twice.
    Problems(const Problems&) = delete;
    Problems& operator=(const Problems&) = delete;

    void Usage(int line, std::string message) { Add(line, kExitUsage, std::move(message)); }
    void Refused(int line, std::string message) { Add(line, kExitBadValue, std::move(message)); }
    void Add(int line, int status, std::string message) {
        m_found.emplace_back(line, std::move(message));
        // A plan whose shape is wrong is a usage error even when its values are wrong too.
        if (m_check.status != kExitUsage) m_check.status = status;
    }
    bool Any() const { return !m_found.empty(); }

private:
    PlanCheck& m_check;
    std::vector<std::pair<int, std::string>> m_found;
};

// "port, mmsi" as typed by hand: spaces and tabs around a header name or a cell mean nothing.
std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    // A cell of nothing but blanks counts as empty. Otherwise the length runs from the first to
    // the last other character: in " mmsi\t" these are at 1 and 4, which gives 4 characters.
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Each key brings its own ", " in front, so putting the port column first needs no special case.
std::string AllKeys() {
    std::string all;
    for (const WritableField& w : kWritableFields) all += ", " + std::string(w.key);
    return std::string(kPortColumn) + all;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    // The unsigned char matters: tolower is undefined for negative values, which bytes of UTF-8
    // text can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A spreadsheet's "MMSI" or "Call sign" header is nearly right: say which key was meant.
std::string Suggestion(std::string_view column) {
    std::string squeezed;
    for (const char c : Lowered(column)) {
        // "Call sign", "call_sign" and "CALL-SIGN" all become "callsign". The keys are lowered but
        // not squeezed, so a key that held one of these separators itself would not be suggested.
        if (c != ' ' && c != '_' && c != '-') squeezed += c;
    }
    if (squeezed == kPortColumn) return " (did you mean 'port'?)";
    for (const WritableField& w : kWritableFields) {
        if (Lowered(w.key) == squeezed) return " (did you mean '" + std::string(w.key) + "'?)";
    }
    return "";
}

// The row's MMSI as it will be written: the last edit of it wins.
std::optional<uint32_t> WrittenMmsi(const std::vector<FieldEdit>& edits) {
    std::optional<uint32_t> mmsi;
    for (const FieldEdit& e : edits) {
        // Fields are told apart by address, so an edit has to point at the table's own entry.
        // Template edits come first in the list, so a row's own MMSI replaces the template's.
        if (e.field == &Writable(kFieldMmsi)) mmsi = e.number;
    }
    return mmsi;
}

}  // namespace

PlanCheck CheckPlan(std::string_view text, const std::string& name, const std::vector<FieldEdit>& templateEdits,
                    bool strict, ProvisionPlan& out) {
    out = ProvisionPlan{};
    PlanCheck check;
    Problems problems(check);
    const PlanCsv csv = ParsePlanCsv(text);
    for (const PlanCsvError& e : csv.errors) problems.Refused(e.line, name + ":" + std::to_string(e.line) + ": " + e.message);
    if (csv.header.empty()) {
        problems.Finish();
        return check;
    }

    // The header: `port` once, every other column a writable field, none twice.
    int portColumn = -1;
    std::vector<const WritableField*> columns(csv.header.size(), nullptr);
    std::map<std::string, size_t> seen;
    const std::string headerAt = name + ":" + std::to_string(csv.headerLine) + ": ";
    for (size_t i = 0; i < csv.header.size(); ++i) {
        const std::string column = Trimmed(csv.header[i]);
        if (!seen.emplace(column, i).second) {
            problems.Usage(csv.headerLine, headerAt + "the column '" + EscapeControls(column) + "' is given twice");
            continue;
        }
        if (column == kPortColumn) {
            portColumn = static_cast<int>(i);
        } else if ((columns[i] = FindWritableField(column)) == nullptr) {
            problems.Usage(csv.headerLine, headerAt + "'" + EscapeControls(column) + "' is not a column of a plan" +
                                               Suggestion(column) + "; the columns are " + AllKeys());
        }
    }
    if (portColumn < 0) problems.Usage(csv.headerLine, headerAt + "the plan has no 'port' column: every row needs a port");

    std::map<uint32_t, int> rowOfMmsi;
    for (const PlanCsvRow& r : csv.rows) {
        const std::string at = name + ":" + std::to_string(r.line) + ": row " + std::to_string(r.row) + ": ";
        PlanRow row;
        row.row = r.row;
        row.line = r.line;
        row.edits = templateEdits;
        bool good = true;
        for (size_t i = 0; i < r.cells.size(); ++i) {
            const std::string cell = Trimmed(r.cells[i]);
            if (static_cast<int>(i) == portColumn) {
                row.port = cell;
                // A path ends at its first NUL: the row would open a port other than the one written.
                if (cell.find('\0') != std::string::npos) {
                    problems.Refused(r.line,
                                     at + "port: '" + EscapeControls(cell) + "' holds a NUL byte, which no device path can");
                    good = false;
                    continue;
                }
                PortAddressParse target = ParsePortAddress(cell);
                if (cell.empty() || !target.address) {
                    problems.Refused(r.line, at + "port: " + (cell.empty() ? std::string("empty: every row needs a port") : target.problem));
                    good = false;
                    continue;
                }
                row.target = std::move(*target.address);
                row.device = row.target.Where();
                row.portKey = row.device;  // made one per unit below, once every row is in
                continue;
            }
            if (columns[i] == nullptr || cell.empty()) continue;  // unknown column: told once, above
            FieldEdit edit;
            const WritableField& field = *columns[i];
            if (const std::optional<EditProblem> p =
                    field.isText() ? EditFromUtf8(field, cell, edit) : EditFromDecimalText(field, cell, edit)) {
                problems.Refused(r.line, at + p->message);
                good = false;
                continue;
            }
            row.edits.push_back(std::move(edit));
        }
        if (!good) continue;
        row.mmsi = WrittenMmsi(row.edits);
        for (const FieldHint& h : EditWarnings(row.edits)) {
            const std::string line = at + HintLine(h);
            if (strict) {
                problems.Refused(r.line, line + " (refused by --strict)");
            } else {
                out.warnings.push_back(line);
            }
        }
        if (row.mmsi && *row.mmsi != 0) {
            const auto [first, fresh] = rowOfMmsi.emplace(*row.mmsi, row.row);
            if (!fresh) {
                out.warnings.push_back(at + "mmsi: " + std::to_string(*row.mmsi) + " is also written by row " +
                                       std::to_string(first->second) + "; two units with one MMSI cannot both be told apart");
            }
        }
        out.rows.push_back(std::move(row));
    }
    // COM1 and its device, a link and its target, a host and its address: one unit, one key.
    std::vector<PortAddress> ports;
    for (const PlanRow& row : out.rows) ports.push_back(row.target);
    const std::vector<size_t> same = SameUnits(ports);
    for (size_t i = 0; i < out.rows.size(); ++i) out.rows[i].portKey = "unit " + std::to_string(same[i]);
    if (!problems.Any() && out.rows.empty()) problems.Refused(csv.headerLine, name + ": the plan has no rows");
    if (problems.Any()) out.rows.clear();
    problems.Finish();
    return check;
}

PlanCheck LoadPlan(const std::string& planPath, const std::optional<std::string>& templatePath, bool strict,
                   ProvisionPlan& out) {
    out = ProvisionPlan{};
    PlanCheck check;
    std::vector<FieldEdit> templateEdits;
    if (templatePath) {
        // A template that fails does not end the load. The plan is still read and checked, so the
        // faults of both appear together.
        if (std::optional<CliFailure> f = LoadEditsFromFile(*templatePath, templateEdits)) {
            // One line for each problem of the template.
            std::stringstream lines(f->message);
            for (std::string line; std::getline(lines, line);) check.problems.push_back(line);
            check.status = f->status;
        }
    }

    std::string text;
    FILE* file = std::fopen(planPath.c_str(), "rb");
    if (file == nullptr) {
        check.problems.push_back(planPath + ": cannot read the plan: " + std::strerror(errno));
        check.status = kExitUsage;
        return check;
    }
    char chunk[65536];
    size_t n = 0;
    bool tooLarge = false;
    while (!tooLarge && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, n);
        // Exactly 16,777,216 bytes still pass; one more is too large. The loop stops there, so at
        // most one chunk beyond the limit is held in memory. The message below spells out the 16
        // MiB and has to change with the constant.
        tooLarge = text.size() > kMaxPlanSize;
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    std::fclose(file);
    if (failed || tooLarge) {
        check.problems.push_back(planPath + (failed ? ": cannot read the plan: " + std::string(std::strerror(error))
                                                    : ": larger than 16 MiB, not a plan"));
        check.status = failed ? kExitUsage : kExitBadValue;
        return check;
    }

    PlanCheck rows = CheckPlan(text, EscapeControls(planPath), templateEdits, strict, out);
    check.problems.insert(check.problems.end(), rows.problems.begin(), rows.problems.end());
    // A usage error in the plan outranks the template's status. Otherwise the template's failure
    // stands, even when the plan itself is good.
    if (check.status == kExitOk || rows.status == kExitUsage) check.status = rows.status;
    // CheckPlan does not know of the template's problems and may have returned rows; they must not
    // run with edits that failed to load.
    if (!check.problems.empty()) out.rows.clear();
    return check;
}
