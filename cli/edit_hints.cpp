#include "cli/edit_hints.h"

#include <algorithm>
#include <array>

#include "text/cp936.h"

namespace {

constexpr std::array<WritableFieldId, 4> kDistances = {kFieldDimA, kFieldDimB, kFieldDimC, kFieldDimD};

bool IsDistance(const WritableField& f) {
    // Compares addresses, so `f` has to be the table's own element; a copy would never match.
    return std::any_of(kDistances.begin(), kDistances.end(), [&](WritableFieldId id) { return &Writable(id) == &f; });
}

// Companions that no distance rule objects to: a long hull (A, B at their bound) and a narrow
// beam (C, D 1), so that one distance set alone earns only its own hints.
DeviceConfig NeutralDistances() {
    DeviceConfig d;
    Writable(kFieldDimA).setNumber(d, Writable(kFieldDimA).max);
    Writable(kFieldDimB).setNumber(d, Writable(kFieldDimB).max);
    d.dimC = d.dimD = 1;
    return d;
}

}  // namespace

std::vector<FieldHint> EditWarnings(const std::vector<FieldEdit>& edits) {
    DeviceConfig wanted;
    FieldSet set = 0;
    for (const FieldEdit& e : edits) {
        ApplyEdit(e, wanted);
        set |= FieldBit(*e.field);
    }
    const auto isSet = [&](const WritableField& f) { return (set & FieldBit(f)) != 0; };
    const bool allDistances =
        std::all_of(kDistances.begin(), kDistances.end(), [&](WritableFieldId id) { return isSet(Writable(id)); });

    std::vector<FieldHint> out;
    const auto keep = [&](const FieldHint& h, const WritableField& f) {
        if (h.severity == HintSeverity::kWarning && h.field == f.key) out.push_back(h);
    };
    for (const FieldHint& h : HintsFor(wanted, Cp936ToUtf8Lossy)) {
        const WritableField* f = FindWritableField(h.field);
        if (f == nullptr || !isSet(*f) || (IsDistance(*f) && !allDistances)) continue;
        keep(h, *f);
    }
    if (!allDistances) {
        for (const WritableFieldId id : kDistances) {
            const WritableField& f = Writable(id);
            if (!isSet(f)) continue;
            DeviceConfig alone = NeutralDistances();
            f.setNumber(alone, f.number(wanted));
            for (const FieldHint& h : HintsFor(alone, Cp936ToUtf8Lossy)) keep(h, f);
        }
    }
    return out;
}

std::string HintLine(const FieldHint& hint) { return std::string(hint.field) + ": " + hint.english; }
