// Network port names and the Telnet codec: plain code, every byte from the server untrusted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/port_url.h"
#include "link/telnet_codec.h"

namespace {

using namespace telnet;

// Builds a string from byte values. Taking ints lets constants and numbers above 127 stand side by
// side, and zero bytes are kept, where a C string would end at the first one.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(PortUrl, TakesBothSchemesAndRefusesWhatIsNotHostAndPort) {
    const struct {
        const char* text;
        bool ok;
        PortScheme scheme;
        const char* host;
        uint16_t port;
        const char* problem;  // a part of the words, when refused
    } cases[] = {
        {"rfc2217://127.0.0.1:2001", true, PortScheme::kRfc2217, "127.0.0.1", 2001, ""},
        {"RFC2217://bench-3.lan:7000", true, PortScheme::kRfc2217, "bench-3.lan", 7000, ""},
        {"socket://localhost:1", true, PortScheme::kRawTcp, "localhost", 1, ""},
        {"socket://[::1]:65535", true, PortScheme::kRawTcp, "::1", 65535, ""},
        {"socket://host", false, {}, "", 0, "no :PORT"},
        {"socket://:2001", false, {}, "", 0, "no host"},
        {"socket://host:0", false, {}, "", 0, "1 to 65535"},
        {"socket://host:65536", false, {}, "", 0, "1 to 65535"},
        {"socket://host:99999999999", false, {}, "", 0, "1 to 65535"},
        {"socket://host:+80", false, {}, "", 0, "HOST:PORT"},
        {"socket://host:80/path", false, {}, "", 0, "HOST:PORT"},
        {"socket://user@host:80", false, {}, "", 0, "HOST:PORT"},
        {"socket://::1:80", false, {}, "", 0, "brackets"},
        {"socket://[::1:80", false, {}, "", 0, "closing"},
        {"socket://[]:80", false, {}, "", 0, "no IPv6"},
        {"socket://bad\x1b[2Jhost:80", false, {}, "", 0, "letters, digits"},
        {"socket://h\xC3\xA9:80", false, {}, "", 0, "letters, digits"},
        {"telnet://host:23", false, {}, "", 0, "not a socket://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PortUrlParse parsed = ParsePortUrl(c.text);
        // An ASSERT, because the checks that follow dereference the optional, which is empty after
        // a refusal.
        ASSERT_EQ(parsed.url.has_value(), c.ok) << parsed.problem;
        if (c.ok) {
            EXPECT_EQ(parsed.url->scheme, c.scheme);
            EXPECT_EQ(parsed.url->host, c.host);
            EXPECT_EQ(parsed.url->port, c.port);
        } else {
            EXPECT_NE(parsed.problem.find(c.problem), std::string::npos) << parsed.problem;
        }
    }
    // Only the scheme counts here: this text has no port, so it looks like a port URL without
    // being a valid one.
    EXPECT_TRUE(LooksLikePortUrl("Socket://x"));
    EXPECT_FALSE(LooksLikePortUrl("/dev/ttyUSB0"));
    // Writing a URL back gives the scheme in lower case and puts the brackets round an IPv6 host
    // again.
    EXPECT_EQ(PortUrlText(*ParsePortUrl("RFC2217://[::1]:7").url), "rfc2217://[::1]:7");
}

TEST(TelnetCodec, LineBytesPassWithIacDoubledBothWays) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string wire;
    TelnetCodec::EncodeData(reinterpret_cast<const uint8_t*>(all.data()), all.size(), wire);
    // 256 bytes with the single 255 doubled make 257; the three from offset 254 are therefore 254,
    // 255, 255.
    EXPECT_EQ(wire.size(), 257u);
    EXPECT_EQ(wire.substr(254), Bytes({254, kIac, kIac}));

    TelnetCodec codec;
    // Decoding turns a doubled IAC into one byte and drops commands, so the output needs no more
    // room than the input.
    std::string decoded(wire.size(), '\0');
    const size_t n = codec.Decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(),
                                  reinterpret_cast<uint8_t*>(decoded.data()));
    decoded.resize(n);
    EXPECT_EQ(decoded, all);
    EXPECT_TRUE(codec.TakeReplies().empty());
}

