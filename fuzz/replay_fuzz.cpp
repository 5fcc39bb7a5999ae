// libFuzzer entry for traffic files read back: the input is a file, read through the reader from
// a memory file (lines cut anywhere, any length, any bytes), and each of its lines is parsed on its
// own as well.
// Properties: the counts add up; the replay clock never goes back; no line given out is longer
// than the reader's limit; a recording line read back and written again reads back the same.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "replay/recording_format.h"
#include "replay/traffic_file.h"

namespace {

[[noreturn]] void Violated(const char* what, int line) {
    std::fprintf(stderr, "replay_fuzz.cpp:%d: property violated: %s\n", line, what);
    std::abort();
}
#define REPLAY_REQUIRE(cond) ((cond) ? void() : Violated(#cond, __LINE__))

void CheckLine(std::string_view line) {
    TrafficFileLine out;
    if (ParseTrafficLine(line, out) != TrafficLineRead::kLine || !out.hasTime || out.ms < 0) return;
    std::string again;
    AppendRecordingLine(again, out.ms, out.direction, out.bytes);
    TrafficFileLine back;
    REPLAY_REQUIRE(ParseTrafficLine(again, back) == TrafficLineRead::kLine);
    REPLAY_REQUIRE(back.bytes == out.bytes);
    REPLAY_REQUIRE(back.direction == out.direction);
    REPLAY_REQUIRE(back.ms == out.ms);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        CheckLine(text.substr(start, end - start));
        start = end + 1;
    }

    const int fd = memfd_create("replay_fuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    lseek(fd, 0, SEEK_SET);
    TrafficFileReader reader;
    reader.Attach(fd);
    TrafficFileLine line;
    int64_t lastPlay = 0;
    uint64_t given = 0;
    while (reader.Next(line)) {
        ++given;
        REPLAY_REQUIRE(reader.PlayMs() >= lastPlay);
        lastPlay = reader.PlayMs();
        REPLAY_REQUIRE(line.bytes.size() <= TrafficFileReader::kMaxLineBytes);
    }
    const TrafficFileCounts& c = reader.Counts();
    REPLAY_REQUIRE(c.received + c.sent + c.notes == given);
    REPLAY_REQUIRE(given + c.skipped + c.damaged <= c.lines);
    REPLAY_REQUIRE(reader.Problem().empty());
    close(fd);
    return 0;
}
