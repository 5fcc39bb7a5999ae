// Plausibility hints for the writable fields of a DeviceConfig: what a value says (the kind of
// station an MMSI belongs to, a ship type's name) and what cannot be right (a wrong IMO check
// digit, a MID no country holds, a name AIS cannot send). Hints never block anything by
// themselves; a caller that wants to refuse implausible values asks AnyImplausible.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocol/device_config.h"

enum class HintSeverity : unsigned char {
    kInfo,     // describes the value
    kWarning,  // the value is implausible
};

struct FieldHint {
    std::string_view field;  // the field's JSON key ("mmsi", "dimC", ...): static storage
    HintSeverity severity = HintSeverity::kInfo;
    std::string english;
    std::string chinese;  // UTF-8

    bool operator==(const FieldHint&) const = default;
};

// Turns the record's code page 936 bytes into UTF-8, for naming the characters of a name or call
// sign in a hint. Without one, bytes above 0x7F are named as hex escapes (\xD6\xD0).
using Cp936Decoder = std::string (*)(std::string_view cp936);

// Hints for mmsi, imo, callSign, name, dimA..dimD, shipType and sartNumber, grouped by field in
// that order. The other fields have none.
std::vector<FieldHint> HintsFor(const DeviceConfig& device, Cp936Decoder decode = nullptr);

// True when any hint is a warning.
bool AnyImplausible(const std::vector<FieldHint>& hints);
