// Field access checked against the plainest model of a line: the positions of its separators.
#include <algorithm>
#include <charconv>
#include <climits>

#include "fuzz/fuzz_checks.h"

namespace {

// Field numbers beyond this are checked only around the last separator: a line of 500 commas
// would otherwise cost a quarter of a million steps per input. The parsers read no field past
// the eighth, and every field number up to here is still checked.
constexpr int kDenseFields = 9;

void RequireSpan(FieldSpan got, FieldSpan want) { FUZZ_REQUIRE(got.pos == want.pos && got.len == want.len); }

void RequireNumber(NumberField got, NumberField want) {
    FUZZ_REQUIRE(got.error == want.error && got.value == want.value);
}

void CheckField(const LineModel& model, int n) {
    const std::string_view line = model.Line();
    const FieldSpan got = LocateField(line, n);
    FUZZ_REQUIRE(got.pos <= line.size() && got.len <= line.size() - got.pos);
    RequireSpan(got, model.Field(n));
    // The number's reading on the field's text; ReadNumberField, which locates the field again
    // first, is checked on a few fields below.
    if (n >= 1) RequireNumber(ReadNumber(model.Text(n)), ExpectedNumber(model.Text(n)));
}

}  // namespace

LineModel::LineModel(std::string_view line, std::vector<size_t>& storage) : m_line(line) {
    storage.clear();
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',' || line[i] == '*') storage.push_back(i);
    }
    m_separators = storage;
}

LineModel LineModel::Prefix(std::string_view copy) const {
    FUZZ_REQUIRE(copy.size() <= m_line.size());
    const size_t count = static_cast<size_t>(
        std::lower_bound(m_separators.begin(), m_separators.end(), copy.size()) - m_separators.begin());
    return LineModel(copy, m_separators.first(count));
}

FieldSpan LineModel::Field(int n) const {
    const size_t count = m_separators.size();
    const size_t index = static_cast<size_t>(n);
    const size_t start = n == 0 ? 0 : (index <= count ? m_separators[index - 1] + 1 : m_line.size());
    const size_t end = index < count ? m_separators[index] : m_line.size();
    return {start, end - start};
}

NumberField ExpectedNumber(std::string_view text) {
    if (text.size() > 9) return {0, NumberError::kTooLong};
    // Right-aligned into nine digits, a space read as "0", then read as a whole.
    char digits[9];
    std::fill(digits, digits + 9 - text.size(), '0');
    std::replace_copy(text.begin(), text.end(), digits + 9 - text.size(), ' ', '0');
    if (!std::all_of(digits, digits + 9, [](char c) { return c >= '0' && c <= '9'; })) {
        return {0, NumberError::kNotNumeric};
    }
    int32_t value = -1;
    const std::from_chars_result read = std::from_chars(digits, digits + 9, value);
    FUZZ_REQUIRE(read.ec == std::errc() && read.ptr == digits + 9 && value >= 0 && value <= 999999999);
    return {value, NumberError::kNone};
}

void CheckFieldAccess(const LineModel& model) {
    const std::string_view line = model.Line();
    const int count = static_cast<int>(model.SeparatorCount());
    for (int n = 0; n <= count + 2; ++n) {
        if (n > kDenseFields && n < count - 1) n = count - 1;
        CheckField(model, n);
    }
    CheckField(model, INT_MAX);
    // Negative numbers mean no field; whatever comes back must still lie inside the line.
    for (int n : {-1, INT_MIN}) {
        const FieldSpan got = LocateField(line, n);
        FUZZ_REQUIRE(got.pos <= line.size() && got.len <= line.size() - got.pos);
    }

    // The one-pass split, for as many fields as the dense checks and past the line's last one.
    FieldSpan split[kDenseFields + 3];
    SplitFields(line, split);
    for (int n = 0; n < static_cast<int>(std::size(split)); ++n) RequireSpan(split[n], model.Field(n));
    // FieldText is the located span's text and ReadNumberField its number: a field within the
    // line and the one past its last separator.
    for (int n : {1, count + 1}) {
        const std::string_view text = FieldText(line, n);
        const FieldSpan want = model.Field(n);
        FUZZ_REQUIRE(text.data() == line.data() + want.pos && text.size() == want.len);
        RequireNumber(ReadNumberField(line, n), ExpectedNumber(model.Text(n)));
    }
}
