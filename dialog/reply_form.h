// What each reply from the unit changes on the form, in the order the changes are made: the one
// place where the receive side's record meets the form's controls.
#pragma once

#include <string>
#include <vector>

#include "link/receive_loop.h"
#include "protocol/writable_fields.h"

struct FormUpdate {
    int id;
    bool isCheck;      // true: set the radio button's check to `check`; false: set the text
    int check;
    std::string text;  // code page 936 bytes

    bool operator==(const FormUpdate&) const = default;
};

// The updates for one reply, from the record as the parser left it. A VSD reply has none here:
// it ends the cycle (the dialog's OnVoyageData).
std::vector<FormUpdate> FormUpdatesFor(ReplyKind kind, const DeviceConfig& device);

// The updates that show one writable field's value in its boxes, appended to `out`.
void ShowField(WritableFieldId field, const DeviceConfig& device, std::vector<FormUpdate>& out);
