// Code page 936 (GBK), the encoding of every text on the line and in the record, to and from
// UTF-8. Plain C++ over iconv, so that tools without Qt share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// nullopt when the input is not valid in its encoding (or, towards GBK, when a character has no
// GBK form).
std::optional<std::string> Cp936ToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToCp936(std::string_view utf8);

// Decodes what it can: a byte that is not GBK becomes U+FFFD. For showing untrusted bytes.
std::string Cp936ToUtf8Lossy(std::string_view gbk);
