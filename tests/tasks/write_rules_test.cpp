// The rules of a Write that the dialog and velmor-cli share: what a read leaves unsaid, what may
// go back, and what a read-back confirms. Each burst is the simulated unit's own replies to the
// query burst, some of them missing or damaged, noted and parsed as the receive side does.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "protocol/framing.h"
#include "protocol/record_text.h"
#include "protocol/replies.h"
#include "protocol/sentences.h"
#include "sim/sim_unit.h"
#include "sim/unit_sentences.h"
#include "support/device_config_printer.h"
#include "tasks/write_rules.h"

namespace {

enum class Arrival {
    kWhole,
    kMissing,
    kBadChecksum,
    kStrayByte,           // a byte before its "$": no reply at all to the receive side
    kThenDamagedNothing,  // whole, then a copy with a wrong checksum that stores no field (DBG only)
};
using Faults = std::map<ReplyKind, Arrival>;

FieldSet Bits(std::initializer_list<WritableFieldId> ids) {
    FieldSet set = 0;
    for (const WritableFieldId id : ids) set |= FieldBit(id);
    return set;
}

const FieldSet kMid = Bits({kFieldMmsi, kFieldImo});
const FieldSet kSsd = Bits({kFieldCallSign, kFieldName, kFieldDimA, kFieldDimB, kFieldDimC, kFieldDimD});
const FieldSet kShipType = Bits({kFieldShipType});

std::string WrongChecksum(std::string line) {
    char& digit = line[line.find('*') + 1];
    digit = digit == '0' ? '1' : '0';
    return line;
}

// The unit's replies to one query burst, as lines without "\n", noted in a receipt and parsed into
// `record` (which keeps whatever no reply stored).
BurstReceipt Receive(const DeviceConfig& unit, const Faults& faults, DeviceConfig& record) {
    BurstReceipt receipt;
    const auto take = [&](const std::string& line) {
        receipt.Note(line);
        ParseReplyLine(line, record);
    };
    for (const std::string_view query : kQueryBurst) {
        std::string reply = BuildReply(query, unit);
        if (!reply.empty() && reply.back() == '\n') reply.pop_back();
        const std::optional<ReplyKind> kind = AnswerKind(reply);
        if (!kind) continue;
        const auto fault = faults.find(*kind);
        switch (fault == faults.end() ? Arrival::kWhole : fault->second) {
            case Arrival::kWhole: take(reply); break;
            case Arrival::kMissing: break;
            case Arrival::kBadChecksum: take(WrongChecksum(reply)); break;
            case Arrival::kStrayByte: take("x" + reply); break;
            case Arrival::kThenDamagedNothing:
                take(reply);
                // Another channel: no switch. Framed as the unit frames its replies, "\r" kept as the
                // receive side keeps it.
                take(WrongChecksum(Framed("$PAMC,R,DBG,031,1,,,,,,", "\r")));
                break;
        }
    }
    return receipt;
}

BurstReceipt Receive(const DeviceConfig& unit, const Faults& faults) {
    DeviceConfig record;
    return Receive(unit, faults, record);
}

TEST(WriteRules, WhatABurstLeavesUnsaid) {
    const ReplySet mid = ReplyBit(ReplyKind::kMid), dbg = ReplyBit(ReplyKind::kDbg);
    const ReplySet ssd = ReplyBit(ReplyKind::kSsd), vsd = ReplyBit(ReplyKind::kVsd);
    const struct {
        const char* label;
        Faults faults;
        ReadGaps afterRead, afterReadBack;
    } cases[] = {
        {"every reply whole", {}, {}, {}},
        // A reply that never came leaves a Read's boxes as they were, a read-back's as written.
        {"no MID reply", {{ReplyKind::kMid, Arrival::kMissing}}, {kMid, false, mid}, {}},
        {"a stray byte before MID", {{ReplyKind::kMid, Arrival::kStrayByte}}, {kMid, false, mid}, {}},
        // A damaged reply's values are on the form after either.
        {"SSD with a wrong checksum", {{ReplyKind::kSsd, Arrival::kBadChecksum}}, {kSsd, false, ssd},
         {kSsd, false, ssd}},
        {"VSD with a wrong checksum", {{ReplyKind::kVsd, Arrival::kBadChecksum}}, {kShipType, true, vsd},
         {kShipType, true, vsd}},
        {"no VSD reply", {{ReplyKind::kVsd, Arrival::kMissing}}, {kShipType, true, vsd}, {}},
        {"a damaged DBG copy storing nothing after a whole one", {{ReplyKind::kDbg, Arrival::kThenDamagedNothing}},
         {0, false, dbg}, {0, false, dbg}},
    };
    for (const auto& c : cases) {
        const BurstReceipt receipt = Receive(DefaultSimConfig(), c.faults);
        EXPECT_EQ(GapsAfterRead(receipt), c.afterRead) << c.label;
        EXPECT_EQ(GapsAfterReadBack(receipt), c.afterReadBack) << c.label;
    }
}

TEST(WriteRules, WhatMayBeSentBack) {
    using enum SendBackProof;
    DeviceConfig caret = DefaultSimConfig();
    StoreRecordText(caret.name, "SEA^STAR");
    const struct {
        const char* label;
        Faults faults;
        DeviceConfig unit;
        FieldSet userSet;
        SendBackProof proof;
        FieldSet unsaid;
        bool voyageUnsaid;
        ReplySet notWhole;
        FieldSet unsendable;
    } cases[] = {
        {"all whole", {}, DefaultSimConfig(), 0, kRepliesWhole, 0, false, 0, 0},
        {"damaged MID, nothing set", {{ReplyKind::kMid, Arrival::kStrayByte}}, DefaultSimConfig(), 0, kFieldsSaidWhole,
         kMid, false, 0, 0},
        {"damaged MID, only mmsi set", {{ReplyKind::kMid, Arrival::kStrayByte}}, DefaultSimConfig(),
         Bits({kFieldMmsi}), kRepliesWhole, Bits({kFieldImo}), false, ReplyBit(ReplyKind::kMid), 0},
        {"damaged MID, both set", {{ReplyKind::kMid, Arrival::kStrayByte}}, DefaultSimConfig(), kMid, kRepliesWhole, 0,
         false, 0, 0},
        // The voyage data goes back as read whoever set the ship type: the dialog used to send a
        // damaged VSD's voyage data once the ship type box was typed in.
        {"damaged VSD, ship type set, dialog", {{ReplyKind::kVsd, Arrival::kBadChecksum}}, DefaultSimConfig(),
         kShipType, kFieldsSaidWhole, 0, true, 0, 0},
        {"damaged VSD, ship type set, CLI", {{ReplyKind::kVsd, Arrival::kBadChecksum}}, DefaultSimConfig(), kShipType,
         kRepliesWhole, 0, true, ReplyBit(ReplyKind::kVsd), 0},
        {"every field set still needs the voyage data", {{ReplyKind::kVsd, Arrival::kMissing}}, DefaultSimConfig(),
         kAllWritableFields, kFieldsSaidWhole, 0, true, 0, 0},
        // The one place the two proofs part: the switch itself was said whole.
        {"damaged DBG copy storing nothing, fields", {{ReplyKind::kDbg, Arrival::kThenDamagedNothing}},
         DefaultSimConfig(), 0, kFieldsSaidWhole, 0, false, 0, 0},
        {"damaged DBG copy storing nothing, replies", {{ReplyKind::kDbg, Arrival::kThenDamagedNothing}},
         DefaultSimConfig(), 0, kRepliesWhole, 0, false, ReplyBit(ReplyKind::kDbg), 0},
        {"damaged DBG copy, switch set", {{ReplyKind::kDbg, Arrival::kThenDamagedNothing}}, DefaultSimConfig(),
         Bits({kFieldTxSwitch}), kRepliesWhole, 0, false, 0, 0},
        {"the version never goes back", {{ReplyKind::kVer, Arrival::kMissing}}, DefaultSimConfig(), 0, kRepliesWhole, 0,
         false, 0, 0},
        // The dialog used to send a reported name that would end its field.
        {"a name the unit said whole that cannot go back", {}, caret, 0, kFieldsSaidWhole, 0, false, 0,
         Bits({kFieldName})},
        {"the same name replaced by the user", {}, caret, Bits({kFieldName}), kRepliesWhole, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        DeviceConfig record;
        const BurstReceipt read = Receive(c.unit, c.faults, record);
        const SendBackCheck check = CheckSendBack(GapsAfterRead(read), c.userSet, record, c.proof);
        EXPECT_EQ(check.unsaid, c.unsaid) << c.label;
        EXPECT_EQ(check.voyageUnsaid, c.voyageUnsaid) << c.label;
        EXPECT_EQ(check.notWhole, c.notWhole) << c.label;
        EXPECT_EQ(check.unsendable, c.unsendable) << c.label;
        EXPECT_EQ(check.MaySend(), c.unsaid == 0 && !c.voyageUnsaid && c.notWhole == 0 && c.unsendable == 0) << c.label;
    }
}

// What both front ends name in their refusal: each text that cannot go back, in table order,
// with its first byte that would end the field; a text not asked about is not named.
TEST(WriteRules, TheTextsThatCannotGoBackAreNamedByTheirFirstBadByte) {
    DeviceConfig record = DefaultSimConfig();
    StoreRecordText(record.name, "SEA,STAR*");
    StoreRecordText(record.callSign, "BX\n1");
    const FieldSet both = UnsendableTexts(record, kAllWritableFields);
    ASSERT_EQ(both, Bits({kFieldName, kFieldCallSign}));
    const std::vector<UnsendableText> named = NameUnsendableTexts(record, both);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].key, "name");
    EXPECT_EQ(named[0].byte, "','");
    EXPECT_EQ(named[1].key, "callSign");
    EXPECT_EQ(named[1].byte, "control character 0x0A");
    const std::vector<UnsendableText> one = NameUnsendableTexts(record, Bits({kFieldCallSign}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].key, "callSign");
}

