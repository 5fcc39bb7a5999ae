#include "framing.h"

namespace {

bool IsSeparator(char c) { return c == ',' || c == '*'; }

// Index just past the k-th separator (k >= 1), or the line's length when there are fewer.
size_t AfterSeparator(std::string_view line, int k) {
    int seen = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (IsSeparator(line[i]) && ++seen == k) return i + 1;
    }
    return line.size();
}

}  // namespace

uint8_t NmeaChecksum(std::string_view body) {
    uint8_t sum = 0;
    for (size_t i = 1; i < body.size(); ++i) sum ^= static_cast<uint8_t>(body[i]);
    return sum;
}

FieldSpan LocateField(std::string_view line, int n) {
    if (n < 0) return {line.size(), 0};
    const size_t start = n == 0 ? 0 : AfterSeparator(line, n);
    size_t end = start;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    return {start, end - start};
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
