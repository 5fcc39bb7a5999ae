/*
 * Converts between armoured payload characters, six-bit text and a packed run of bits. Each
 * m_sextets entry holds six message bits, the first of them in its bit 5, and m_bits alone says
 * how much of the array counts. Load fills it for reading with Unsigned and Signed; Clear, Append
 * and Armour go the other way.
 */
#include "ais/ais_sixbit.h"

int AisArmourValue(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 48 && u <= 87) return u - 48;
    // '`' (96) continues at 40, right after 'W' (87) at 39; the eight characters between them are
    // not armour.
    if (u >= 96 && u <= 119) return u - 56;
    return -1;
}

char AisArmourChar(uint32_t value) {
    const uint32_t v = value & 0x3F;
    return static_cast<char>(v < 40 ? v + 48 : v + 56);
}

char AisTextChar(uint32_t value) {
    const uint32_t v = value & 0x3F;
    return static_cast<char>(v < 32 ? v + 64 : v);
}

uint32_t AisTextValue(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 'a' + 'A');
    if (u >= 64 && u <= 95) return u - 64;
    if (u >= 32 && u <= 63) return u;
    return '?';
}

bool AisBits::Load(std::string_view payload, unsigned fillBits) {
    m_bits = 0;
    // A fill larger than the payload would make the subtraction below wrap. Two characters with
    // fill 2 give 10 bits. m_bits is already 0, so a bad character halfway leaves an empty
    // message.
    if (payload.size() > m_sextets.size() || fillBits > 5 || fillBits > payload.size() * 6) return false;
    for (size_t i = 0; i < payload.size(); ++i) {
        const int v = AisArmourValue(payload[i]);
        if (v < 0) return false;
        m_sextets[i] = static_cast<uint8_t>(v);
    }
    m_bits = payload.size() * 6 - fillBits;
    return true;
}

uint64_t AisBits::Unsigned(size_t offset, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width && i < 64; ++i) {
        const size_t bit = offset + i;
        uint64_t b = 0;
        // Bit 8 lies in sextet 1 at shift 5 - 2 = 3. A field cut off by the message's end gets
        // zeros in its low bits, which only Has can tell from real ones.
        if (bit < m_bits) b = (m_sextets[bit / 6] >> (5 - bit % 6)) & 1u;
        value = (value << 1) | b;
    }
    return value;
}

int64_t AisBits::Signed(size_t offset, size_t width) const {
    if (width == 0 || width > 64) return 0;
    const uint64_t raw = Unsigned(offset, width);
    if (width == 64) return static_cast<int64_t>(raw);
    const uint64_t sign = uint64_t{1} << (width - 1);
    // Four bits 1110 are 14; 14 ^ 8 = 6 and 6 - 8 = -2. Width 64 is cast directly above, since
    // this subtraction could overflow there.
    return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

bool AisBits::Append(uint64_t value, size_t width) {
    if (width > 64 || width > kMaxBits - m_bits) return false;
    for (size_t i = 0; i < width; ++i) {
        const size_t bit = m_bits + i;
        const uint8_t b = static_cast<uint8_t>((value >> (width - 1 - i)) & 1u);
        uint8_t& sextet = m_sextets[bit / 6];
        const uint8_t mask = static_cast<uint8_t>(1u << (5 - bit % 6));
        // Zeros are written too, because Clear leaves the old bits in the storage.
        sextet = static_cast<uint8_t>(b ? (sextet | mask) : (sextet & ~mask));
    }
    m_bits += width;
    return true;
}

size_t AisBits::Armour(char* out, size_t capacity, unsigned& fillBits) const {
    // Rounds up: 20 bits take 4 characters and 4 fill bits.
    const size_t chars = (m_bits + 5) / 6;
    fillBits = static_cast<unsigned>(chars * 6 - m_bits);
    if (chars > capacity) return 0;
    for (size_t i = 0; i < chars; ++i) {
        uint8_t v = m_sextets[i];
        // The fill bits are zeros, whatever the storage held before.
        if (i + 1 == chars && fillBits != 0) v = static_cast<uint8_t>(v & (0x3F << fillBits) & 0x3F);
        out[i] = AisArmourChar(v);
    }
    return chars;
}
