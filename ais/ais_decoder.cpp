#include "ais/ais_decoder.h"

#include <algorithm>
#include <array>

#include "ais/ais_sixbit.h"

namespace {

// The text's characters into `out` (at least kAisLongTextChars); returns how many are kept.
size_t DecodeText(const AisBits& bits, const AisFieldRow& row, size_t chars, char* out) {
    const size_t most = std::min(chars, kAisLongTextChars);
    // '@' fills the characters a text does not use, so the text ends at the first; spaces often
    // pad it too, and go from its end.
    size_t n = 0;
    while (n < most) {
        const char c = AisTextChar(static_cast<uint32_t>(bits.Unsigned(row.offset + n * 6, 6)));
        if (c == '@') break;
        out[n++] = c;
    }
    while (n > 0 && out[n - 1] == ' ') --n;
    return n;
}

// The bits from the row's offset to the end (less the layout's tail), up to the row's width.
void DecodeData(const AisBits& bits, const AisFieldRow& row, size_t tailBits, AisMessage& out) {
    if (bits.Size() < row.offset + tailBits) return;
    const size_t count = std::min<size_t>({bits.Size() - tailBits - row.offset, row.width, kAisMaxDataBits});
    std::array<char, kAisMaxDataBits / 8> bytes{};
    for (size_t i = 0; i < count; i += 8) {
        const size_t width = std::min<size_t>(8, count - i);
        bytes[i / 8] = static_cast<char>(bits.Unsigned(row.offset + i, width) << (8 - width));
    }
    out.SetData(std::string_view(bytes.data(), (count + 7) / 8), count);
}

void DecodeField(const AisBits& bits, const AisFieldRow& row, size_t tailBits, AisMessage& out) {
    const auto index = static_cast<size_t>(row.field);
    const AisFieldMask mark = AisMessage::Bit(row.field);
    switch (row.kind) {
        case AisFieldKind::kData: DecodeData(bits, row, tailBits, out); return;
        case AisFieldKind::kUnsignedAtEnd: {
            if (bits.Size() < row.width) return;
            out.values[index] = static_cast<double>(bits.Unsigned(bits.Size() - row.width, row.width));
            out.present |= mark;
            return;
        }
        case AisFieldKind::kText:
        case AisFieldKind::kTrailingText: {
            if (index >= kAisTextFieldCount) return;
            size_t width = row.width;
            if (row.kind == AisFieldKind::kTrailingText) {
                if (bits.Size() <= row.offset) return;
                width = std::min<size_t>(width, bits.Size() - row.offset) / 6 * 6;
            }
            if (!bits.Has(row.offset, width)) return;
            std::array<char, kAisLongTextChars> chars{};
            const size_t n = DecodeText(bits, row, width / 6, chars.data());
            // Padding alone after a message's fixed part is no extension.
            if (row.kind == AisFieldKind::kTrailingText && n == 0) return;
            if (row.field == AisField::kText) {
                out.longText.assign(chars.data(), n);
            } else {
                AisText& text = out.texts[index];
                text.size = static_cast<uint8_t>(std::min(n, text.chars.size() - 1));
                std::copy_n(chars.begin(), text.size, text.chars.begin());
            }
            out.present |= mark;
            if (n == 0) out.missing |= mark;
            return;
        }
        case AisFieldKind::kUnsigned:
        case AisFieldKind::kSigned: {
            if (!bits.Has(row.offset, row.width)) return;
            const int64_t raw = row.kind == AisFieldKind::kSigned
                                    ? bits.Signed(row.offset, row.width)
                                    : static_cast<int64_t>(bits.Unsigned(row.offset, row.width));
            out.values[index] = static_cast<double>(raw) / row.scale;
            out.present |= mark;
            if (row.notAvailable != kAisNoSentinel && raw == row.notAvailable) out.missing |= mark;
            return;
        }
    }
}

}  // namespace

AisResult DecodeAisPayload(std::string_view payload, unsigned fillBits, AisMessage& out) {
    out = AisMessage{};
    AisBits bits;
    if (!bits.Load(payload, fillBits)) return AisResult::kMalformed;
    out.bits = static_cast<uint16_t>(bits.Size());
    if (bits.Size() < 6) return AisResult::kTruncated;
    out.type = static_cast<uint8_t>(bits.Unsigned(0, 6));
    if (bits.Has(8, 30)) {
        out.Set(AisField::kRepeat, static_cast<double>(bits.Unsigned(6, 2)));
        out.Set(AisField::kMmsi, static_cast<double>(bits.Unsigned(8, 30)));
    }
    // A type whose flags choose its table: those flags first.
    int part = -1;
    const AisVariantBits variant = AisVariantOf(out.type);
    if (variant.width > 0) {
        if (!bits.Has(variant.offset, variant.width)) return AisResult::kTruncated;
        part = static_cast<int>(bits.Unsigned(variant.offset, variant.width));
    }
    const AisLayout* layout = FindAisLayout(out.type, part, out.type == 24 && AisIsAuxiliaryMmsi(out.Mmsi()));
    if (layout == nullptr) return AisResult::kUnsupported;
    if (bits.Size() < layout->minBits) return AisResult::kTruncated;
    for (const AisFieldRow& row : layout->fields) DecodeField(bits, row, layout->tailBits, out);
    return AisResult::kMessage;
}

AisResult AisDecoder::Decode(std::string_view line, AisMessage& out) {
    ++m_stats.lines;
    AisSentence sentence;
    const AisResult parsed = ParseAisSentence(line, sentence);
    if (parsed != AisResult::kMessage) return Count(parsed);
    std::string_view payload;
    unsigned fillBits = 0;
    const AisResult joined = m_assembler.Add(sentence, payload, fillBits);
    if (joined != AisResult::kMessage) return Count(joined);
    const AisResult decoded = DecodeAisPayload(payload, fillBits, out);
    // Must follow DecodeAisPayload, which resets out. For a joined message these come from the
    // last part, and Find has already matched them across the parts.
    out.origin = sentence.origin;
    out.channel = sentence.channel;
    return Count(decoded);
}

void AisDecoder::Reset() {
    m_assembler.Clear();
    m_stats = AisDecoderStats{};
}

AisResult AisDecoder::Count(AisResult result) {
    // Each Decode call adds one to lines and passes its result here once, so the outcome counters
    // add up to lines.
    switch (result) {
        case AisResult::kMessage: ++m_stats.messages; break;
        case AisResult::kPartStored: ++m_stats.partsStored; break;
        case AisResult::kNotAis: ++m_stats.notAis; break;
        case AisResult::kBadChecksum: ++m_stats.badChecksum; break;
        case AisResult::kMalformed: ++m_stats.malformed; break;
        case AisResult::kOrphanPart: ++m_stats.orphanParts; break;
        case AisResult::kTruncated: ++m_stats.truncated; break;
        case AisResult::kUnsupported: ++m_stats.unsupported; break;
    }
    return result;
}
