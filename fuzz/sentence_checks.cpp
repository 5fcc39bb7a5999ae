// The builders: framing on any record, and a Write's whole road for records that can survive it.
//
//   $PAMC,C,NET,00123,*33\n   sent   ->   $PAMC,R,NET,00123,*22   answered   ->   groupId 123
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "protocol/framing.h"
#include "protocol/parsers.h"
#include "protocol/sentences.h"
#include "protocol/wire_text.h"

namespace {

// The Write command's buffer, alone in its heap block so that a builder writing past it is caught.
struct OutBuffer {
    SentenceBuffer text;
};

bool UpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "$", a body, "*", two upper-case digits of the body's checksum, one line feed, all within the
// buffer. Returns the body.
std::string_view RequireFramed(const SentenceBuffer& out) {
    const size_t len = strnlen(out, kSentenceBufferSize);
    FUZZ_REQUIRE(len < kSentenceBufferSize);
    FUZZ_REQUIRE(len >= 5 && out[0] == '$' && out[len - 1] == '\n' && out[len - 4] == '*');
    FUZZ_REQUIRE(UpperHex(out[len - 3]) && UpperHex(out[len - 2]));
    const std::string_view body(out, len - 4);
    unsigned sent = 0;
    std::from_chars(out + len - 3, out + len - 1, sent, 16);
    FUZZ_REQUIRE(sent == NmeaChecksum(body));
    return body;
}

// Record text from the input that a Write carries whole: no NUL, and no byte that would end its
// field (GBK included, whose second bytes may be "\\", "^" or "~"), up to N - 1.
template <size_t N>
void DrawText(FuzzedDataProvider& input, char (&text)[N]) {
    std::string bytes = input.ConsumeRandomLengthString(N - 1);
    std::erase(bytes, '\0');
    while (const std::optional<size_t> at = FirstUnsendableByte(bytes)) bytes.erase(*at, 1);
    std::memset(text, 0, N);
    std::memcpy(text, bytes.data(), bytes.size());
}

// The bytes that end a field or start a sentence or a line; a text never adds one.
size_t Breaks(std::string_view body) {
    return static_cast<size_t>(std::count_if(body.begin() + 1, body.end(), [](char c) {
        return c == ',' || c == '*' || c == '$' || c == '!' || c == '\n' || c == '\r';
    }));
}

DeviceConfig DrawRecord(FuzzedDataProvider& input) {
    DeviceConfig d;
    d.mmsi = input.ConsumeIntegralInRange<uint32_t>(0, 999999999);
    d.imo = input.ConsumeIntegralInRange<uint32_t>(0, 999999999);
    DrawText(input, d.callSign);
    DrawText(input, d.name);
    d.dimA = input.ConsumeIntegralInRange<uint16_t>(0, 999);
    d.dimB = input.ConsumeIntegralInRange<uint16_t>(0, 999);
    d.dimC = input.ConsumeIntegralInRange<uint16_t>(0, 999);
    d.dimD = input.ConsumeIntegralInRange<uint16_t>(0, 999);
    d.shipType = input.ConsumeIntegral<uint8_t>();
    DrawText(input, d.draught);
    d.persons = input.ConsumeIntegral<uint16_t>();
    DrawText(input, d.destination);
    DrawText(input, d.etaTime);
    d.etaDay = input.ConsumeIntegral<uint8_t>();
    d.etaMonth = input.ConsumeIntegral<uint8_t>();
    d.navStatus = input.ConsumeIntegral<uint8_t>();
    // The replies carry one digit for these two.
    d.txSwitch = input.ConsumeIntegralInRange<uint8_t>(0, 9);
    d.tdmaMode = input.ConsumeIntegralInRange<uint8_t>(0, 9);
    d.groupId = input.ConsumeIntegralInRange<uint32_t>(0, 99999);
    d.sartNumber = input.ConsumeIntegralInRange<uint32_t>(0, 999999999);
    return d;
}

// What the unit answers to a configuration sentence: the same values under direction "R", the
// debug item 30 named "030", framed anew and without the line feed the receive side cuts off.
std::string ReplyTo(std::string_view body) {
    std::string reply(body);
    if (reply.starts_with("$PAMC,C,")) reply[6] = 'R';
    if (reply.starts_with("$PAMC,R,DBG,30,")) reply.insert(12, "0");
    char suffix[4];
    std::snprintf(suffix, sizeof suffix, "*%02X", NmeaChecksum(reply));
    return reply + suffix;
}

// The Write comparison's verdict: any of the eleven numbers first, then the name, then the call
// sign, texts compared exactly up to their terminators.
int ExpectedCompare(const DeviceConfig& got, const DeviceConfig& sent) {
    const bool numbers = got.mmsi == sent.mmsi && got.imo == sent.imo && got.dimA == sent.dimA &&
                         got.dimB == sent.dimB && got.dimC == sent.dimC && got.dimD == sent.dimD &&
                         got.shipType == sent.shipType && got.txSwitch == sent.txSwitch &&
                         got.tdmaMode == sent.tdmaMode && got.groupId == sent.groupId &&
                         got.sartNumber == sent.sartNumber;
    if (!numbers) return kWriteNumberDiffers;
    if (RecordText(got.name) != RecordText(sent.name)) return kWriteNameDiffers;
    if (RecordText(got.callSign) != RecordText(sent.callSign)) return kWriteCallSignDiffers;
    return kWriteSame;
}

}  // namespace

