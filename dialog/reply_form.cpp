#include "dialog/reply_form.h"

#include <cstdio>

#include "res/control_ids.h"
#include "form/field_boxes.h"
#include "protocol/record_text.h"
#include "protocol/writable_fields.h"

namespace {

FormUpdate Text(int id, std::string_view text) { return {id, false, 0, std::string(text)}; }
FormUpdate Check(int id, int check) { return {id, true, check, {}}; }

}  // namespace

// A switch: the first button of its group is set first, then the second, whichever goes on. A
// number: its box gets it zero-filled to the row's digits, as a signed decimal.
void ShowField(WritableFieldId id, const DeviceConfig& d, std::vector<FormUpdate>& out) {
    const WritableField& f = Writable(id);
    const FieldBoxes& boxes = BoxesOf(id);
    if (f.isText()) {
        out.push_back(Text(boxes.ids[0], f.text(d)));
    } else if (f.kind == FieldKind::kSwitch) {
        const int first = f.number(d) == 0 ? 1 : 0;
        out.push_back(Check(boxes.ids[0], first));
        out.push_back(Check(boxes.ids[1], 1 - first));
    } else {
        char text[20];
        const int n = std::snprintf(text, sizeof text, "%0*d", int{f.digits}, static_cast<int>(f.number(d)));
        out.push_back(Text(boxes.ids[0], std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0)));
    }
}

// A reply shows its texts first and then its numbers, each in the table's order: the static data
// is the name, the call sign, then A to D.
std::vector<FormUpdate> FormUpdatesFor(ReplyKind kind, const DeviceConfig& d) {
    std::vector<FormUpdate> out;
    if (kind == ReplyKind::kVsd) return out;  // it ends the cycle, which shows the ship type
    if (kind == ReplyKind::kVer) {  // the version, shown and never written
        out.push_back(Text(IDC_VERSION, RecordText(d.version)));
        return out;
    }
    out.reserve(6);  // the most a reply makes: SSD's name, call sign and four distances
    for (const bool texts : {true, false}) {
        for (const WritableField& f : kWritableFields) {
            if (f.reply == kind && f.isText() == texts) ShowField(IdOf(f), d, out);
        }
    }
    return out;
}
