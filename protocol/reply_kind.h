// The kinds of reply the unit gives to the query burst, as a small set.
#pragma once

#include <cstdint>

// Which recognised line was just parsed into the record.
enum class ReplyKind : uint8_t {
    kMid,  // $PAMC MID, and a $PAMC line of a type nobody knows: mmsi, imo
    kDbg,  // txSwitch
    kMod,  // tdmaMode
    kNet,  // groupId
    kVer,  // version
    kSrt,  // sartNumber
    kSsd,  // callSign, name, dimA..dimD
    kVsd,  // the voyage fields; ends a Read or Write cycle
};
inline constexpr int kReplyKindCount = 8;

// A set of reply kinds: bit k stands for ReplyKind k.
using ReplySet = uint32_t;
constexpr ReplySet ReplyBit(ReplyKind kind) { return ReplySet{1} << static_cast<unsigned>(kind); }
inline constexpr ReplySet kAllReplies = (ReplySet{1} << kReplyKindCount) - 1;
