// AIS decoding: one armoured payload into an AisMessage by walking its type's table, and a
// line-at-a-time decoder that checks the envelope and joins multi-sentence messages.
//
//   AisDecoder decoder;
//   AisMessage m;
//   if (decoder.Decode(line, m) == AisResult::kMessage && m.Available(AisField::kLat)) ...
//
// Everything comes from the line and is untrusted: any length, any bit count, any byte. Fields
// that lie past the end of a payload are absent from the message, never read.
#pragma once

#include <cstdint>
#include <string_view>

#include "ais/ais_assembler.h"
#include "ais/ais_messages.h"
#include "ais/ais_sentence.h"

// kMessage, kMalformed (not armour, bad fill), kTruncated or kUnsupported. `out` is reset first;
// for kUnsupported and kTruncated it still holds the type and whatever header fields fit.
AisResult DecodeAisPayload(std::string_view payload, unsigned fillBits, AisMessage& out);

struct AisDecoderStats {
    uint64_t lines = 0;
    uint64_t messages = 0;
    uint64_t partsStored = 0;
    uint64_t notAis = 0;
    uint64_t badChecksum = 0;
    uint64_t malformed = 0;
    uint64_t orphanParts = 0;
    uint64_t truncated = 0;
    uint64_t unsupported = 0;
};

class AisDecoder {
public:
    // One line, with or without its line end. kMessage: `out` holds the message, with the
    // sentence's origin (VDM or VDO) and channel.
    AisResult Decode(std::string_view line, AisMessage& out);

    const AisDecoderStats& Stats() const { return m_stats; }
    // Multi-sentence messages given up (a part lost, replaced or too late).
    uint64_t Dropped() const { return m_assembler.Dropped(); }
    size_t Pending() const { return m_assembler.Pending(); }
    void Reset();

private:
    AisResult Count(AisResult result);

    AisAssembler m_assembler;
    AisDecoderStats m_stats;
};
