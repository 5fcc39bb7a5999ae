/*
 * Splits a --set assignment and lets the shared checks make the edit, and writes the help on what
 * can be assigned. Both read kWritableFields, so the error message and the help name the same
 * fields.
 */
#include "cli/field_edits.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "protocol/wire_text.h"

std::optional<CliFailure> EditFromAssignment(std::string_view assignment, FieldEdit& out) {
    const size_t eq = assignment.find('=');
    // Cuts at the first '=', so "a=b=c" gives the value "b=c". Without one, the whole text is the
    // name and the value is empty.
    const std::string_view name = assignment.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : assignment.substr(eq + 1);
    const WritableField* f = FindWritableField(name);
    if (f == nullptr) {
        std::string all;
        for (const WritableField& w : kWritableFields) all += (all.empty() ? "" : ", ") + std::string(w.key);
        return CliFailure{kExitUsage, "'" + std::string(name) + "' is not a writable field; those are " + all};
    }
    if (std::optional<EditProblem> p = EditFromDecimalText(*f, value, out)) return CliFailure{kExitBadValue, p->message};
    return std::nullopt;
}

std::string WritableFieldsHelp() {
    // Fields with the same bounds share a line, in the order the table first names them.
    std::vector<std::pair<std::string, std::string>> lines;  // names, bounds
    for (const WritableField& f : kWritableFields) {
        std::string bounds = FieldBounds(f);
        // Halved for characters of two bytes: a maximum of 20 reads as 10.
        if (f.isText()) bounds += " (" + std::to_string(f.max / 2) + " Chinese characters)";
        auto same = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.second == bounds; });
        if (same == lines.end()) {
            lines.emplace_back(std::string(f.key), std::move(bounds));
        } else {
            same->first += ", " + std::string(f.key);
        }
    }
    std::string out;
    std::string texts;
    for (const auto& [names, bounds] : lines) {
        std::string line = "  " + names;
        // Bounds start at column 26, or two spaces after longer names: 10 characters of names are
        // padded to 26, but 30 make 32 with the indent and then 34.
        line.resize(std::max<size_t>(line.size() + 2, 26), ' ');
        out += line + bounds + "\n";
    }
    for (const WritableField& f : kWritableFields) {
        if (f.isText()) texts += (texts.empty() ? "" : " and ") + std::string(f.key);
    }
    std::string breakers;
    // The std::string is needed: a plain literal plus a char would move a pointer.
    for (const char c : kFieldBreakers) breakers += std::string(breakers.empty() ? "" : " ") + c;
    return out + "  " + texts + " hold none of " + breakers + ", which would end the field in the sentence\n";
}
