// Shared pieces of the protocol fuzz target: the property check that ends the run, the
// exactly-sized line copies, and the groups of properties the target runs on every input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "protocol/device_config.h"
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
        : m_nSize(text.size() + suffix.size()), m_pBytes(new char[m_nSize]) {
        if (!text.empty()) std::memcpy(m_pBytes.get(), text.data(), text.size());
        if (!suffix.empty()) std::memcpy(m_pBytes.get() + text.size(), suffix.data(), suffix.size());
    }
    std::string_view view() const { return {m_pBytes.get(), m_nSize}; }

private:
    size_t m_nSize;
    std::unique_ptr<char[]> m_pBytes;
};

template <size_t N>
bool Terminated(const char (&text)[N]) {
    return std::memchr(text, '\0', N) != nullptr;
}


// Every text field of the record ends within its array.
bool TextsTerminated(const DeviceConfig& d);

// LocateField and ReadNumberField against a plain model of the line's separators.
void CheckFieldAccess(std::string_view line);

// The three parsers on one line, starting from `device`: what each may change, what it must
// store, and that the line's first NUL ends it. `device` then takes the line as the receive
// thread would dispatch it.
void CheckParsers(std::string_view rawLine, DeviceConfig& device);

// The seven builders on any record: one framed sentence each, within the buffer, with as many
// fields as an empty record's: whatever its texts hold, none ends a field early.
void CheckBuilders(const DeviceConfig& device);

// A record drawn from the input, kept to values that survive the line (texts a Write carries
// whole, numbers within their printed widths), built, answered as the unit would, and parsed
// back over `start`: the same record, and a Write comparison that finds no difference.
void CheckRoundTrip(FuzzedDataProvider& input, const DeviceConfig& start);
