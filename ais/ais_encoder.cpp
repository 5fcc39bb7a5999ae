#include "ais/ais_encoder.h"

#include <cmath>
#include <cstdio>

namespace {

uint64_t RawValue(const AisMessage& m, const AisFieldRow& row) {
    // A sentinel may be negative: -128 in an 8-bit field goes out as its low bits, 0x80.
    const uint64_t notAvailable = row.notAvailable == kAisNoSentinel ? 0 : static_cast<uint64_t>(row.notAvailable);
    if (!m.Has(row.field)) return notAvailable;
    // Reverses the decoder's division: latitude 31.2304 times 600000 rounds to 18738240.
    const double scaled = m.Value(row.field) * row.scale;
    // Out of any field's range (or not a number): the "not available" value, or 0.
    if (!(std::fabs(scaled) < 4.0e18)) return notAvailable;
    // Two's complement for signed fields: AisBits keeps the low `width` bits.
    return static_cast<uint64_t>(static_cast<int64_t>(std::llround(scaled)));
}

bool AppendText(AisBits& bits, std::string_view text, size_t chars) {
    for (size_t i = 0; i < chars; ++i) {
        const uint32_t v = i < text.size() ? AisTextValue(text[i]) : 0;  // '@' pads
        if (!bits.Append(v, 6)) return false;
    }
    return true;
}

}  // namespace

bool EncodeAisPayload(const AisMessage& m, AisPayload& out) {
    out = AisPayload{};
    const AisLayout* layout = FindAisLayout(m);
    if (layout == nullptr) return false;
    AisBits bits;
    bool ok = bits.Append(m.type, 6);
    for (const AisFieldRow& row : layout->fields) {
        // The tables list fields in bit order; a gap is a spare field, sent as zeros.
        if (row.offset > bits.Size()) ok = ok && bits.Append(0, row.offset - bits.Size());
        switch (row.kind) {
            case AisFieldKind::kText:
                ok = ok && AppendText(bits, m.Text(row.field), row.width / 6u);
                break;
            case AisFieldKind::kTrailingText: {
                const std::string_view text = m.Text(row.field);
                ok = ok && AppendText(bits, text, std::min<size_t>(text.size(), row.width / 6u));
                break;
            }
            case AisFieldKind::kUnsigned:
            case AisFieldKind::kSigned:
                ok = ok && bits.Append(RawValue(m, row), row.width);
                break;
            case AisFieldKind::kData: {
                const size_t count = std::min<size_t>(m.dataBits, row.width);
                for (size_t i = 0; ok && i < count; i += 8) {
                    const size_t width = std::min<size_t>(8, count - i);
                    const auto byte = i / 8 < m.data.size() ? static_cast<uint8_t>(m.data[i / 8]) : uint8_t{0};
                    ok = bits.Append(byte >> (8 - width), width);
                }
                break;
            }
            case AisFieldKind::kUnsignedAtEnd:
                break;  // after everything else, below
        }
    }
    if (bits.Size() < layout->bits) ok = ok && bits.Append(0, layout->bits - bits.Size());
    for (const AisFieldRow& row : layout->fields) {
        if (row.kind == AisFieldKind::kUnsignedAtEnd) ok = ok && bits.Append(RawValue(m, row), row.width);
    }
    if (!ok) return false;
    out.size = bits.Armour(out.chars.data(), out.chars.size(), out.fillBits);
    return out.size > 0;
}

std::vector<std::string> EncodeAisSentences(const AisMessage& m, const AisEnvelope& envelope) {
    AisPayload payload;
    if (!EncodeAisPayload(m, payload) || envelope.talker.size() != 2 || envelope.maxPayloadChars == 0) return {};
    const std::string_view chars = payload.View();
    // Rounds up: 71 characters at 60 a sentence give (71 + 59) / 60 = 2.
    const size_t count = (chars.size() + envelope.maxPayloadChars - 1) / envelope.maxPayloadChars;
    // Count and part number are each written as a single digit.
    if (count > 9) return {};
    const char* formatter = envelope.origin == AisOrigin::kOwn ? "VDO" : "VDM";
    std::vector<std::string> sentences;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view piece = chars.substr(i * envelope.maxPayloadChars, envelope.maxPayloadChars);
        std::string line = "!";
        line.append(envelope.talker);
        line.append(formatter);
        line += ',';
        line += static_cast<char>('0' + count);
        line += ',';
        line += static_cast<char>('0' + i + 1);
        line += ',';
        // The second modulo handles negative IDs: -3 becomes 7, and 13 becomes 3.
        if (count > 1) line += static_cast<char>('0' + (envelope.sequenceId % 10 + 10) % 10);
        line += ',';
        if (envelope.channel != '\0') line += envelope.channel;
        line += ',';
        line.append(piece);
        line += ',';
        // The assembler refuses fill bits on any part but the last.
        line += static_cast<char>('0' + (i + 1 == count ? payload.fillBits : 0));
        uint8_t sum = 0;
        // The checksum leaves out '!' and '*', so it starts at 1 and is taken before the tail is
        // added.
        for (size_t k = 1; k < line.size(); ++k) sum ^= static_cast<uint8_t>(line[k]);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        line += tail;
        sentences.push_back(std::move(line));
    }
    return sentences;
}
