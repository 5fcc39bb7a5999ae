// libFuzzer entry for AIS decoding. The input is used twice:
//  - cut into lines at "\n", each fed to one decoder (envelope, checksum, multi-sentence
//    assembly, tables), every line copied to the very end of one heap block so that a read past
//    its end is an AddressSanitizer report (one allocation an input keeps the run fast);
//  - mapped byte for byte onto armour characters (the first byte giving the fill bits), so that
//    every input reaches the tables as a payload.
// Properties: a decoded message has its type's table, carries only that table's fields, texts
// within their width in the six-bit alphabet without trailing padding; encoding a decoded message
// and decoding it again gives the same fields back; assembly never holds more than its slots.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "ais/ais_decoder.h"
#include "ais/ais_encoder.h"

namespace {

[[noreturn]] void Violated(const char* what, int line) {
    std::fprintf(stderr, "ais_fuzz.cpp:%d: property violated: %s\n", line, what);
    std::abort();
}
#define AIS_REQUIRE(cond) ((cond) ? void() : Violated(#cond, __LINE__))

const AisLayout* LayoutOf(const AisMessage& m) { return FindAisLayout(m); }

bool InAlphabet(char c) { return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 95; }

void CheckMessage(const AisMessage& m) {
    const AisLayout* layout = LayoutOf(m);
    AIS_REQUIRE(layout != nullptr);
    AIS_REQUIRE(m.bits >= layout->minBits);
    AisFieldMask allowed;
    for (const AisFieldRow& row : layout->fields) {
        allowed |= AisMessage::Bit(row.field);
        if (!m.Has(row.field)) continue;
        const auto i = static_cast<size_t>(row.field);
        if (row.kind == AisFieldKind::kData) {
            AIS_REQUIRE(m.dataBits <= row.width);
            AIS_REQUIRE(m.data.size() == (m.dataBits + 7u) / 8u);
        } else if (i < kAisTextFieldCount) {
            const std::string_view text = m.Text(row.field);
            AIS_REQUIRE(text.size() <= row.width / 6u);
            for (const char c : text) AIS_REQUIRE(InAlphabet(c));
            AIS_REQUIRE(text.empty() || text.back() != ' ');
            AIS_REQUIRE(text.find('@') == std::string_view::npos);  // a text ends at its first '@'
        } else {
            const double limit = std::ldexp(1.0, row.width) / row.scale;
            AIS_REQUIRE(std::fabs(m.Value(row.field)) <= limit);
        }
    }
    AIS_REQUIRE((m.present & ~allowed).Empty());
    AIS_REQUIRE((m.missing & ~m.present).Empty());
}

void CheckRoundTrip(const AisMessage& m) {
    AisPayload payload;
    AIS_REQUIRE(EncodeAisPayload(m, payload));
    AisMessage again;
    AIS_REQUIRE(DecodeAisPayload(payload.View(), payload.fillBits, again) == AisResult::kMessage);
    // A short message may lack fields at its end that the encoder then sends: only what it had
    // must come back the same.
    AIS_REQUIRE((again.present & m.present) == m.present);
    AIS_REQUIRE((again.missing & m.present) == m.missing);
    for (size_t i = 0; i < kAisFieldCount; ++i) {
        const auto f = static_cast<AisField>(i);
        if (!m.Has(f)) continue;
        if (f == AisField::kData) {
            AIS_REQUIRE(again.dataBits == m.dataBits && again.data == m.data);
        } else if (i < kAisTextFieldCount) {
            AIS_REQUIRE(again.Text(f) == m.Text(f));
        } else {
            AIS_REQUIRE(again.Value(f) == m.Value(f));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    AisDecoder decoder;
    AisMessage message;
    const std::unique_ptr<char[]> block(new char[size + 1]);
    char* const blockEnd = block.get() + size + 1;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const size_t length = end - start;
        char* const line = blockEnd - length;
        if (length) std::memmove(line, input.data() + start, length);
        if (decoder.Decode(std::string_view(line, length), message) == AisResult::kMessage) CheckMessage(message);
        AIS_REQUIRE(decoder.Pending() <= kAisAssemblySlots);
        start = end + 1;
    }

    if (size > 0) {
        char armour[kAisMaxPayloadChars + 1];
        const size_t n = std::min(size - 1, sizeof armour);
        for (size_t i = 0; i < n; ++i) armour[i] = AisArmourChar(data[1 + i]);
        if (DecodeAisPayload(std::string_view(armour, n), data[0] % 6, message) == AisResult::kMessage) {
            CheckMessage(message);
            CheckRoundTrip(message);
        }
    }
    return 0;
}
