#include "edit_file.h"

#include <algorithm>

std::optional<CliFailure> LoadEditsFromFile(const std::string& path, std::vector<FieldEdit>& out,
                                            FieldSet setElsewhere) {
    RecordEdits read = EditsFromJsonFile(path, setElsewhere);
    if (read.ok()) {
        out.insert(out.end(), read.edits.begin(), read.edits.end());
        return std::nullopt;
    }
    CliFailure failure{kExitBadValue, {}};
    for (const EditProblem& p : read.problems) {
        if (p.kind == EditProblemKind::kUnreadable) failure.status = kExitUsage;
        if (!failure.message.empty()) failure.message += '\n';
        failure.message += "--from " + path + ": " + p.message;
    }
    // A unit may report values beyond its own bounds, and read --json keeps them as reported.
    const bool outOfBounds = std::any_of(read.problems.begin(), read.problems.end(),
                                         [](const EditProblem& p) { return p.kind == EditProblemKind::kOutOfBounds; });
    if (outOfBounds) {
        failure.message += "\n--from " + path + ": if read --json wrote this file, the unit reported that value;"
                           " give the field a value in bounds with --set to write the rest";
    }
    return failure;
}