void CheckBuilders(const DeviceConfig& device) {
    // An empty record's field counts, worked out once.
    static const std::array<size_t, kConfigBuilders.size()> kEmptyFields = [] {
        std::array<size_t, kConfigBuilders.size()> counts{};
        const auto out = std::make_unique<OutBuffer>();
        for (size_t i = 0; i < kConfigBuilders.size(); ++i) {
            kConfigBuilders[i](DeviceConfig{}, out->text);
            counts[i] = Breaks(RequireFramed(out->text));
        }
        return counts;
    }();
    const auto out = std::make_unique<OutBuffer>();
    for (size_t i = 0; i < kConfigBuilders.size(); ++i) {
        std::memset(out->text, 'x', sizeof out->text);
        kConfigBuilders[i](device, out->text);
        FUZZ_REQUIRE(Breaks(RequireFramed(out->text)) == kEmptyFields[i]);
    }
}

DeviceConfig DrawAnyRecord(FuzzedDataProvider& input) {
    DeviceConfig d;
    // Every byte of the record, texts terminated at their last byte as any record's are.
    const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(sizeof d);
    if (!bytes.empty()) std::memcpy(&d, bytes.data(), bytes.size());
    d.callSign[sizeof d.callSign - 1] = '\0';
    d.name[sizeof d.name - 1] = '\0';
    d.draught[sizeof d.draught - 1] = '\0';
    d.destination[sizeof d.destination - 1] = '\0';
    d.etaTime[sizeof d.etaTime - 1] = '\0';
    d.version[sizeof d.version - 1] = '\0';
    return d;
}

void CheckRoundTrip(FuzzedDataProvider& input, const DeviceConfig& start) {
    const DeviceConfig sent = DrawRecord(input);
    RememberWritten(sent);

    DeviceConfig back = start;
    const auto out = std::make_unique<OutBuffer>();
    for (SentenceBuilder build : kConfigBuilders) {
        build(sent, out->text);
        const HeapLine reply(ReplyTo(RequireFramed(out->text)));
        const std::string_view line = reply.view();
        if (line.starts_with("$PAMC,")) {
            ParsePamcReply(line, back);
        } else if (line.substr(3, 3) == "SSD") {
            ParseSsd(line, back);
        } else {
            FUZZ_REQUIRE(line.substr(3, 3) == "VSD");
            ParseVsd(line, back);
        }
    }
    // No sentence carries the version.
    std::memcpy(back.version, sent.version, sizeof back.version);
    FUZZ_REQUIRE(back == sent);
    FUZZ_REQUIRE(CompareWithWritten(back) == kWriteSame);

    // Read-backs that differ: the record the lines left, and the echo with its texts taken from it.
    DeviceConfig renamed = back;
    std::memcpy(renamed.name, start.name, sizeof renamed.name);
    DeviceConfig recalled = back;
    std::memcpy(recalled.callSign, start.callSign, sizeof recalled.callSign);
    const DeviceConfig* const readBacks[] = {&start, &renamed, &recalled};
    for (const DeviceConfig* got : readBacks) {
        FUZZ_REQUIRE(CompareWithWritten(*got) == ExpectedCompare(*got, sent));
    }
}
