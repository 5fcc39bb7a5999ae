/*
 * Holds what a burst confirmed as bit sets, bit i standing for row i of kWritableFields, and masks
 * them to decide what a write may send back and what its read-back proved.
 */
#include "tasks/write_rules.h"

#include "protocol/wire_text.h"

namespace {

constexpr ReplySet kVsdBit = ReplyBit(ReplyKind::kVsd);

FieldSet FieldsCarriedBy(ReplySet replies) {
    FieldSet fields = 0;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        if ((replies & ReplyBit(kWritableFields[i].reply)) != 0) fields |= FieldSet{1} << i;
    }
    return fields;
}

}  // namespace

ReadGaps GapsAfterRead(const BurstReceipt& read) {
    return {kAllWritableFields & ~read.confirmed, !read.VoyageWhole(), kAllReplies & ~read.whole};
}

ReadGaps GapsAfterReadBack(const BurstReceipt& back) {
    // A field in a damaged reply is no gap when another copy or reply of the burst confirmed it.
    return {FieldsCarriedBy(back.damaged) & ~back.confirmed, (back.damaged & kVsdBit) != 0, back.damaged};
}

SendBackCheck CheckSendBack(const ReadGaps& gaps, FieldSet userSet, const DeviceConfig& record, SendBackProof proof) {
    const FieldSet goingBack = kAllWritableFields & ~userSet;
    SendBackCheck check;
    check.unsaid = gaps.fields & goingBack;
    check.voyageUnsaid = gaps.voyage;
    // The voyage reply is added by hand: it goes back even when the user set every field and
    // goingBack is empty.
    if (proof == SendBackProof::kRepliesWhole) check.notWhole = gaps.replies & (RepliesCarrying(goingBack) | kVsdBit);
    check.unsendable = UnsendableTexts(record, goingBack);
    return check;
}

FieldSet UnsendableTexts(const DeviceConfig& record, FieldSet fields) {
    FieldSet out = 0;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        const WritableField& f = kWritableFields[i];
        const FieldSet bit = FieldSet{1} << i;
        if (f.isText() && (fields & bit) != 0 && FirstUnsendableByte(f.text(record))) out |= bit;
    }
    return out;
}

ReadBackVerdict JudgeReadBack(const DeviceConfig& written, const DeviceConfig& readBack, const BurstReceipt& back) {
    ReadBackVerdict verdict;
    verdict.differing = DifferingFields(written, readBack);
    // Differing fields are masked out, so a field is reported in one set at most.
    verdict.unconfirmed = kAllWritableFields & ~back.confirmed & ~verdict.differing;
    return verdict;
}
