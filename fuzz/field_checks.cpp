// Field access checked against the plainest model of a line: the positions of its separators.
//
//   $PAMC,R,NET,00123,*22\r
//        ^ ^   ^     ^^        separators at 5, 7, 11, 17, 18; field 6 is "22\r", field 7+ empty
#include <climits>
#include <vector>

#include "fuzz_checks.h"
#include "protocol/framing.h"

namespace {

// Field numbers beyond this are checked only around the last separator: a line of 500 commas
// would otherwise cost a quarter of a million steps per input. The parsers read no field past
// the eighth, and every field number up to here is still checked.
constexpr int kDenseFields = 12;

struct ExpectedField {
    size_t pos;
    size_t len;
};

ExpectedField Model(const std::vector<size_t>& seps, size_t size, int n) {
    const size_t count = seps.size();
    const size_t start = n == 0 ? 0 : (static_cast<size_t>(n) <= count ? seps[n - 1] + 1 : size);
    const size_t end = static_cast<size_t>(n) < count ? seps[n] : size;
    return {start, end - start};
}

void CheckNumber(std::string_view line, const ExpectedField& f, int n) {
    const NumberField got = ReadNumberField(line, n);
    if (f.len > 9) {
        FUZZ_REQUIRE(got.error == NumberError::kTooLong && !got.ok());
        return;
    }
    int64_t value = 0;
    bool numeric = true;
    for (size_t i = f.pos; i < f.pos + f.len; ++i) {
        const char c = line[i] == ' ' ? '0' : line[i];
        if (c < '0' || c > '9') numeric = false;
        value = value * 10 + (c - '0');
    }
    if (!numeric) {
        FUZZ_REQUIRE(got.error == NumberError::kNotNumeric && !got.ok());
        return;
    }
    FUZZ_REQUIRE(got.ok());
    FUZZ_REQUIRE(got.value >= 0 && got.value <= 999999999);
    FUZZ_REQUIRE(got.value == value);
}

void CheckField(std::string_view line, const std::vector<size_t>& seps, int n) {
    const ExpectedField want = Model(seps, line.size(), n);
    const FieldSpan got = LocateField(line, n);
    FUZZ_REQUIRE(got.pos <= line.size() && got.len <= line.size() - got.pos);
    FUZZ_REQUIRE(got.pos == want.pos && got.len == want.len);
    const std::string_view text = FieldText(line, n);
    FUZZ_REQUIRE(text.data() == line.data() + want.pos && text.size() == want.len);
    if (n >= 1) CheckNumber(line, want, n);
}

}  // namespace

void CheckFieldAccess(std::string_view line) {
    std::vector<size_t> seps;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',' || line[i] == '*') seps.push_back(i);
    }
    const int count = static_cast<int>(seps.size());
    for (int n = 0; n <= count + 2; ++n) {
        if (n > kDenseFields && n < count - 1) n = count - 1;
        CheckField(line, seps, n);
    }
    CheckField(line, seps, INT_MAX);
    // Negative numbers mean no field; whatever comes back must still lie inside the line.
    for (int n : {-1, INT_MIN}) {
        const FieldSpan got = LocateField(line, n);
        FUZZ_REQUIRE(got.pos <= line.size() && got.len <= line.size() - got.pos);
    }
}
