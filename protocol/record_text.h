// The record's texts are fixed arrays holding a NUL-terminated string; these are the only ways
// in and out, so nothing reads or writes past an array.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// The text up to its terminator, never past its array.
template <size_t N>
std::string_view RecordText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// Stores `text` NUL-filled when it fits with its terminator; otherwise leaves the field as it
// was and returns false.
template <size_t N>
bool StoreRecordText(char (&field)[N], std::string_view text) {
    if (text.size() > N - 1) return false;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return true;
}
