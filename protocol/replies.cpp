#include "protocol/replies.h"

#include <cstring>

#include "protocol/framing.h"
#include "protocol/parsers.h"

namespace {

constexpr ReplyKind kPamcKinds[] = {ReplyKind::kMid, ReplyKind::kDbg, ReplyKind::kMod,
                                    ReplyKind::kNet, ReplyKind::kVer, ReplyKind::kSrt};
constexpr std::string_view kNames[kReplyKindCount] = {"MID", "DBG", "MOD", "NET", "VER", "SRT", "SSD", "VSD"};

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Two records that differ in every writable field, so that a field equal in both after a parse
// is one the parse stored.
DeviceConfig Filled(bool high) {
    DeviceConfig d;
    for (const WritableField& f : kWritableFields) {
        if (f.isText()) {
            f.setText(d, std::string(f.max, high ? 'b' : 'a'));
        } else {
            f.setNumber(d, high ? 0xFFFF'FFFFu : 0u);
        }
    }
    return d;
}

struct StoredBy {
    ReplyKind kind;
    FieldSet fields;
};

// The kind the receive side takes the line for, and the writable fields that parsing it stores.
std::optional<StoredBy> ParseForFields(std::string_view line) {
    static const DeviceConfig kLow = Filled(false);
    static const DeviceConfig kHigh = Filled(true);
    DeviceConfig low = kLow;
    DeviceConfig high = kHigh;
    const std::optional<ReplyKind> kind = ParseReplyLine(line, low);
    if (!kind) return std::nullopt;
    ParseReplyLine(line, high);
    FieldSet stored = 0;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        if (kWritableFields[i].equal(low, high)) stored |= FieldBit(i);
    }
    return StoredBy{*kind, stored};
}

}  // namespace

FieldSet FieldsCarriedBy(ReplySet replies) {
    FieldSet fields = 0;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        if ((replies & ReplyBit(kWritableFields[i].reply)) != 0) fields |= FieldBit(i);
    }
    return fields;
}

BurstReceipt WithLaterReplies(const BurstReceipt& earlier, const BurstReceipt& later) {
    const ReplySet came = later.whole | later.damaged;
    BurstReceipt out = later;
    out.whole = (earlier.whole & ~came) | later.whole;
    out.damaged = (earlier.damaged & ~came) | later.damaged;
    out.confirmed = (earlier.confirmed & ~FieldsCarriedBy(came)) | later.confirmed;
    return out;
}

std::string_view ReplyName(ReplyKind kind) {
    const auto k = static_cast<size_t>(kind);
    return k < kReplyKindCount ? kNames[k] : std::string_view("?");
}

// $PAMC,R,NET,00123,*22 -> a $PAMC reply   $AISSD,... -> SSD   $AIVSD,... -> VSD   (any talker)
std::optional<ReplyKind> ParseReplyLine(std::string_view line, DeviceConfig& device) {
    char header[7] = {};
    std::memcpy(header, line.data(), std::min<size_t>(6, line.size()));
    if (std::memcmp(header, "$PAMC,", 7) == 0) {
        const int kind = ParsePamcReply(line, device);
        return kind >= 0 && kind < 6 ? kPamcKinds[kind] : ReplyKind::kMid;
    }
    if (std::memcmp(header + 3, "SSD", 3) == 0) {
        ParseSsd(line, device);
        return ReplyKind::kSsd;
    }
    if (std::memcmp(header + 3, "VSD", 3) == 0) {
        ParseVsd(line, device);
        return ReplyKind::kVsd;
    }
    return std::nullopt;
}

std::optional<ReplyKind> AnswerKind(std::string_view line) {
    if (line.starts_with("$PAMC,R,") && line.size() >= 12 && line[11] == ',') {
        const std::string_view type = line.substr(8, 3);
        for (size_t k = 0; k < 6; ++k) {
            if (type == kNames[k]) return kPamcKinds[k];
        }
        return std::nullopt;
    }
    if (line.size() >= 7 && line[0] == '$' && IsUpperLetter(line[1]) && IsUpperLetter(line[2]) && line[6] == ',') {
        const std::string_view type = line.substr(3, 3);
        if (type == "SSD") return ReplyKind::kSsd;
        if (type == "VSD") return ReplyKind::kVsd;
    }
    return std::nullopt;
}

FieldSet FieldsStoredBy(std::string_view line) {
    const std::optional<StoredBy> parsed = ParseForFields(line);
    return parsed ? parsed->fields : 0;
}

void BurstReceipt::Note(std::string_view line) {
    const std::optional<StoredBy> parsed = ParseForFields(line);
    if (!parsed) return;
    const ReplySet bit = ReplyBit(parsed->kind);
    const bool answer = AnswerKind(line) == parsed->kind;
    if (answer && line.find('\0') == std::string_view::npos && LineChecksum(line) == ChecksumState::kGood) {
        whole |= bit;
        damaged &= ~bit;
        confirmed |= parsed->fields;
        return;
    }
    // A line the parsers took but the unit did not say in full: what it stored is not the unit's
    // word. A $PAMC line of an unknown type, or one not marked as a reply, stores nothing.
    confirmed &= ~parsed->fields;
    if (answer || parsed->fields != 0 || parsed->kind == ReplyKind::kVsd) {
        whole &= ~bit;
        damaged |= bit;
    }
}

ReplySet RepliesCarrying(FieldSet fields) {
    ReplySet replies = 0;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        if ((fields & FieldBit(i)) != 0) replies |= ReplyBit(kWritableFields[i].reply);
    }
    return replies;
}

ReplySet RepliesNeededToSendBack(FieldSet userSet) {
    // The voyage data always goes back as read.
    return ReplyBit(ReplyKind::kVsd) | RepliesCarrying(kAllWritableFields & ~userSet);
}

std::string MissingReplies(const BurstReceipt& receipt, ReplySet needed, FieldSet fields) {
    std::string out;
    for (int k = 0; k < kReplyKindCount; ++k) {
        const auto kind = static_cast<ReplyKind>(k);
        if ((needed & ReplyBit(kind)) == 0) continue;
        const FieldSet carried = FieldsCarriedBy(ReplyBit(kind)) & fields;
        const FieldSet unread = carried & ~receipt.confirmed;
        const bool whole = (receipt.whole & ReplyBit(kind)) != 0;
        if (whole && unread == 0) continue;
        // The voyage fields and the version have no keys: name them as a group.
        std::string what = FieldKeys(whole ? unread : carried);
        if (kind == ReplyKind::kVsd) what += what.empty() ? "voyage data" : ", voyage data";
        if (kind == ReplyKind::kVer) what = "version";
        std::string line;
        if (whole) {
            line = "the " + std::string(ReplyName(kind)) + " reply did not give " + FieldKeys(unread);
        } else if ((receipt.damaged & ReplyBit(kind)) != 0) {
            line = "the " + std::string(ReplyName(kind)) + " reply arrived damaged (" + what + ")";
        } else {
            line = "no " + std::string(ReplyName(kind)) + " reply (" + what + ")";
        }
        out += (out.empty() ? "" : "\n") + line;
    }
    return out;
}
