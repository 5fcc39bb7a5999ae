/*
 * Turns one received line into an AisSentence, or into the reason it is not one. ParseAisSentence
 * narrows the line step by step: start mark, formatter, checksum, field split, then the range of
 * each field. `out` is emptied first and filled only after the last check, so a refused line
 * leaves defaults and no half-read values. The payload characters themselves are not examined
 * here.
 */
#include "ais/ais_sentence.h"

#include <array>

#include "protocol/framing.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string_view AisResultName(AisResult result) {
    switch (result) {
        case AisResult::kMessage: return "message";
        case AisResult::kPartStored: return "part stored";
        case AisResult::kNotAis: return "not AIS";
        case AisResult::kBadChecksum: return "bad checksum";
        case AisResult::kMalformed: return "malformed";
        case AisResult::kOrphanPart: return "orphan part";
        case AisResult::kTruncated: return "truncated";
        case AisResult::kUnsupported: return "unsupported type";
    }
    return "?";
}

AisResult ParseAisSentence(std::string_view rawLine, AisSentence& out) {
    out = AisSentence{};
    std::string_view line = WithoutLineEnd(rawLine);
    // Neither "!" nor "$" can stand inside an AIS sentence, so a sentence begins at the line's
    // last one: what stands before it is the rest of a sentence cut short (a reset, a pulled
    // cable), and the whole sentence after it is still good.
    const size_t begin = line.find_last_of("!$");
    if (begin == std::string_view::npos) return AisResult::kNotAis;
    line.remove_prefix(begin);
    // "!AIVDM," at least; some units start with "$" instead of "!".
    if (line.size() < 7 || (line[0] != '!' && line[0] != '$') || line[6] != ',') return AisResult::kNotAis;
    const std::string_view formatter = line.substr(3, 3);
    // Decided before the checksum is read, so kBadChecksum from here on stands for a damaged VDM
    // or VDO and not for some other kind of sentence.
    if (formatter != "VDM" && formatter != "VDO") return AisResult::kNotAis;

    const size_t star = line.rfind('*');
    // Exactly two characters must follow the star, which also keeps both digit reads below inside
    // the line.
    if (star == std::string_view::npos || star + 3 != line.size()) return AisResult::kBadChecksum;
    const int hi = HexDigit(line[star + 1]);
    const int lo = HexDigit(line[star + 2]);
    uint8_t sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
    // "*3E" must match a sum of 3 * 16 + 14 = 62. The sign tests are needed because a low digit of
    // -1 after a 1 would make 15, a sum that a real sentence can have.
    if (hi < 0 || lo < 0 || sum != hi * 16 + lo) return AisResult::kBadChecksum;

    // Exactly seven fields between the address and the "*".
    std::array<std::string_view, 7> fields;
    size_t n = 0;
    size_t start = 0;
    const std::string_view body = line.substr(0, star);
    // The extra step at i == body.size() closes the last field, which has no comma after it.
    // fields[0] is the address, so a good sentence has six commas. An eighth field is refused
    // before it could be written past the array.
    for (size_t i = 0; i <= body.size(); ++i) {
        if (i < body.size() && body[i] != ',') continue;
        if (n == fields.size()) return AisResult::kMalformed;
        fields[n++] = body.substr(start, i - start);
        start = i + 1;
    }
    if (n != fields.size()) return AisResult::kMalformed;

    const std::string_view count = fields[1], number = fields[2], sequence = fields[3], channel = fields[4],
                           fill = fields[6];
    if (count.size() != 1 || !IsDigit(count[0]) || count[0] == '0') return AisResult::kMalformed;
    // Both are single digits by now, so comparing the characters compares the numbers: part 3 of 2
    // is refused.
    if (number.size() != 1 || !IsDigit(number[0]) || number[0] == '0' || number[0] > count[0]) {
        return AisResult::kMalformed;
    }
    if (sequence.size() > 1 || (sequence.size() == 1 && !IsDigit(sequence[0]))) return AisResult::kMalformed;
    if (channel.size() > 1 || (channel.size() == 1 && channel[0] != 'A' && channel[0] != 'B' &&
                               channel[0] != '1' && channel[0] != '2')) {
        return AisResult::kMalformed;
    }
    if (fill.size() != 1 || fill[0] < '0' || fill[0] > '5') return AisResult::kMalformed;

    out.talker = line.substr(1, 2);
    out.origin = formatter == "VDO" ? AisOrigin::kOwn : AisOrigin::kHeard;
    out.count = static_cast<uint8_t>(count[0] - '0');
    out.number = static_cast<uint8_t>(number[0] - '0');
    // An empty field becomes the zero character, which stays distinct from the digit '0'.
    out.sequenceId = sequence.empty() ? '\0' : sequence[0];
    out.channel = channel.empty() ? '\0' : channel[0];
    out.payload = fields[5];
    out.fillBits = static_cast<uint8_t>(fill[0] - '0');
    return AisResult::kMessage;
}
