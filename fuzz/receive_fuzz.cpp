// libFuzzer entry for the receive path: arbitrary bytes, cut into arbitrary reads, go through the
// line cutting with its carry-over from read to read, the dispatch and the parsers into a host
// that records what it is told, as the receive thread would give them.
//
//   input:  [control bytes...] 0xFF [stream bytes]
//   each control byte: low 6 bits + 1 = the size of the next read; bit 6 = a new burst starts
//   before that read (the unfinished line is dropped); bit 7 = the read ends early (empty read)
//
// Properties, against a plain model of the same stream (std::string line cutting):
//   - every line reported is a complete line of the model: no "\n", no NUL, at most 255 bytes;
//   - every reply carries the record the parsers make from that line over the previous record,
//     with every text terminated and the group ID in its bounds;
//   - the form updates the dialog would make from it are those of the model's record.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/reply_form.h"
#include "fuzz/fuzz_checks.h"
#include "protocol/parsers.h"
#include "link/line_assembler.h"
#include "link/receive_loop.h"

namespace {

// What the loop told the host, checked against the model as it comes.
class CheckingHost : public ReceiveHost {
public:
    void OnLineReceived(std::string_view line) override {
        FUZZ_REQUIRE(m_next < m_expected->size());
        const std::string& want = (*m_expected)[m_next++];
        FUZZ_REQUIRE(line == want);
        FUZZ_REQUIRE(line.size() <= LineAssembler::kMaxLine);
        FUZZ_REQUIRE(line.find('\n') == std::string_view::npos && line.find('\0') == std::string_view::npos);
        m_line = want;
        m_replied = false;
    }
    void OnReply(ReplyKind kind, const DeviceConfig& device) override {
        FUZZ_REQUIRE(!m_replied);  // one reply for one line at most
        m_replied = true;
        // The model: the same parser over the record as it was before this line.
        const HeapLine line(m_line);
        DeviceConfig model = m_model;
        ReplyKind modelKind = ReplyKind::kVsd;
        if (m_line.starts_with("$PAMC,")) {
            static constexpr ReplyKind kKinds[] = {ReplyKind::kMid, ReplyKind::kDbg, ReplyKind::kMod,
                                                   ReplyKind::kNet, ReplyKind::kVer, ReplyKind::kSrt};
            const int k = ParsePamcReply(line.view(), model);
            FUZZ_REQUIRE(k >= 0 && k < 6);
            modelKind = kKinds[k];
        } else if (m_line.size() >= 6 && m_line.compare(3, 3, "SSD") == 0) {
            ParseSsd(line.view(), model);
            modelKind = ReplyKind::kSsd;
        } else {
            FUZZ_REQUIRE(m_line.size() >= 6 && m_line.compare(3, 3, "VSD") == 0);
            ParseVsd(line.view(), model);
        }
        FUZZ_REQUIRE(kind == modelKind);
        FUZZ_REQUIRE(device == model);
        FUZZ_REQUIRE(TextsTerminated(device));
        FUZZ_REQUIRE(device.groupId <= 99999 || device.groupId == m_model.groupId);
        FUZZ_REQUIRE(FormUpdatesFor(kind, device) == FormUpdatesFor(modelKind, model));
        m_model = model;
    }

    void Expect(const std::vector<std::string>* lines) { m_expected = lines; }
    size_t Seen() const { return m_next; }

private:
    const std::vector<std::string>* m_expected = nullptr;
    size_t m_next = 0;
    std::string m_line;
    bool m_replied = false;
    DeviceConfig m_model;
};

// The plainest line cutting: bytes up to "\n", a NUL ends the line there, a line of more than
// 255 bytes is dropped whole, a new burst drops what has not ended.
class ModelLines {
public:
    void Byte(char c) {
        if (c == '\n') {
            if (m_current.size() <= LineAssembler::kMaxLine) {
                m_lines.push_back(m_current.substr(0, m_current.find('\0')));
            }
            m_current.clear();
        } else if (m_current.size() <= LineAssembler::kMaxLine) {
            m_current += c;
        }
    }
    void NewBurst() { m_current.clear(); }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::string m_current;
    std::vector<std::string> m_lines;
};

}  // namespace

extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=4"; }

// Walks the stream in reads as the control bytes say: reset() before a read that starts a new
// burst, then read(bytes, n) (n may be 0: an empty read).
template <class Reset, class Read>
void ForEachRead(const uint8_t* controls, size_t controlCount, const uint8_t* stream, size_t streamSize, Reset reset,
                 Read read) {
    size_t at = 0;
    for (size_t c = 0; at < streamSize; ++c) {
        const uint8_t control = controlCount != 0 ? controls[c % controlCount] : 0x3F;
        if (control & 0x40) reset();
        const size_t n = (control & 0x80) ? 0 : std::min<size_t>((control & 0x3F) + 1u, streamSize - at);
        read(stream + at, n);
        at += n;
        if (c > streamSize * 2 + 8) break;  // only empty reads left: the stream is done
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0xFF, size));
    const size_t controls = split != nullptr ? static_cast<size_t>(split - data) : 0;
    const size_t streamStart = split != nullptr ? controls + 1 : 0;
    const uint8_t* stream = data + streamStart;
    const size_t streamSize = size - streamStart;

    // First the model, over the whole stream with the same cuts.
    ModelLines model;
    ForEachRead(
        data, controls, stream, streamSize, [&] { model.NewBurst(); },
        [&](const uint8_t* bytes, size_t n) {
            for (size_t i = 0; i < n; ++i) model.Byte(static_cast<char>(bytes[i]));
        });

    CheckingHost host;
    host.Expect(&model.Lines());
    LineAssembler lines;
    ForEachRead(
        data, controls, stream, streamSize, [&] { lines.Reset(); },
        [&](const uint8_t* bytes, size_t n) {
            // Each read in a block of exactly its size, as a read buffer is never read past its count.
            const HeapLine read(std::string_view(reinterpret_cast<const char*>(bytes), n));
            lines.Feed(reinterpret_cast<const uint8_t*>(read.view().data()), n,
                       [&host](std::string_view line) { DispatchLine(host, line); });
        });
    FUZZ_REQUIRE(host.Seen() == model.Lines().size());
    return 0;
}
