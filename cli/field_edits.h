// The checked values that --set turns into, for the writable fields of the record. The checks
// themselves, and FieldEdit, are shared with the dialog in text/record_json.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "text/record_json.h"

// "FIELD=VALUE" from --set. A field that is not writable is a usage error; a value out of
// bounds, not a number, or a text that code page 936 cannot hold is a refused value.
std::optional<CliFailure> EditFromAssignment(std::string_view assignment, FieldEdit& out);

// The writable fields and their bounds, one line per set of fields with equal bounds, for help.
std::string WritableFieldsHelp();
