/*
 * Gathers message parts in fixed slots and hands back a payload once its last part arrives. Add
 * advances m_tick, expires stale slots, then starts, extends or finishes a message. Find and Free
 * choose the slot; Drop releases an unfinished one and counts it. Age is measured in sentences,
 * not time, so a silent input expires nothing.
 */
#include "ais/ais_assembler.h"

#include <algorithm>

AisResult AisAssembler::Add(const AisSentence& s, std::string_view& payload, unsigned& fillBits) {
    payload = {};
    fillBits = 0;
    ++m_tick;
    // Expire what has waited too long, so a late part can never meet an old message.
    for (Slot& slot : m_slots) {
        // A part stored at tick 10 survives tick 42 and is dropped at tick 43. Unsigned
        // subtraction keeps the gap right when m_tick wraps.
        if (slot.used && m_tick - slot.lastTick > kAisMaxPartGap) Drop(slot);
    }
    if (s.count == 1) {
        payload = s.payload;
        fillBits = s.fillBits;
        return AisResult::kMessage;
    }
    Slot* slot = Find(s);
    // Only the last part may carry fill bits.
    const bool fillOk = s.number == s.count || s.fillBits == 0;
    if (s.number == 1) {
        if (slot != nullptr) Drop(*slot);  // its later parts were lost
        if (!fillOk || s.payload.size() > kAisMaxPayloadChars) return AisResult::kMalformed;
        Slot& fresh = Free();
        fresh.used = true;
        fresh.talker[0] = s.talker.size() > 0 ? s.talker[0] : '\0';
        fresh.talker[1] = s.talker.size() > 1 ? s.talker[1] : '\0';
        fresh.origin = s.origin;
        fresh.sequenceId = s.sequenceId;
        fresh.channel = s.channel;
        fresh.count = s.count;
        fresh.next = 2;
        fresh.lastTick = m_tick;
        fresh.size = static_cast<uint16_t>(s.payload.size());
        std::copy(s.payload.begin(), s.payload.end(), fresh.chars.begin());
        return AisResult::kPartStored;
    }
    if (slot == nullptr) return AisResult::kOrphanPart;
    // A repeated part ends the message too: part 2 again while next is 3 drops the slot.
    if (slot->count != s.count || slot->next != s.number) {
        Drop(*slot);
        return AisResult::kOrphanPart;
    }
    // Every store is checked first, so size never exceeds chars.size() and the subtraction cannot
    // wrap.
    if (!fillOk || s.payload.size() > slot->chars.size() - slot->size) {
        Drop(*slot);
        return AisResult::kMalformed;
    }
    std::copy(s.payload.begin(), s.payload.end(), slot->chars.begin() + slot->size);
    slot->size = static_cast<uint16_t>(slot->size + s.payload.size());
    slot->lastTick = m_tick;
    if (s.number < s.count) {
        ++slot->next;
        return AisResult::kPartStored;
    }
    // The copy lets the slot be reused at once while the caller still reads the payload.
    std::copy_n(slot->chars.begin(), slot->size, m_complete.begin());
    payload = std::string_view(m_complete.data(), slot->size);
    fillBits = s.fillBits;
    // Released without Drop, since a finished message is no loss.
    slot->used = false;
    return AisResult::kMessage;
}

size_t AisAssembler::Pending() const {
    return static_cast<size_t>(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.used; }));
}

void AisAssembler::Clear() {
    for (Slot& slot : m_slots) slot.used = false;
}

AisAssembler::Slot* AisAssembler::Find(const AisSentence& s) {
    for (Slot& slot : m_slots) {
        if (slot.used && slot.origin == s.origin && slot.sequenceId == s.sequenceId && slot.channel == s.channel &&
            s.talker.size() == 2 && slot.talker[0] == s.talker[0] && slot.talker[1] == s.talker[1]) {
            return &slot;
        }
    }
    return nullptr;
}

AisAssembler::Slot& AisAssembler::Free() {
    Slot* oldest = &m_slots[0];
    for (Slot& slot : m_slots) {
        if (!slot.used) return slot;
        if (m_tick - slot.lastTick > m_tick - oldest->lastTick) oldest = &slot;
    }
    // With every slot busy, the message that has waited longest gives way and is counted as
    // dropped.
    Drop(*oldest);
    return *oldest;
}

void AisAssembler::Drop(Slot& slot) {
    if (!slot.used) return;
    slot.used = false;
    ++m_dropped;
}
