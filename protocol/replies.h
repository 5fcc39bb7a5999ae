// The unit's answers to the query burst, and what one burst of them established.
//
// A Write sends back every field the user did not change, and its read-back confirms what was
// written; both may rest only on what the unit said in full. A reply counts when it answers a
// query ("$PAMC,R,<type>,", "$--SSD,", "$--VSD,"), starts its line and carries a correct
// checksum. The parsers still store what a damaged line holds (the record shows what arrived);
// the receipt says which fields that leaves unconfirmed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/device_config.h"
#include "protocol/reply_kind.h"
#include "protocol/writable_fields.h"

// "MID", "SSD", ...
std::string_view ReplyName(ReplyKind kind);

// Parses one received line into the record as the receive side always has (a $PAMC line of a
// type nobody knows counts as MID and stores nothing); nullopt for a line of no known kind.
std::optional<ReplyKind> ParseReplyLine(std::string_view line, DeviceConfig& device);

// The kind of query that `line` answers, judged strictly: "$PAMC,R," with a known type, or
// "$" plus a two-letter talker and "SSD," or "VSD,". nullopt otherwise.
std::optional<ReplyKind> AnswerKind(std::string_view line);

// The writable fields that parsing `line` stores, whatever the record held before.
FieldSet FieldsStoredBy(std::string_view line);

// What one burst of replies said, kept as its lines arrive. The last copy of a reply counts.
struct BurstReceipt {
    uint32_t burst = 0;     // which burst this is (the receive side's count of bursts)
    ReplySet whole = 0;     // replies whose last copy arrived whole, with a correct checksum
    ReplySet damaged = 0;   // replies whose last copy arrived cut, misplaced or with a bad checksum
    FieldSet confirmed = 0;  // writable fields the record holds from whole replies of this burst

    // Takes one received line into account (any line: those that are no reply change nothing).
    void Note(std::string_view line);
    // Every voyage field comes from the VSD reply alone, so whole VSD means they were all said.
    bool VoyageWhole() const { return (whole & ReplyBit(ReplyKind::kVsd)) != 0; }
};

// The writable fields that `replies` carry.
FieldSet FieldsCarriedBy(ReplySet replies);

// `earlier` with the replies of a later burst laid over it: each reply that came again counts by
// its newest copy, the others as they were. For replies no Read asked for (a query typed by hand),
// which add to what the last Read said rather than start again.
BurstReceipt WithLaterReplies(const BurstReceipt& earlier, const BurstReceipt& later);

// The replies that carry `fields`.
ReplySet RepliesCarrying(FieldSet fields);

// The replies that must arrive whole before a Write may send the record back, when the user
// set `userSet` and every other field (and the voyage data) goes back as read.
ReplySet RepliesNeededToSendBack(FieldSet userSet);

// One line per reply among `needed` that the receipt lacks: "no MID reply (mmsi, imo)",
// "the SSD reply arrived damaged (callSign, name, ...)", "the DBG reply did not give txSwitch".
// Fields outside `fields` are not named. Empty when nothing is missing.
std::string MissingReplies(const BurstReceipt& receipt, ReplySet needed, FieldSet fields);
