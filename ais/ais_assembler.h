// Joins the parts of multi-sentence AIS messages. Parts belong together when they share talker,
// VDM/VDO, sequence ID and channel, come in order, and agree on the part count. A part that does
// not continue its message drops the message: two messages are never mixed. Memory is fixed: a
// few slots of at most kAisMaxPayloadChars each, and a message still waiting after
// kAisMaxPartGap further sentences is given up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ais/ais_sentence.h"
#include "ais/ais_sixbit.h"

inline constexpr size_t kAisAssemblySlots = 8;
inline constexpr uint32_t kAisMaxPartGap = 32;

class AisAssembler {
public:
    // Takes one well-formed sentence. kMessage: `payload` and `fillBits` are the whole message's
    // (the view stays valid until the next call); kPartStored, kOrphanPart or kMalformed
    // otherwise.
    AisResult Add(const AisSentence& sentence, std::string_view& payload, unsigned& fillBits);

    // Messages given up so far: a part lost, a slot needed for newer ones, or waiting too long.
    uint64_t Dropped() const { return m_dropped; }
    size_t Pending() const;
    void Clear();

private:
    struct Slot {
        bool used = false;
        char talker[2] = {};
        AisOrigin origin = AisOrigin::kHeard;
        char sequenceId = 0;
        char channel = 0;
        uint8_t count = 0;
        uint8_t next = 0;      // the part number expected next
        uint32_t lastTick = 0;
        uint16_t size = 0;
        std::array<char, kAisMaxPayloadChars> chars{};
    };

    Slot* Find(const AisSentence& s);
    Slot& Free();
    void Drop(Slot& slot);

    std::array<Slot, kAisAssemblySlots> m_slots{};
    std::array<char, kAisMaxPayloadChars> m_complete{};
    uint32_t m_tick = 0;
    uint64_t m_dropped = 0;
};
