#include "framing.h"

#include <cstring>

namespace {

// The first `c` at or after `from`, or `end`. memchr: a line is scanned in wide steps, not byte
// by byte (the fuzzer traces every comparison of a byte loop).
const char* Next(const char* from, const char* end, char c) {
    if (from >= end) return end;
    const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// Index just past the k-th separator (k >= 1), or the line's length when there are fewer.
size_t AfterSeparator(std::string_view line, int k) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* comma = Next(begin, end, ',');
    const char* star = Next(begin, end, '*');
    for (int seen = 1;; ++seen) {
        const char* separator = comma < star ? comma : star;
        if (separator == end) return line.size();
        if (seen == k) return static_cast<size_t>(separator - begin) + 1;
        if (separator == comma) {
            comma = Next(separator + 1, end, ',');
        } else {
            star = Next(separator + 1, end, '*');
        }
    }
}

}  // namespace

uint8_t NmeaChecksum(std::string_view body) {
    uint8_t sum = 0;
    for (size_t i = 1; i < body.size(); ++i) sum ^= static_cast<uint8_t>(body[i]);
    return sum;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

ChecksumState LineChecksum(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const size_t star = line.rfind('*');
    if (line.empty() || (line.front() != '$' && line.front() != '!') || star == std::string_view::npos) {
        return ChecksumState::kMissing;
    }
    const std::string_view given = line.substr(star + 1);
    if (given.size() != 2 || HexDigit(given[0]) < 0 || HexDigit(given[1]) < 0) return ChecksumState::kBad;
    const int sum = HexDigit(given[0]) * 16 + HexDigit(given[1]);
    return sum == NmeaChecksum(line.substr(0, star)) ? ChecksumState::kGood : ChecksumState::kBad;
}

FieldSpan LocateField(std::string_view line, int n) {
    if (n < 0) return {line.size(), 0};
    const size_t start = n == 0 ? 0 : AfterSeparator(line, n);
    const char* const from = line.data() + start;
    const char* const end = line.data() + line.size();
    const char* const comma = Next(from, end, ',');
    const char* const star = Next(from, end, '*');
    return {start, static_cast<size_t>((comma < star ? comma : star) - from)};
}

std::string_view FieldText(std::string_view line, int n) {
    const FieldSpan f = LocateField(line, n);
    return line.substr(f.pos, f.len);
}

NumberField ReadNumberField(std::string_view line, int n) {
    const std::string_view field = FieldText(line, n);
    if (field.size() > 9) return {0, NumberError::kTooLong};
    int32_t value = 0;
    for (char c : field) {
        if (c == ' ') c = '0';
        if (c < '0' || c > '9') return {0, NumberError::kNotNumeric};
        value = value * 10 + (c - '0');
    }
    return {value, NumberError::kNone};
}
