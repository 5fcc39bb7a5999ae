/*
 * Looks for bytes that would break a sentence field by walking a code page 936 text from its
 * start, a whole character at a time. The sendable prefix is cut where that walk stops, and the
 * message helpers describe a single byte without any scan.
 */
#include "protocol/wire_text.h"

#include <cstdio>

namespace {

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

}  // namespace

bool BreaksField(char byte) {
    // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass for a
    // control character.
    const auto b = static_cast<unsigned char>(byte);
    return b < 0x20 || b == 0x7F || kFieldBreakers.find(byte) != std::string_view::npos;
}

std::optional<size_t> FirstUnsendableByte(std::string_view cp936) {
    size_t i = 0;
    while (i < cp936.size()) {
        const auto b = static_cast<unsigned char>(cp936[i]);
        // A lead byte with no valid trail advances by one, so in 0x81 0x2C the comma is still
        // found, at index 1.
        if (IsLeadByte(b) && i + 1 < cp936.size() && IsTrailByte(static_cast<unsigned char>(cp936[i + 1]))) {
            i += 2;
            continue;
        }
        if (BreaksField(cp936[i])) return i;
        ++i;
    }
    return std::nullopt;
}

std::string_view SendablePrefix(std::string_view cp936) {
    const std::optional<size_t> at = FirstUnsendableByte(cp936);
    // The view points into the caller's bytes and must not outlive them.
    return at ? cp936.substr(0, *at) : cp936;
}

std::string UnsendableName(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 0x20 && b != 0x7F) return std::string("'") + byte + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(b));
    return std::string("control character ") + hex;
}

std::string_view UnsendableReason(char byte) {
    switch (byte) {
        case ',': return "it separates a sentence's fields";
        case '*': return "it starts a sentence's checksum";
        case '$':
        case '!': return "it starts a sentence";
        case '\\': return "it starts a tag block";
        case '^': return "it starts an escape";
        case '~': return "it is reserved in sentences";
        case '\n':
        case '\r': return "it ends the line";
        // Other control characters, such as a tab, end up here.
        default: return "it would garble the sentence";
    }
}