TEST(WriteRules, WhatAReadBackConfirms) {
    DeviceConfig written = DefaultSimConfig();
    written.mmsi = 123456789;
    written.txSwitch = 1;
    StoreRecordText(written.name, "NEW NAME");
    DeviceConfig keptSwitch = written;
    keptSwitch.txSwitch = 0;
    const struct {
        const char* label;
        DeviceConfig unit;  // what the unit holds after the configuration
        Faults faults;
        FieldSet differing, unconfirmed;
    } cases[] = {
        {"as written, all whole", written, {}, 0, 0},
        {"the switch kept", keptSwitch, {}, Bits({kFieldTxSwitch}), 0},
        // The record still holds what was written: equal, and not the unit's word.
        {"no MID reply", written, {{ReplyKind::kMid, Arrival::kMissing}}, 0, kMid},
        {"as written, SSD damaged", written, {{ReplyKind::kSsd, Arrival::kBadChecksum}}, 0, kSsd},
        {"not written, SSD damaged", DefaultSimConfig(), {{ReplyKind::kSsd, Arrival::kBadChecksum}},
         Bits({kFieldMmsi, kFieldTxSwitch, kFieldName}), kSsd & ~Bits({kFieldName})},
        {"as written, VSD damaged", written, {{ReplyKind::kVsd, Arrival::kBadChecksum}}, 0, kShipType},
    };
    for (const auto& c : cases) {
        DeviceConfig record = written;  // the record as the Write left it
        const BurstReceipt back = Receive(c.unit, c.faults, record);
        const ReadBackVerdict verdict = JudgeReadBack(written, record, back);
        EXPECT_EQ(verdict.differing, c.differing) << c.label;
        EXPECT_EQ(verdict.unconfirmed, c.unconfirmed) << c.label;
        EXPECT_EQ(verdict.Confirmed(), c.differing == 0 && c.unconfirmed == 0) << c.label;
    }
}

