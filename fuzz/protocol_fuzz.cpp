// libFuzzer entry: the input is what the unit might send, cut into lines at "\n" as the receive
// thread cuts them. Each line is tried as it came (NULs and all) or, for the other half of the
// inputs, cut at its first NUL and with a "\r" after that, the way the unit ends its lines. The
// record the lines leave behind is then built into sentences. (A Write's whole road has a target
// of its own.)
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "protocol/framing.h"

namespace {

void CheckLine(std::string_view text, std::string_view suffix, DeviceConfig& device, std::vector<size_t>& separators) {
    const HeapLine line(text, suffix);
    const LineModel model(line.view(), separators);
    CheckFieldAccess(model);
    CheckParsers(model, device);
    FUZZ_REQUIRE(TextsTerminated(device));
}

}  // namespace

// The lines' buffers are small and short-lived: a smaller quarantine and shorter allocation
// stacks keep use-after-free detection while the run stays fast.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=4"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Each line is tried as it came, or, when the input's last byte is odd, cut at its first NUL
    // and ended with "\r" as the unit ends its lines: the fuzzer sets that byte both ways, and a
    // line tried as it came is also checked cut at its NUL against itself.
    const bool withReturn = size > 0 && (data[size - 1] & 1) != 0;

    DeviceConfig device;  // the dialog's record, as the lines leave it
    std::vector<size_t> separators;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view piece = input.substr(start, end - start);
        const std::string_view cut = UpToNul(piece);
        if (withReturn) {
            CheckLine(cut, "\r", device, separators);
        } else {
            CheckLine(piece, {}, device, separators);
        }
        start = end + 1;
    }
    // A line the receive side never gives: "\n" is an ordinary byte to field access.
    if (input.find('\n') != std::string_view::npos) {
        const HeapLine whole(input);
        CheckFieldAccess(LineModel(whole.view(), separators));
    }

    CheckBuilders(device);
    return 0;
}
