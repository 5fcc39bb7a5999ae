// Shared pieces of the protocol fuzz target: the property check that ends the run, the
// exactly-sized line copies, and the groups of properties the target runs on every input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/device_config.h"
#include "protocol/framing.h"
#include "protocol/record_text.h"

class FuzzedDataProvider;

// A property that a correct library always keeps. A violation aborts, and libFuzzer saves the
// input. The message names the check only: line bytes are never printed as text.
[[noreturn]] inline void FuzzPropertyFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::abort();
}
#define FUZZ_REQUIRE(cond) ((cond) ? void() : FuzzPropertyFailed(#cond, __FILE__, __LINE__))

// A line in a heap block of exactly its own size, with no terminator after it, so that a read
// one byte past the end is an AddressSanitizer report instead of a silent look at a NUL.
class HeapLine {
public:
    explicit HeapLine(std::string_view text, std::string_view suffix = {})
        : m_size(text.size() + suffix.size()), m_bytes(new char[m_size]) {
        if (!text.empty()) std::memcpy(m_bytes.get(), text.data(), text.size());
        if (!suffix.empty()) std::memcpy(m_bytes.get() + text.size(), suffix.data(), suffix.size());
    }
    std::string_view view() const { return {m_bytes.get(), m_size}; }

private:
    size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

template <size_t N>
bool Terminated(const char (&text)[N]) {
    return std::memchr(text, '\0', N) != nullptr;
}


// Every text field of the record ends within its array.
bool TextsTerminated(const DeviceConfig& d);

// The plainest model of a line's fields: the positions of its separators, found once, so that
// the checks read any field at no cost and call the library only where it is the subject.
//
//   $PAMC,R,NET,00123,*22\r
//        ^ ^   ^     ^^        separators at 5, 7, 11, 17, 18; field 6 is "22\r", field 7+ empty
class LineModel {
public:
    // The separators go into `storage`, which must outlive the model and its prefixes.
    LineModel(std::string_view line, std::vector<size_t>& storage);
    // A copy of the line's first bytes (NUL cut, in a block of its own size): its separators are
    // a prefix of these.
    LineModel Prefix(std::string_view copy) const;

    std::string_view Line() const { return m_line; }
    size_t SeparatorCount() const { return m_separators.size(); }
    FieldSpan Field(int n) const;  // n >= 0
    std::string_view Text(int n) const { return TextOf(m_line, Field(n)); }

private:
    LineModel(std::string_view line, std::span<const size_t> separators) : m_line(line), m_separators(separators) {}

    std::string_view m_line;
    std::span<const size_t> m_separators;
};

// What ReadNumberField must give for a field's text: at most nine bytes, each a digit or a
// space read as "0"; kTooLong is checked first.
NumberField ExpectedNumber(std::string_view text);

// LocateField, FieldText, SplitFields and ReadNumberField against the model.
void CheckFieldAccess(const LineModel& model);

// The three parsers on one line, starting from `device`: what each may change, what it must
// store, and that the line's first NUL ends it. `device` then takes the line as the receive
// thread would dispatch it.
void CheckParsers(const LineModel& raw, DeviceConfig& device);

// The seven builders on any record: one framed sentence each, within the buffer, with as many
// fields as an empty record's: whatever its texts hold, none ends a field early.
void CheckBuilders(const DeviceConfig& device);

// Any record at all from the input's next bytes, its texts terminated in their last byte.
DeviceConfig DrawAnyRecord(FuzzedDataProvider& input);

// A record drawn from the input, kept to values that survive the line (texts a Write carries
// whole, numbers within their printed widths), built, answered as the unit would, and parsed
// back over `start`: the same record, and a Write comparison that finds no difference.
void CheckRoundTrip(FuzzedDataProvider& input, const DeviceConfig& start);
