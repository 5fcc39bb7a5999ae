#include "edit_file.h"

std::optional<CliFailure> LoadEditsFromFile(const std::string& path, std::vector<FieldEdit>& out) {
    RecordEdits read = EditsFromJsonFile(path);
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
    return failure;
}
