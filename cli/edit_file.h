// --from FILE: a JSON object in the record's format (text/record_json.h), such as the output of
// `read --json`, whose writable fields become edits; the record's read-only fields are ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/field_edits.h"

// Appends the file's edits to `out` in the file's order. A file that cannot be read is a usage
// error; every other problem (not JSON, an unknown key, a refused value) is a refused value, and
// the failure's message names each one on a line of its own. The fields in `setElsewhere` (by
// --set) are not taken from the file, so a value there that the unit reported out of bounds
// stands in nobody's way.
std::optional<CliFailure> LoadEditsFromFile(const std::string& path, std::vector<FieldEdit>& out,
                                            FieldSet setElsewhere = 0);
