// The checked values that --set and --from turn into, for the writable fields of the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "cli/exit_status.h"
#include "protocol/device_config.h"
#include "protocol/writable_fields.h"

// One value, already checked, ready to store into a record.
struct FieldEdit {
    const WritableField* field = nullptr;
    uint32_t number = 0;
    std::string gbk;  // a text's bytes in code page 936
};

// "FIELD=VALUE" from --set. A field that is not writable is a usage error; a value out of
// bounds, not a number, or a text that code page 936 cannot hold is a refused value.
std::optional<CliFailure> EditFromAssignment(std::string_view assignment, FieldEdit& out);

// A value from a --from file for a writable field: numbers must be JSON numbers, texts strings.
std::optional<CliFailure> EditFromJson(const WritableField& field, const nlohmann::ordered_json& value, FieldEdit& out);

void ApplyEdit(const FieldEdit& edit, DeviceConfig& device);

// The writable fields and their bounds, one line each, for the help text.
std::string WritableFieldsHelp();
