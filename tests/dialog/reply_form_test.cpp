// What each reply changes on the form, in the order the changes are made: the boxes, the number
// formats and the radio pairs, from the record as the parser left it.
#include <gtest/gtest.h>

#include <ostream>

#include "dialog/reply_form.h"
#include "protocol/writable_fields.h"
#include "res/control_ids.h"

void PrintTo(const FormUpdate& u, std::ostream* os) {
    *os << "{" << u.id << (u.isCheck ? " check " + std::to_string(u.check) : " \"" + u.text + "\"") << "}";
}

namespace {

FormUpdate Text(int id, const char* text) { return {id, false, 0, text}; }
FormUpdate Check(int id, int check) { return {id, true, check, {}}; }

TEST(ReplyForm, EachReplyShowsItsFieldsInTheFormsOrderAndFormat) {
    DeviceConfig d;
    d.mmsi = 2579;
    d.imo = 0;
    d.groupId = 7;
    d.sartNumber = 970012345;
    d.txSwitch = 1;
    d.tdmaMode = 0;
    d.dimA = 511;
    d.dimB = 20;
    d.dimC = 3;
    d.dimD = 0;
    d.shipType = 30;
    Writable(kFieldName).setText(d, "SEA STAR");
    Writable(kFieldCallSign).setText(d, "BX123");
    const struct {
        ReplyKind kind;
        std::vector<FormUpdate> updates;
    } cases[] = {
        {ReplyKind::kMid, {Text(IDC_MMSI, "000002579"), Text(IDC_IMO, "000000000")}},
        {ReplyKind::kDbg, {Check(IDC_TX_ON, 0), Check(IDC_TX_OFF, 1)}},
        {ReplyKind::kMod, {Check(IDC_SOTDMA, 1), Check(IDC_CSTDMA, 0)}},
        {ReplyKind::kNet, {Text(IDC_GROUPID, "007")}},
        {ReplyKind::kVer, {Text(IDC_VERSION, "")}},
        {ReplyKind::kSrt, {Text(IDC_SART, "970012345")}},
        {ReplyKind::kSsd,
         {Text(IDC_NAME, "SEA STAR"), Text(IDC_CALLSIGN, "BX123"), Text(IDC_DIM_A, "511"), Text(IDC_DIM_B, "20"),
          Text(IDC_DIM_C, "3"), Text(IDC_DIM_D, "0")}},
        {ReplyKind::kVsd, {}},  // it ends the cycle, which shows the ship type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ReplyName(c.kind));
        EXPECT_EQ(FormUpdatesFor(c.kind, d), c.updates);
    }
    // A group ID wider than three digits is shown whole; the switch's other value turns the first
    // button on.
    d.groupId = 12345;
    d.txSwitch = 0;
    EXPECT_EQ(FormUpdatesFor(ReplyKind::kNet, d), std::vector<FormUpdate>{Text(IDC_GROUPID, "12345")});
    EXPECT_EQ(FormUpdatesFor(ReplyKind::kDbg, d), (std::vector<FormUpdate>{Check(IDC_TX_ON, 1), Check(IDC_TX_OFF, 0)}));
}

}  // namespace
