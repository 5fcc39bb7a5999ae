// The six-bit layer of AIS: the payload armouring of !--VDM/!--VDO sentences (one character, six
// bits) and the six-bit text alphabet inside messages.
//
//   "15M6" -> 000001 000101 011101 000110 ...    a character '0'..'W' or '`'..'w' is six bits
//   text sextets 1..26 -> 'A'..'Z', 32 -> ' ', 0 -> '@' (padding)
//
// AisBits holds one whole message's bits in a fixed array: no allocation per message, and
// nothing is ever read past the bits it was given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The longest payload we take, in armoured characters, for one sentence or a joined message.
// The longest AIS message is five slots, 1008 bits, 168 characters.
inline constexpr size_t kAisMaxPayloadChars = 256;

// The six bits an armoured character stands for, or -1 for a character that is not armour.
int AisArmourValue(char c);
// The armoured character for the low six bits of `value`.
char AisArmourChar(uint32_t value);

// The character a six-bit text value stands for.
char AisTextChar(uint32_t value);
// The six-bit value of a text character; lower-case letters are sent as capitals, and anything
// outside the alphabet as '?'.
uint32_t AisTextValue(char c);

class AisBits {
public:
    // Un-armours `payload` and drops `fillBits` from its end. False (and no bits) when a
    // character is not armour, the payload is too long, or the fill is more than 5 or more than
    // the payload has.
    bool Load(std::string_view payload, unsigned fillBits);

    size_t Size() const { return m_bits; }
    // Whether bits [offset, offset + width) all lie inside the message.
    bool Has(size_t offset, size_t width) const { return offset <= m_bits && width <= m_bits - offset; }
    // Up to 64 bits, most significant first; 0 for any bit outside the message.
    uint64_t Unsigned(size_t offset, size_t width) const;
    int64_t Signed(size_t offset, size_t width) const;

    // Writing, for the encoder: sets `width` bits at the end (low bits of `value`). False when
    // the message would grow past its storage.
    bool Append(uint64_t value, size_t width);
    void Clear() { m_bits = 0; }
    // The armoured characters into `out` (its size at least Size() / 6 + 1); returns how many,
    // and the fill bits added to reach a whole character.
    size_t Armour(char* out, size_t capacity, unsigned& fillBits) const;

private:
    static constexpr size_t kMaxBits = kAisMaxPayloadChars * 6;
    std::array<uint8_t, kAisMaxPayloadChars> m_sextets{};
    size_t m_bits = 0;
};
