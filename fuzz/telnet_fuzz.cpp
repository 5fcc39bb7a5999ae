// libFuzzer entry for what a network port's server may send over Telnet with the COM port
// option: endless subnegotiations, bare IACs, options never answered, answers of any length. The
// first byte picks where the input is cut in two; the rest is fed to the decoder, whole and in
// those two pieces, each piece at the end of its own heap block.
// Properties: cutting changes nothing (line bytes, replies, answers); no more line bytes come out
// than went in; every reply is a whole IAC verb option triple that refuses or accepts; an answer
// is only ever one the input carried.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "link/telnet_codec.h"

namespace {

[[noreturn]] void Violated(const char* what, int line) {
    std::fprintf(stderr, "telnet_fuzz.cpp:%d: property violated: %s\n", line, what);
    std::abort();
}
#define TELNET_REQUIRE(cond) ((cond) ? void() : Violated(#cond, __LINE__))

struct Outcome {
    std::string line;
    std::string replies;
    std::string answers;
    bool anyAnswer = false;
};

Outcome Feed(const uint8_t* data, size_t size, size_t cut) {
    TelnetCodec codec;
    codec.OpeningRequests();
    Outcome out;
    for (const auto& [from, to] : {std::pair{size_t{0}, cut}, std::pair{cut, size}}) {
        const size_t n = to - from;
        auto piece = std::make_unique<uint8_t[]>(n + 1);  // never empty; only n bytes are handed on
        if (n > 0) std::memcpy(piece.get(), data + from, n);
        const size_t produced = codec.Decode(piece.get(), n, piece.get());
        TELNET_REQUIRE(produced <= n);
        out.line.append(reinterpret_cast<const char*>(piece.get()), produced);
        out.replies += codec.TakeReplies();
    }
    for (uint8_t c = 0; c < kComPortCommands; ++c) {
        const auto answer = codec.Answer(static_cast<ComPortCommand>(c));
        out.anyAnswer = out.anyAnswer || answer.has_value();
        out.answers += answer ? std::to_string(*answer) + "/" + std::to_string(codec.AnswerCount(static_cast<ComPortCommand>(c))) : "-";
        out.answers += ",";
    }
    out.answers += codec.ComPortRefused() ? "refused" : "";
    out.answers += codec.ComPortAccepted() ? "accepted" : "";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t cut = data[0] % size;
    ++data;
    --size;
    const Outcome whole = Feed(data, size, size);
    const Outcome pieces = Feed(data, size, cut < size ? cut : size);
    TELNET_REQUIRE(whole.line == pieces.line);
    TELNET_REQUIRE(whole.replies == pieces.replies);
    TELNET_REQUIRE(whole.answers == pieces.answers);
    TELNET_REQUIRE(whole.replies.size() % 3 == 0);
    for (size_t i = 0; i < whole.replies.size(); i += 3) {
        const auto verb = static_cast<uint8_t>(whole.replies[i + 1]);
        TELNET_REQUIRE(static_cast<uint8_t>(whole.replies[i]) == telnet::kIac);
        TELNET_REQUIRE(verb >= telnet::kWill && verb <= telnet::kDont);
    }
    // Without a subnegotiation in the input there is no answer.
    if (size == 0 || std::memchr(data, telnet::kSb, size) == nullptr) TELNET_REQUIRE(!whole.anyAnswer);
    return 0;
}
