// AIS encoding, the decoder's tables walked the other way: a message into its armoured payload,
// and into whole sentences with checksums, split into parts when the payload is long.
//
//   AisMessage m;
//   m.type = 18;
//   m.Set(AisField::kMmsi, 412345678);
//   m.Set(AisField::kLat, 31.2304);   // fields not set are sent as "not available", or 0
//   for (const std::string& s : EncodeAisSentences(m, {.origin = AisOrigin::kOwn})) ...
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ais/ais_messages.h"
#include "ais/ais_sixbit.h"

struct AisPayload {
    std::array<char, kAisMaxPayloadChars> chars{};
    size_t size = 0;
    unsigned fillBits = 0;
    std::string_view View() const { return {chars.data(), size}; }
};

// False when the message's type (and part) has no table.
bool EncodeAisPayload(const AisMessage& message, AisPayload& out);

struct AisEnvelope {
    std::string_view talker = "AI";
    AisOrigin origin = AisOrigin::kHeard;
    char channel = 'A';
    int sequenceId = 0;            // 0..9, for messages in more than one sentence
    size_t maxPayloadChars = 60;   // per sentence: keeps each line within 82 characters
};

// The message's sentences, each "!AIVDM,...*hh\r\n" (or VDO); empty when it cannot be encoded.
std::vector<std::string> EncodeAisSentences(const AisMessage& message, const AisEnvelope& envelope = {});
