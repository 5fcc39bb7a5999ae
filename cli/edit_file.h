// --from FILE: a JSON object, such as the output of `read --json`, whose writable fields become
// edits. Other keys are ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/field_edits.h"

// Appends the file's edits to `out` in the file's order. A file that cannot be read is a usage
// error; a file that is not a JSON object, or holds a refused value, is a refused value.
std::optional<CliFailure> LoadEditsFromFile(const std::string& path, std::vector<FieldEdit>& out);
