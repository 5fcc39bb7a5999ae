// The thirteen fields that a write takes from the user (as the dialog takes them from its form),
// their bounds, and the checked values that --set and --from turn into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "cli/exit_status.h"
#include "protocol/device_config.h"

struct FieldEdit;

struct WritableField {
    std::string_view name;  // as in DeviceConfig and in the JSON view
    bool isText;
    uint32_t max;           // numbers: the largest value; texts: the most bytes in code page 936
    void (*store)(DeviceConfig&, const FieldEdit&);
};

// One value, already checked, ready to store into a record.
struct FieldEdit {
    const WritableField* field = nullptr;
    uint32_t number = 0;
    std::string gbk;  // a text's bytes in code page 936
};

// The writable field of that exact name, or null.
const WritableField* FindWritableField(std::string_view name);

// "FIELD=VALUE" from --set. A field that is not writable is a usage error; a value out of
// bounds, not a number, or a text that code page 936 cannot hold is a refused value.
std::optional<CliFailure> EditFromAssignment(std::string_view assignment, FieldEdit& out);

// A value from a --from file for a writable field: numbers must be JSON numbers, texts strings.
std::optional<CliFailure> EditFromJson(const WritableField& field, const nlohmann::ordered_json& value, FieldEdit& out);

inline void ApplyEdit(const FieldEdit& edit, DeviceConfig& device) { edit.field->store(device, edit); }
