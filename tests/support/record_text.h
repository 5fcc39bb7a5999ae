// Puts a text into a record's fixed array as the parsers do: NUL-filled, at most N - 1 bytes.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

template <size_t N>
void SetRecordText(char (&dst)[N], std::string_view src) {
    std::memset(dst, 0, N);
    std::memcpy(dst, src.data(), std::min(src.size(), N - 1));
}
