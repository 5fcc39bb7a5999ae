/*
 * Turns a JSON file into edits, all or nothing: either the whole set goes after what `out` already
 * holds, or the reader's problems are folded into one failure and `out` stays as it was.
 */
#include "cli/edit_file.h"

#include "text/escaped_text.h"

std::optional<CliFailure> LoadEditsFromFile(const std::string& path, std::vector<FieldEdit>& out,
                                            FieldSet setElsewhere) {
    RecordEdits read = EditsFromJsonFile(path, setElsewhere);
    if (read.ok()) {
        out.insert(out.end(), read.edits.begin(), read.edits.end());
        return std::nullopt;
    }
    CliFailure failure{kExitBadValue, {}};
    for (const EditProblem& p : read.problems) {
        // One unreadable problem makes the status 64 for the whole failure; otherwise it stays 65.
        if (p.kind == EditProblemKind::kUnreadable) failure.status = kExitUsage;
        if (!failure.message.empty()) failure.message += '\n';
        failure.message += "--from " + EscapeControls(path) + ": " + p.message;
        // A unit may report values beyond its own bounds, and read --json keeps them as reported.
        if (p.kind == EditProblemKind::kOutOfBounds) {
            failure.message += " (if read --json wrote the file, the unit reported it: give " + p.key + " with --set)";
        }
    }
    return failure;
}
