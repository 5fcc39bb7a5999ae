// The rules of a Write, one set for the dialog and velmor-cli: what may go back to the unit, and
// what its read-back confirms. Plain C++ over the writable fields' table; no I/O.
//
//   read ──► gaps: what the burst did not say whole ──► CheckSendBack ──► 7 sentences
//        ──► settle ──► read back ──► JudgeReadBack: differing / unconfirmed / confirmed
//
// A Write sends all thirteen writable fields and the voyage data ($--VSD) every time. A field the
// user did not set goes back as the last read left it, and may go only if a whole reply of that
// read carried it (a reply that answers its query from the start of its line, with a correct
// checksum: BurstReceipt). Otherwise the box or record holds what a damaged line stored, or what it
// held before (another unit's value): neither the unit's word nor the user's. The voyage data has
// no box and always goes back as read, so the read's last VSD reply must have come whole. A text
// going back as read may hold no byte that would end its field in the sentence (wire_text.h).
//
// After the read-back, a field is confirmed when it equals what was written and the last copy of
// its reply in the read-back came whole. A reply that never came leaves the record holding what
// was written, so an equal value there proves nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/device_config.h"
#include "protocol/replies.h"
#include "protocol/writable_fields.h"

// What a burst of replies left unsaid: what may not go back as it now stands.
struct ReadGaps {
    FieldSet fields = 0;   // writable fields that no whole reply of the burst carried
    bool voyage = false;   // the voyage data: the burst's last VSD reply did not come whole
    ReplySet replies = 0;  // replies whose last copy did not come whole (or never came)

    bool operator==(const ReadGaps&) const = default;
};

// After a Read: every field no whole reply carried, since its box or record holds what came before.
ReadGaps GapsAfterRead(const BurstReceipt& read);

// After a Write's read-back: only what damaged replies may have stored. A reply that did not come
// leaves the fields as written, which were the user's or the unit's word already.
ReadGaps GapsAfterReadBack(const BurstReceipt& back);

// After replies that no Read or read-back asked for (a query typed by hand): the fields those
// replies carry take their word, whole or damaged; every other field keeps what `before` said,
// a box the user set included.
ReadGaps GapsAfterUnaskedReplies(const ReadGaps& before, const BurstReceipt& burst);

// What the last read must have said before a field may go back unchanged.
enum class SendBackProof : uint8_t {
    // The field itself came from a whole reply. The dialog's rule: its boxes are judged one by one
    // (a box the user sets, or a file opened, needs no proof), so it keeps fields, not replies.
    kFieldsSaidWhole,
    // That, and the last copy of every reply carrying such a field came whole, even one that
    // stored none of them. velmor-cli's rule: it names the replies missing, and its help promises
    // that a field goes back only if its reply came whole.
    kRepliesWhole,
};

struct SendBackCheck {
    FieldSet unsaid = 0;  // going back as read, yet not said whole
    bool voyageUnsaid = false;
    ReplySet notWhole = 0;    // kRepliesWhole: replies carrying what goes back, not whole
    FieldSet unsendable = 0;  // texts going back as read holding a byte that would end their field

    // Nothing the unit did not say whole goes back; the texts may still be unsendable.
    bool Said() const { return unsaid == 0 && !voyageUnsaid && notWhole == 0; }
    bool MaySend() const { return Said() && unsendable == 0; }
};

// The texts among `fields` that hold a byte that would end their field in the sentence.
FieldSet UnsendableTexts(const DeviceConfig& record, FieldSet fields);

// One text that cannot be sent back, for the front ends' messages: its key ("name") and the first
// byte in it that would end its field, named ("','").
struct UnsendableText {
    std::string_view key;
    std::string byte;
};
// The texts among `unsendable` (as UnsendableTexts gives them) in table order, each with its byte.
std::vector<UnsendableText> NameUnsendableTexts(const DeviceConfig& record, FieldSet unsendable);

// Whether the record may be sent back when the user set `userSet` and the rest goes back as in
// `record`, after a read that left `gaps`.
SendBackCheck CheckSendBack(const ReadGaps& gaps, FieldSet userSet, const DeviceConfig& record, SendBackProof proof);

struct ReadBackVerdict {
    FieldSet differing = 0;    // read back with another value
    FieldSet unconfirmed = 0;  // not differing, and no whole reply of the read-back carried it

    bool Confirmed() const { return differing == 0 && unconfirmed == 0; }
    bool operator==(const ReadBackVerdict&) const = default;
};

// Compares the writable fields of what was written (the write snapshot) with the record after the
// read-back `back`: CompareWithWritten says whether any differs, and then which do.
ReadBackVerdict JudgeReadBack(const DeviceConfig& written, const DeviceConfig& readBack, const BurstReceipt& back);
