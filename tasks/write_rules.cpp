#include "tasks/write_rules.h"

#include "protocol/wire_text.h"

namespace {

constexpr ReplySet kVsdBit = ReplyBit(ReplyKind::kVsd);

}  // namespace

ReadGaps GapsAfterRead(const BurstReceipt& read) {
    return {kAllWritableFields & ~read.confirmed, !read.VoyageWhole(), kAllReplies & ~read.whole};
}

ReadGaps GapsAfterReadBack(const BurstReceipt& back) {
    // A field in a damaged reply is no gap when another copy or reply of the burst confirmed it.
    return {FieldsCarriedBy(back.damaged) & ~back.confirmed, (back.damaged & kVsdBit) != 0, back.damaged};
}

ReadGaps GapsAfterUnaskedReplies(const ReadGaps& before, const BurstReceipt& burst) {
    const ReplySet came = burst.whole | burst.damaged;
    const FieldSet carried = FieldsCarriedBy(came);
    const ReadGaps now = GapsAfterRead(burst);
    return {(before.fields & ~carried) | (now.fields & carried), (came & kVsdBit) != 0 ? now.voyage : before.voyage,
            (before.replies & ~came) | (now.replies & came)};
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
        const FieldSet bit = FieldBit(i);
        if (f.isText() && (fields & bit) != 0 && FirstUnsendableByte(f.text(record))) out |= bit;
    }
    return out;
}

std::vector<UnsendableText> NameUnsendableTexts(const DeviceConfig& record, FieldSet unsendable) {
    std::vector<UnsendableText> out;
    for (const WritableField& f : kWritableFields) {
        if (!f.isText() || (unsendable & FieldBit(f)) == 0) continue;
        const std::string_view text = f.text(record);
        const std::optional<size_t> at = FirstUnsendableByte(text);
        if (at) out.push_back({f.key, UnsendableName(text[*at])});
    }
    return out;
}

ReadBackVerdict JudgeReadBack(const DeviceConfig& written, const DeviceConfig& readBack, const BurstReceipt& back) {
    ReadBackVerdict verdict;
    if (CompareWithWritten(readBack, written) != kWriteSame) verdict.differing = DifferingFields(written, readBack);
    verdict.unconfirmed = kAllWritableFields & ~back.confirmed & ~verdict.differing;
    return verdict;
}