// The reply of `kind` alone, as a query typed by hand brings it.
Faults Alone(ReplyKind kind, Arrival arrival) {
    Faults faults;
    for (int k = 0; k < kReplyKindCount; ++k) faults[static_cast<ReplyKind>(k)] = Arrival::kMissing;
    faults[kind] = arrival;
    return faults;
}

TEST(WriteRules, RepliesNoReadAskedForAddToWhatTheLastCycleSaid) {
    const ReplySet mid = ReplyBit(ReplyKind::kMid), vsd = ReplyBit(ReplyKind::kVsd);
    const ReadGaps noMid = GapsAfterRead(Receive(DefaultSimConfig(), {{ReplyKind::kMid, Arrival::kMissing}}));
    const ReadGaps mmsiSetByUser{kMid & ~Bits({kFieldMmsi}), false, mid};
    const struct {
        const char* label;
        ReadGaps before;
        Faults later;
        ReadGaps after;
    } cases[] = {
        {"a whole VSD after a whole Read", {}, Alone(ReplyKind::kVsd, Arrival::kWhole), {}},
        {"a whole VSD leaves the gap of a missing MID", noMid, Alone(ReplyKind::kVsd, Arrival::kWhole), noMid},
        {"a whole MID fills it", noMid, Alone(ReplyKind::kMid, Arrival::kWhole), {}},
        {"a damaged VSD opens the voyage data's",
         {},
         Alone(ReplyKind::kVsd, Arrival::kBadChecksum),
         {kShipType, true, vsd}},
        {"a box the user set stays set", mmsiSetByUser, Alone(ReplyKind::kSsd, Arrival::kWhole), mmsiSetByUser},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GapsAfterUnaskedReplies(c.before, Receive(DefaultSimConfig(), c.later)), c.after) << c.label;
    }

    // A read-back judged again with a later VSD reply laid over it: the other replies still count.
    const DeviceConfig written = DefaultSimConfig();
    DeviceConfig record = written;
    const BurstReceipt back = Receive(written, {});
    EXPECT_TRUE(JudgeReadBack(written, record,
                              WithLaterReplies(back, Receive(written, Alone(ReplyKind::kVsd, Arrival::kWhole), record)))
                    .Confirmed());
    EXPECT_EQ(
        JudgeReadBack(written, record,
                      WithLaterReplies(back, Receive(written, Alone(ReplyKind::kVsd, Arrival::kBadChecksum), record)))
            .unconfirmed,
        kShipType);
    // Without the read-back under it, a VSD reply alone confirms only what it carries.
    EXPECT_EQ(JudgeReadBack(written, record, Receive(written, Alone(ReplyKind::kVsd, Arrival::kWhole))).unconfirmed,
              kAllWritableFields & ~kShipType);
}

}  // namespace
