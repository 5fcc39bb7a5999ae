// The envelope of one AIS sentence:
//
//   !AIVDM,2,1,3,B,55P5TL01VIaAL@7WKO@mBplU@<PDhh000000001S;AJ::4A80?4i@E53,0*3E
//    ^talker   ^count ^number ^sequence ID ^channel ^payload ^fill bits  ^checksum
//
// Any talker ("AI", "BS", "AB", ...) with VDM (heard from others) or VDO (the unit's own).
#pragma once

#include <cstdint>
#include <string_view>

#include "ais/ais_messages.h"

enum class AisResult : uint8_t {
    kMessage,      // a whole message, decoded
    kPartStored,   // one part of a multi-sentence message, kept until the rest comes
    kNotAis,       // not a VDM/VDO sentence at all (another sentence, noise, half a line)
    kBadChecksum,  // a VDM/VDO sentence whose checksum is wrong: not decoded
    kMalformed,    // right checksum, but fields that make no sense (counts, armour, fill bits)
    kOrphanPart,   // a later part of a message whose earlier parts were lost
    kTruncated,    // a whole message shorter than its type needs
    kUnsupported,  // a whole message of a type without a table; message.type tells which
};

std::string_view AisResultName(AisResult result);

struct AisSentence {
    std::string_view talker;  // two characters
    AisOrigin origin = AisOrigin::kHeard;
    uint8_t count = 0;        // 1..9
    uint8_t number = 0;       // 1..count
    char sequenceId = 0;      // '0'..'9', or 0 when empty
    char channel = 0;         // 'A', 'B', '1', '2', or 0 when empty
    std::string_view payload;
    uint8_t fillBits = 0;     // 0..5
};

// One line, with or without its "\r\n". kMessage here means only "a well-formed sentence":
// `out` then holds views into `line`. The sentence starts at the line's last "!" or "$", so one
// glued to the half of a sentence cut short is still found.
AisResult ParseAisSentence(std::string_view line, AisSentence& out);