// Whatever the server sends, cut anywhere: the same line bytes, answers and replies as whole.
TEST(TelnetCodec, ACutAnywhereChangesNothing) {
    // Line bytes mixed with two option commands, a doubled IAC, two answers and a two-byte
    // command. An answer carries its request's number plus 100, so 101 answers request 1: its
    // value 0, 0, 0x96, 0 is 0x9600, or 38400. The value of 105 is one byte, 255, sent doubled.
    const std::string stream = "$AIVDO" + Bytes({kIac, kWill, kOptionBinary, kIac, kDo, kOptionComPort, kIac, kIac}) + "x" +
                               Bytes({kIac, kSb, kOptionComPort, 101, 0, 0, 0x96, 0, kIac, kSe}) + "\r\n" +
                               Bytes({kIac, kSb, kOptionComPort, 105, kIac, kIac, kIac, kSe, kIac, 241}) + "!";
    // Decodes the stream in two pieces with a fresh codec. The second call writes after the n
    // bytes of the first, and what the codec must remember across the cut stays inside it.
    const auto run = [&](size_t cut) {
        TelnetCodec codec;
        std::string out(stream.size(), '\0');
        size_t n = codec.Decode(reinterpret_cast<const uint8_t*>(stream.data()), cut, reinterpret_cast<uint8_t*>(out.data()));
        n += codec.Decode(reinterpret_cast<const uint8_t*>(stream.data()) + cut, stream.size() - cut,
                          reinterpret_cast<uint8_t*>(out.data()) + n);
        out.resize(n);
        return std::make_tuple(out, codec.TakeReplies(), codec.Answer(ComPortCommand::kSetBaudRate),
                               codec.Answer(ComPortCommand::kSetControl), codec.ComPortAccepted());
    };
    const auto whole = run(stream.size());
    EXPECT_EQ(std::get<0>(whole), "$AIVDO" + Bytes({kIac}) + "x\r\n!");
    EXPECT_EQ(std::get<2>(whole), 38400u);
    EXPECT_EQ(std::get<3>(whole), 255u) << "a doubled IAC inside an answer is one byte";
    EXPECT_TRUE(std::get<4>(whole));
    // The cuts fall between the two bytes of an IAC pair and inside answers as well; cut 0 makes
    // the first piece empty, as the whole run makes the second.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(run(cut), whole);
    }
}

