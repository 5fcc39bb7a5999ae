// What a text field (a name, a call sign, the voyage texts) may hold inside a sentence. The
// sentences carry texts as they are, with no escape, so these would end the field or the
// sentence early, and the unit would store a cut name and shifted distances:
//
//   $ECSSD,BX123,A,999,010,020,03,04,0,*hh     name "A,999": distance A becomes 999
//
//   ,  separates fields        *  starts the checksum     $ !  start a sentence
//   \  starts a tag block      ^  starts an escape        ~    is reserved
//   and every control character (a line feed ends the line).
//
// A text is read as code page 936: the second byte of a double-byte character is part of that
// character, never one of the above (乗 is 0x81 0x5C, not a backslash), and none of , * $ ! can
// be a second byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kFieldBreakers = ",*$!\\^~";

// True for a byte that no text field may carry on its own: a field breaker or a control character.
bool BreaksField(char byte);

// Where the first byte that a text field may not carry stands, or nullopt when all may go.
std::optional<size_t> FirstUnsendableByte(std::string_view cp936);

// The text up to its first unsendable byte: the whole text when it may go as it is.
std::string_view SendablePrefix(std::string_view cp936);

// For messages: "','" or "control character 0x0A", and why it cannot go ("it separates a
// sentence's fields").
std::string UnsendableName(char byte);
std::string_view UnsendableReason(char byte);
