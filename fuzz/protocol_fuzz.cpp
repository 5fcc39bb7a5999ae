// libFuzzer entry: the input is what the unit might send, cut into lines at "\n" as the receive
// thread cuts them. Each line is tried as it came (NULs and all), cut at its first NUL, and with
// a "\r" after that, the way the unit ends its lines. The record the lines leave behind is then
// built into sentences, and a record drawn from the same bytes goes through a whole Write.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz_checks.h"
#include "protocol/framing.h"

namespace {

void CheckLine(std::string_view text, DeviceConfig& device) {
    const HeapLine line(text);
    CheckFieldAccess(line.view());
    CheckParsers(line.view(), device);
    FUZZ_REQUIRE(TextsTerminated(device));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    DeviceConfig device;  // the dialog's record, as the lines leave it
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view piece = input.substr(start, end - start);
        const std::string_view cut = UpToNul(piece);
        CheckLine(piece, device);
        const HeapLine withReturn(cut, "\r");
        CheckLine(withReturn.view(), device);
        start = end + 1;
    }
    // A line the receive side never gives: "\n" is an ordinary byte to field access.
    if (input.find('\n') != std::string_view::npos) CheckFieldAccess(HeapLine(input).view());

    CheckBuilders(device);
    FuzzedDataProvider provider(data, size);
    CheckRoundTrip(provider, device);
    return 0;
}