// RFC 1143: answer what changes a state, never what confirms one, so two sides never loop; refuse
// what we do not do (echo above all: it would send our own sentences back as the unit's).
TEST(TelnetCodec, NegotiationAnswersOnlyChangesAndRefusesEcho) {
    // Each `from` is decoded after the opening requests have gone out. In "asked twice", WILL echo
    // gets a DONT, and the WONT after it changes nothing and stays unanswered. In "binary switched
    // off", the DO confirms our request silently, and only the DONT gets a WONT.
    const struct {
        const char* name;
        std::string from;
        std::string replies;
    } cases[] = {
        {"our own request confirmed", Bytes({kIac, kDo, kOptionBinary, kIac, kWill, kOptionBinary}), ""},
        {"echo refused", Bytes({kIac, kWill, kOptionEcho}), Bytes({kIac, kDont, kOptionEcho})},
        {"an unknown option refused", Bytes({kIac, kDo, 24}), Bytes({kIac, kWont, 24})},
        {"asked twice, answered once", Bytes({kIac, kWill, kOptionEcho, kIac, kWont, kOptionEcho}), Bytes({kIac, kDont, kOptionEcho})},
        {"binary switched off", Bytes({kIac, kDo, kOptionBinary, kIac, kDont, kOptionBinary}), Bytes({kIac, kWont, kOptionBinary})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TelnetCodec codec;
        // Called for its effect, the text is not needed: the codec now remembers having asked for
        // binary, so the server's DO and WILL count as confirmations.
        codec.OpeningRequests();
        uint8_t out[16];
        EXPECT_EQ(codec.Decode(reinterpret_cast<const uint8_t*>(c.from.data()), c.from.size(), out), 0u);
        EXPECT_EQ(codec.TakeReplies(), c.replies);
    }
    // This codec has sent no opening requests; a DONT for the option is still recorded as a
    // refusal.
    TelnetCodec refused;
    const std::string dont = Bytes({kIac, kDont, kOptionComPort});
    uint8_t out[4];
    refused.Decode(reinterpret_cast<const uint8_t*>(dont.data()), dont.size(), out);
    EXPECT_TRUE(refused.ComPortRefused());
    EXPECT_FALSE(refused.ComPortAccepted());
}

// A server that never ends a subnegotiation, sends bare IACs or garbage answers: bounded, nothing
// taken for an answer, and the line comes back once it behaves.
TEST(TelnetCodec, AHostileServerIsBoundedAndNeverAnswersForItself) {
    TelnetCodec codec;
    std::string endless = Bytes({kIac, kSb, kOptionComPort, 101});
    // No byte of the filler is an IAC, so the subnegotiation stays open through all 100,000 and
    // none may come out as line data.
    endless += std::string(100000, '\x07');
    std::vector<uint8_t> out(endless.size());
    EXPECT_EQ(codec.Decode(reinterpret_cast<const uint8_t*>(endless.data()), endless.size(), out.data()), 0u);
    // First the end of the overlong answer, then "ok" as line data. After it come an answer 101
    // with one value byte instead of four, a well-formed one under option 99, and an answer 103
    // that a WILL interrupts before its IAC SE.
    const std::string tail = Bytes({kIac, kSe}) + "ok" + Bytes({kIac, kSb, kOptionComPort, 101, 1, kIac, kSe}) +
                             Bytes({kIac, kSb, 99, 101, 0, 0, 0, 1, kIac, kSe}) + Bytes({kIac, kSb, kOptionComPort, 103, kIac, kWill});
    const size_t n = codec.Decode(reinterpret_cast<const uint8_t*>(tail.data()), tail.size(), out.data());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), n), "ok");
    EXPECT_FALSE(codec.Answer(ComPortCommand::kSetBaudRate)) << "overlong, short or another option's: no answer";
    EXPECT_FALSE(codec.Answer(ComPortCommand::kSetParity)) << "broken off by a command";
}

TEST(TelnetCodec, RequestsCarryTheirValueWithIacDoubled) {
    // The rate travels as four bytes, highest first: 38400 is 0x00009600.
    EXPECT_EQ(TelnetCodec::ComPortRequest(ComPortCommand::kSetBaudRate, 38400),
              Bytes({kIac, kSb, kOptionComPort, 1, 0, 0, 0x96, 0, kIac, kSe}));
    // Both 0xFF bytes of the value are doubled, so four value bytes take six on the wire; left
    // single, each would read as the start of a command.
    EXPECT_EQ(TelnetCodec::ComPortRequest(ComPortCommand::kSetBaudRate, 0xFF00FF01u),
              Bytes({kIac, kSb, kOptionComPort, 1, kIac, kIac, 0, kIac, kIac, 1, kIac, kSe}));
    // A control value takes one byte, not four.
    EXPECT_EQ(TelnetCodec::ComPortRequest(ComPortCommand::kSetControl, 11), Bytes({kIac, kSb, kOptionComPort, 5, 11, kIac, kSe}));
    TelnetCodec codec;
    EXPECT_EQ(codec.OpeningRequests(), Bytes({kIac, kWill, kOptionBinary, kIac, kWill, kOptionSuppressGoAhead, kIac, kWill,
                                              kOptionComPort, kIac, kDo, kOptionBinary, kIac, kDo, kOptionSuppressGoAhead}));
    EXPECT_EQ(codec.OpeningRequests(), "") << "asked once";
}

}  // namespace
