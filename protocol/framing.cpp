#include "protocol/framing.h"

#include <cstdio>
#include <cstring>

namespace {

// The first `c` at or after `from`, or `end`. memchr: a line is scanned in wide steps, not byte
// by byte (the fuzzer traces every comparison of a byte loop).
const char* Next(const char* from, const char* end, char c) {
    if (from >= end) return end;
    const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// The separators of a line in order, each found once: the next comma and the next star are kept
// and only the one taken is searched for again.
class Separators {
public:
    Separators(const char* begin, const char* end)
        : m_end(end), m_comma(Next(begin, end, ',')), m_star(Next(begin, end, '*')) {}
    // The next separator not yet taken, or the end.
    const char* Peek() const { return m_comma < m_star ? m_comma : m_star; }
    void Take(const char* separator) {
        if (separator == m_comma) {
            m_comma = Next(separator + 1, m_end, ',');
        } else {
            m_star = Next(separator + 1, m_end, '*');
        }
    }

private:
    const char* m_end;
    const char* m_comma;
    const char* m_star;
};

// Index just past the k-th separator (k >= 1), or the line's length when there are fewer.
size_t AfterSeparator(std::string_view line, int k) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    Separators separators(begin, end);
    for (int seen = 1;; ++seen) {
        const char* const separator = separators.Peek();
        if (separator == end) return line.size();
        if (seen == k) return static_cast<size_t>(separator - begin) + 1;
        separators.Take(separator);
    }
}

}  // namespace

uint8_t NmeaChecksum(std::string_view body) {
    uint8_t sum = 0;
    for (size_t i = 1; i < body.size(); ++i) sum ^= static_cast<uint8_t>(body[i]);
    return sum;
}

std::string Framed(std::string_view body, std::string_view lineEnd) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "*%02X", unsigned{NmeaChecksum(body)});
    std::string line;
    line.reserve(body.size() + 3 + lineEnd.size());
    line.append(body).append(digits, 3).append(lineEnd);
    return line;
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

std::string_view FieldText(std::string_view line, int n) { return TextOf(line, LocateField(line, n)); }

void SplitFields(std::string_view line, std::span<FieldSpan> out) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    Separators separators(begin, end);
    const char* from = begin;
    for (FieldSpan& field : out) {
        const char* const separator = separators.Peek();
        field = {static_cast<size_t>(from - begin), static_cast<size_t>(separator - from)};
        if (separator == end) {
            from = end;
        } else {
            from = separator + 1;
            separators.Take(separator);
        }
    }
}

NumberField ReadNumberField(std::string_view line, int n) { return ReadNumber(FieldText(line, n)); }

NumberField ReadNumber(std::string_view field) {
    if (field.size() > 9) return {0, NumberError::kTooLong};
    int32_t value = 0;
    for (char c : field) {
        if (c == ' ') c = '0';
        if (c < '0' || c > '9') return {0, NumberError::kNotNumeric};
        value = value * 10 + (c - '0');
    }
    return {value, NumberError::kNone};
}
