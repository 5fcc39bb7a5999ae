// libFuzzer entry for a Write's whole road: the record the form held before (any bytes at all)
// and a record to write drawn from the input are built into sentences, answered as the unit
// answers, parsed back and compared as the Write's read-back compares them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz/fuzz_checks.h"

extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=4"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const DeviceConfig before = DrawAnyRecord(provider);
    FUZZ_REQUIRE(TextsTerminated(before));
    CheckRoundTrip(provider, before);
    return 0;
}
