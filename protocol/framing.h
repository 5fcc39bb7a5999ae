// Sentence framing: the checksum, and field access on a received line.
//
//   $PAMC,Q,MID,0,*3E
//   ^0    ^1^2  ^3^4^5      "," and "*" both separate fields; field 5 is the checksum digits
//
// Every function takes the line as a view: nothing reads past its end, whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// XOR of every byte after the leading "$" (the "*" is not part of `body`).
uint8_t NmeaChecksum(std::string_view body);
// `body` (from its "$" or "!") with "*hh" after it, two upper-case digits, then `lineEnd`.
std::string Framed(std::string_view body, std::string_view lineEnd = {});

enum class ChecksumState : uint8_t {
    kGood,     // "*hh" matches the bytes between the leading "$" or "!" and the "*"
    kBad,      // "*" followed by anything but the right two hex digits
    kMissing,  // no "*" at all (noise, half a line, a line that is no sentence)
};

// The checksum of the sentence that starts `line` at "$" or "!" (anything else there is
// kMissing); the last "*" counts, and a "\r" or "\n" at the end is not part of the digits.
ChecksumState LineChecksum(std::string_view line);
// The value of a hex digit of either case, or -1.
int HexDigit(char c);

struct FieldSpan {
    size_t pos = 0;  // index of the field's first byte in the line
    size_t len = 0;  // bytes up to the next separator or the end of the line
};

FieldSpan LocateField(std::string_view line, int n);
std::string_view FieldText(std::string_view line, int n);
// Fields 0 to out.size() - 1, each as LocateField gives it, found in one pass: a parser that reads
// several fields scans the line once instead of once from its start for each.
void SplitFields(std::string_view line, std::span<FieldSpan> out);
inline std::string_view TextOf(std::string_view line, FieldSpan f) { return line.substr(f.pos, f.len); }

enum class NumberError : uint8_t { kNone, kTooLong, kNotNumeric };

struct NumberField {
    int32_t value = 0;  // 0..999999999 when error is kNone, else 0
    NumberError error = NumberError::kNone;
    bool ok() const { return error == NumberError::kNone; }
};

// Field n (1 or more) of at most nine characters, right-aligned into nine digits; a space reads
// as "0". Longer than nine is kTooLong (checked first); any other non-digit is kNotNumeric.
NumberField ReadNumberField(std::string_view line, int n);
// The same reading of a field's text.
NumberField ReadNumber(std::string_view field);

// The byte at index i, or NUL at and past the end: parsers that compare a fixed number of
// characters see the line's end as a terminator, never the bytes beyond it.
inline char CharAt(std::string_view line, size_t i) { return i < line.size() ? line[i] : '\0'; }

// The line without its CR and LF.
inline std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// The line up to its first NUL: a received line ends there.
inline std::string_view UpToNul(std::string_view line) {
    const size_t nul = line.find('\0');
    return nul == std::string_view::npos ? line : line.substr(0, nul);
}
