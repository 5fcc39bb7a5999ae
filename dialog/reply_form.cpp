/*
 * Turns a reply's record into a list of control updates without touching a widget, so the receive
 * thread can build it; CvelmorDlg then applies the list in order. ShowFields draws on the same
 * lists and keeps only the updates whose control IDs belong to the fields it was asked for.
 */
#include "dialog/reply_form.h"

#include <cstdio>

#include "res/control_ids.h"
#include "protocol/record_text.h"

namespace {

FormUpdate Text(int id, std::string_view text) { return {id, false, 0, std::string(text)}; }
FormUpdate Check(int id, int check) { return {id, true, check, {}}; }

// The longest int, -2147483648, takes 11 characters, so 20 leave room for the zero-padded formats
// used here: 1234 with %09d gives 000001234. A failed snprintf gives an empty text.
FormUpdate Number(int id, const char* format, int value) {
    char text[20];
    const int n = std::snprintf(text, sizeof text, format, value);
    return Text(id, std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0));
}

}  // namespace

// The first button of the group is set first, then the second, whichever goes on.
void ShowTxSwitch(const DeviceConfig& d, std::vector<FormUpdate>& out) {
    const int on = d.txSwitch == 0 ? 1 : 0;
    out.push_back(Check(IDC_TX_ON, on));
    out.push_back(Check(IDC_TX_OFF, 1 - on));
}

// Mode 0 gives SO-TDMA 1 and CS-TDMA 0; any other value turns CS-TDMA on, so exactly one button is
// on.
void ShowTdmaMode(const DeviceConfig& d, std::vector<FormUpdate>& out) {
    const int so = d.tdmaMode == 0 ? 1 : 0;
    out.push_back(Check(IDC_SOTDMA, so));
    out.push_back(Check(IDC_CSTDMA, 1 - so));
}

void ShowStaticData(const DeviceConfig& d, std::vector<FormUpdate>& out) {
    out.push_back(Text(IDC_NAME, RecordText(d.name)));
    out.push_back(Text(IDC_CALLSIGN, RecordText(d.callSign)));
    out.push_back(Number(IDC_DIM_A, "%d", d.dimA));
    out.push_back(Number(IDC_DIM_B, "%d", d.dimB));
    out.push_back(Number(IDC_DIM_C, "%d", d.dimC));
    out.push_back(Number(IDC_DIM_D, "%d", d.dimD));
}

std::vector<FormUpdate> FormUpdatesFor(ReplyKind kind, const DeviceConfig& d) {
    std::vector<FormUpdate> out;
    out.reserve(6);  // the most a reply makes: SSD's name, call sign and four distances
    switch (kind) {
        case ReplyKind::kMid:
            out.push_back(Number(IDC_MMSI, "%09d", static_cast<int>(d.mmsi)));
            out.push_back(Number(IDC_IMO, "%09d", static_cast<int>(d.imo)));
            break;
        case ReplyKind::kDbg: ShowTxSwitch(d, out); break;
        case ReplyKind::kMod: ShowTdmaMode(d, out); break;
        case ReplyKind::kNet: out.push_back(Number(IDC_GROUPID, "%03d", static_cast<int>(d.groupId))); break;
        case ReplyKind::kVer: out.push_back(Text(IDC_VERSION, RecordText(d.version))); break;
        case ReplyKind::kSrt: out.push_back(Number(IDC_SART, "%09d", static_cast<int>(d.sartNumber))); break;
        case ReplyKind::kSsd: ShowStaticData(d, out); break;
        // Voyage data makes no update here: OnReply calls OnVoyageData after it, and ShowFields
        // writes the ship type itself.
        case ReplyKind::kVsd: break;
    }
    return out;
}
