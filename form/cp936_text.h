// The form's texts in code page 936, the encoding of the record and the serial line.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Bytes from outside are shown, never trusted: a byte sequence that is not code page 936 shows
// as U+FFFD.
QString FromCp936(std::string_view bytes);

// A character that code page 936 cannot carry becomes "?", as the ANSI window functions do.
std::string ToCp936(const QString& text);

// nullopt when some character has no code page 936 form.
std::optional<std::string> ToCp936Exact(const QString& text);

// True when every character of `text` has a code page 936 form.
bool Cp936Carries(const QString& text);

// True when `text` may be part of a text field of a sentence (a name, a call sign): every
// character has a code page 936 form, and none would end the field (protocol/wire_text.h).
bool FieldTextCarries(const QString& text);

// The length of the longest prefix of `bytes` that is at most `max` bytes long and does not end
// inside a double-byte character.
size_t Cp936Prefix(std::string_view bytes, size_t max);
