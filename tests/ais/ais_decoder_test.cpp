#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ais/ais_decoder.h"
#include "ais/on_air_tracker.h"
#include "ais/ais_encoder.h"
#include "protocol/framing.h"

namespace {

using F = AisField;


// Keeps only the last line's result, so kMessage means that the final sentence completed a
// message; the kPartStored results before it are not checked. An empty list gives kNotAis, so an
// encoder that returned no lines fails the caller's assertion instead of passing unnoticed.
AisResult DecodeAll(AisDecoder& decoder, const std::vector<std::string>& lines, AisMessage& out) {
    AisResult last = AisResult::kNotAis;
    for (const std::string& line : lines) last = decoder.Decode(line, out);
    return last;
}

// Sentences published with other decoders' documentation, decoded by an independent decoder.
TEST(AisDecoder, DecodesPublishedSentencesOfEachKind) {
    // One decoder and one message object serve the whole test, so each decode also has to replace
    // what the previous sentence left behind.
    AisDecoder decoder;
    AisMessage m;

    ASSERT_EQ(decoder.Decode("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5C", m), AisResult::kMessage);
    EXPECT_EQ(m.type, 1);
    EXPECT_EQ(m.Mmsi(), 366053209u);
    EXPECT_EQ(m.origin, AisOrigin::kHeard);
    EXPECT_EQ(m.channel, 'B');
    // One raw step of latitude is 1/10000 minute, or 1/600000 degree, about 1.7e-6. A tolerance of
    // 1e-7 absorbs the rounding of the expected decimals and still catches an error of a single
    // step.
    EXPECT_NEAR(m.Value(F::kLat), 37.80211833, 1e-7);
    EXPECT_NEAR(m.Value(F::kLon), -122.34161833, 1e-7);
    EXPECT_DOUBLE_EQ(m.Value(F::kCog), 219.3);
    EXPECT_EQ(m.Value(F::kNavStatus), 3);
    EXPECT_EQ(m.Value(F::kHeading), 1);

    ASSERT_EQ(decoder.Decode("!AIVDM,2,1,3,B,55P5TL01VIaAL@7WKO@mBplU@<PDhh000000001S;AJ::4A80?4i@E53,0*3E", m),
              AisResult::kPartStored);
    // The two payloads, 56 and 15 characters, join to 71 characters or 426 bits, and the 2 fill
    // bits of this last part leave 424. The line also keeps its CR LF, which the decoder has to
    // accept.
    ASSERT_EQ(decoder.Decode("!AIVDM,2,2,3,B,1@0000000000000,2*55\r\n", m), AisResult::kMessage);
    EXPECT_EQ(m.type, 5);
    EXPECT_EQ(m.Mmsi(), 369190000u);
    EXPECT_EQ(m.Value(F::kImo), 6710932);
    EXPECT_EQ(m.Text(F::kCallSign), "WDA9674");
    EXPECT_EQ(m.Text(F::kName), "MT.MITCHELL");
    EXPECT_EQ(m.Text(F::kDestination), "SEATTLE");
    EXPECT_EQ(m.Value(F::kShipType), 99);
    EXPECT_DOUBLE_EQ(m.Value(F::kDraught), 6.0);
    EXPECT_EQ(m.Value(F::kToBow) + m.Value(F::kToStern), 180);

    ASSERT_EQ(decoder.Decode("!AIVDM,1,1,,A,B52K>;h00Fc>jpUlNV@ikwpUoP06,0*4C", m), AisResult::kMessage);
    EXPECT_EQ(m.type, 18);
    EXPECT_EQ(m.Mmsi(), 338087471u);
    EXPECT_NEAR(m.Value(F::kLat), 40.68454, 1e-7);
    EXPECT_NEAR(m.Value(F::kLon), -74.07213166, 1e-7);
    EXPECT_DOUBLE_EQ(m.Value(F::kSog), 0.1);
    EXPECT_FALSE(m.Available(F::kHeading));

    // Type 24 comes as two messages told apart by their part number, not as two sentences of one.
    // Each is complete by itself, so the first gives kMessage without waiting for the second, and
    // the name and the call sign are checked after different decodes.
    ASSERT_EQ(decoder.Decode("!AIVDM,1,1,,A,H42O55i18tMET00000000000000,2*6D", m), AisResult::kMessage);
    EXPECT_EQ(m.Value(F::kPartNumber), 0);
    EXPECT_EQ(m.Text(F::kName), "PROGUY");
    ASSERT_EQ(decoder.Decode("!AIVDM,1,1,,A,H42O55lti4hhhilD3nink000?050,0*40", m), AisResult::kMessage);
    EXPECT_EQ(m.Value(F::kPartNumber), 1);
    EXPECT_EQ(m.Text(F::kCallSign), "TC6163");
    EXPECT_EQ(m.Value(F::kShipType), 60);
    EXPECT_EQ(m.Value(F::kToStern), 15);
    EXPECT_EQ(m.Value(F::kToStarboard), 5);

    ASSERT_EQ(decoder.Decode("!AIVDM,1,1,,B,E>jHC=c6:W2h22R`@1:WdP00000Opa@H?KTcP10888e?N0,4*16", m),
              AisResult::kMessage);
    EXPECT_EQ(m.type, 21);
    EXPECT_EQ(m.Text(F::kName), "LUNE DEEP BUOY");
    EXPECT_EQ(m.Value(F::kAidType), 22);
    EXPECT_NEAR(m.Value(F::kLat), 53.93466, 1e-7);
    // 46 payload characters hold 276 bits, and the 4 fill bits bring that to 272, the point where
    // an extension would begin. Without taking the fill off, 4 stray bits would remain.
    EXPECT_FALSE(m.Has(F::kNameExtension)) << "272 bits: no extension";
}

// Payloads packed bit by bit by hand, each read the same by an independent decoder.
TEST(AisDecoder, DecodesBaseStationSarAircraftSafetyAndLongRangeMessages) {
    struct Expect {
        AisField field;
        double value;
        // Value and availability are checked separately because a field can be present and hold
        // its "not available" code: the type 27 case expects 63 for speed and 511 for course, both
        // with available false.
        bool available = true;
    };
    const struct {
        const char* payload;
        unsigned fill;
        uint8_t type;
        std::vector<Expect> fields;
    } cases[] = {
        {"403t4mivc8Wa4`d8iPAp2h700B=5", 0, 4,
         {{F::kMmsi, 4130007}, {F::kYear, 2026}, {F::kUtcMonth, 12}, {F::kUtcDay, 17}, {F::kUtcHour, 7},
          {F::kUtcMinute, 41}, {F::kSecond, 4}, {F::kAccuracy, 1}, {F::kLon, 121.49}, {F::kLat, 31.24},
          {F::kEpfd, 7}, {F::kRaim, 0}, {F::kRadio, 0x12345}}},
        {"91b@74AGQpOVlc0L;Ud:hH@2618l", 0, 9,
         {{F::kMmsi, 111413009}, {F::kAltitude, 350}, {F::kSog, 120}, {F::kAccuracy, 0}, {F::kLon, -5.5},
          {F::kLat, 49.25}, {F::kCog, 275.3}, {F::kSecond, 33}, {F::kDte, 1}, {F::kAssigned, 0}, {F::kRaim, 1},
          {F::kRadio, (1 << 19) | 0x1234}}},
        {">>M4nfA<59B04=@UHD", 2, 14, {{F::kMmsi, 970012345}}},
        {"K69oQC84Li2BfOwv", 0, 27,
         {{F::kMmsi, 413000012}, {F::kAccuracy, 1}, {F::kRaim, 0}, {F::kNavStatus, 0}, {F::kLon, 121.5},
          {F::kLat, 31.3}, {F::kSog, 63, false}, {F::kCog, 511, false}, {F::kLatency, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        AisMessage m;
        // The payload goes straight to the payload decoder, so sentence framing, checksum and
        // assembly have no part in these results.
        ASSERT_EQ(DecodeAisPayload(c.payload, c.fill, m), AisResult::kMessage);
        EXPECT_EQ(m.type, c.type);
        for (const Expect& e : c.fields) {
            SCOPED_TRACE(std::string(AisFieldName(e.field)));
            // The expected positions are whole numbers of raw units: 121.49 degrees is 72894000
            // steps of 1/600000, and in type 27 121.5 degrees is 72900 steps of 1/600. The
            // tolerance therefore has to cover floating-point error only.
            EXPECT_NEAR(m.Value(e.field), e.value, 1e-9);
            EXPECT_EQ(m.Available(e.field), e.available);
        }
    }
    // The table holds numbers only, so the type 14 text is read here. Its 18 characters less 2
    // fill bits make 106 bits: 40 before the text, then 66 for the 11 characters of "SART ACTIVE".
    AisMessage m;
    ASSERT_EQ(DecodeAisPayload(">>M4nfA<59B04=@UHD", 2, m), AisResult::kMessage);
    EXPECT_EQ(m.Text(F::kText), "SART ACTIVE");
}

// Type 14's text runs to 161 characters, in three sentences: all of it comes back, and the short
// texts' storage is not where it went.
TEST(AisDecoder, ASafetyTextOfAnyLengthUpToTheLongest) {
    std::string longest;
    // The letters run in a repeating sequence, so a character lost or doubled where two sentences
    // join shifts the rest and fails the comparison. After the 40 bits before it, a text of 161
    // characters brings the message to 1006 bits, or 168 payload characters, more than two
    // sentences of at most 82 characters can carry.
    for (size_t i = 0; i < kAisLongTextChars; ++i) longest += static_cast<char>('A' + i % 26);
    const struct {
        std::string sent, decoded;
        size_t sentences;
    } cases[] = {
        {"SART TEST", "SART TEST", 1},
        {longest, longest, 3},
        {longest + "TOO LONG", longest, 3},
        {"", "", 1},
        {"WIND NW 8   @@", "WIND NW 8", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        AisMessage sent;
        sent.type = 14;
        sent.Set(F::kMmsi, 2413000);
        sent.SetText(F::kText, c.sent);
        const std::vector<std::string> lines = EncodeAisSentences(sent);
        ASSERT_EQ(lines.size(), c.sentences);
        AisDecoder decoder;
        AisMessage m;
        ASSERT_EQ(DecodeAll(decoder, lines, m), AisResult::kMessage);
        EXPECT_EQ(m.Text(F::kText), c.decoded);
        // A text that is empty once its padding is gone counts as absent, not as present and
        // empty.
        EXPECT_EQ(m.Has(F::kText), !c.decoded.empty());
        EXPECT_EQ(m.Text(F::kName), "");
    }
}

// Only the type and the MMSI are set, so the encoder has to fill the other fields with their "not
// available" codes. The decoder hands such a code back through Value and says so only through
// Available: a caller that skips Available would take latitude 91 for a position.
TEST(AisDecoder, KeepsNotAvailableValuesAsSuch) {
    AisMessage sent;
    sent.type = 18;
    sent.Set(F::kMmsi, 412345678);  // position, speed, course and heading left "not available"
    const std::vector<std::string> lines = EncodeAisSentences(sent, {.origin = AisOrigin::kOwn});
    AisDecoder decoder;
    AisMessage m;
    ASSERT_EQ(DecodeAll(decoder, lines, m), AisResult::kMessage);
    EXPECT_EQ(m.origin, AisOrigin::kOwn);
    // The values are the codes after scaling: speed 102.3 is raw 1023 and course 360 is raw 3600,
    // both in tenths.
    const struct {
        AisField field;
        double value;
    } missing[] = {{F::kLat, 91}, {F::kLon, 181}, {F::kSog, 102.3}, {F::kCog, 360}, {F::kHeading, 511}, {F::kSecond, 60}};
    for (const auto& c : missing) {
        SCOPED_TRACE(std::string(AisFieldName(c.field)));
        EXPECT_TRUE(m.Has(c.field));
        EXPECT_FALSE(m.Available(c.field));
        EXPECT_DOUBLE_EQ(m.Value(c.field), c.value);
    }
    // A field that was set still answers true, which rules out an Available that says false for
    // the whole message.
    EXPECT_TRUE(m.Available(F::kMmsi));
}

// '@' fills what a text does not use: the text ends at the first one, whatever follows it, and
// loses its trailing spaces.
TEST(AisDecoder, TextsEndAtTheirFirstAtSignAndLoseTrailingSpaces) {
    const struct {
        const char* sent;
        const char* decoded;
    } cases[] = {
        {"SEA STAR", "SEA STAR"}, {"SEA STAR@@@@", "SEA STAR"}, {"AB  @ @", "AB"},
        {"A@B", "A"},             {"", ""},                     {"@@@@@@@@@@@@@@@@@@@@", ""},
        {"lower case", "LOWER CASE"}, {"IBC G BUOY@?????????", "IBC G BUOY"}, {" @SEA", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        AisMessage sent;
        sent.type = 24;
        sent.Set(F::kMmsi, 211000001);
        sent.Set(F::kPartNumber, 0);
        sent.SetText(F::kName, c.sent);
        AisDecoder decoder;
        AisMessage m;
        ASSERT_EQ(DecodeAll(decoder, EncodeAisSentences(sent), m), AisResult::kMessage);
        EXPECT_EQ(m.Text(F::kName), c.decoded);
        EXPECT_EQ(m.Available(F::kName), *c.decoded != '\0');
    }
    // An aid to navigation's name, as a buoy sends it: what follows the '@' is no part of it.
    AisMessage buoy;
    buoy.type = 21;
    buoy.Set(F::kMmsi, 992351000);
    buoy.SetText(F::kName, "IBC G BUOY@?????????");
    AisDecoder decoder;
    AisMessage m;
    ASSERT_EQ(DecodeAll(decoder, EncodeAisSentences(buoy), m), AisResult::kMessage);
    EXPECT_EQ(m.Text(F::kName), "IBC G BUOY");
    OnAirTracker tracker;
    for (const std::string& line : EncodeAisSentences(buoy)) tracker.AddLine(line, 0);
    ASSERT_EQ(tracker.Snapshot(0).vessels.size(), 1u);
    EXPECT_EQ(tracker.Snapshot(0).vessels[0].name, "IBC G BUOY");
}

TEST(AisDecoder, EnvelopeAndChecksumCases) {
    const std::string good = "!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5C";
    const struct {
        std::string line;
        AisResult result;
    } cases[] = {
        {good, AisResult::kMessage},
        {good + "\r\n", AisResult::kMessage},
        {"!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5c", AisResult::kMessage},
        {"!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sb,0*5C", AisResult::kBadChecksum},
        {"!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*", AisResult::kBadChecksum},
        {"!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0", AisResult::kBadChecksum},
        {"!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5CX", AisResult::kBadChecksum},
        {Framed("!BSVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0"), AisResult::kMessage},
        {Framed("$AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0"), AisResult::kMessage},
        {Framed("!AIVDM,1,1,,C,15M67FC000G?ufbE`FepT@3n00Sa,0"), AisResult::kMalformed},
        {Framed("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,6"), AisResult::kMalformed},
        {Framed("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa"), AisResult::kMalformed},
        {Framed("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0,0"), AisResult::kMalformed},
        {Framed("!AIVDM,0,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0"), AisResult::kMalformed},
        {Framed("!AIVDM,1,2,,B,15M67FC000G?ufbE`FepT@3n00Sa,0"), AisResult::kMalformed},
        {Framed("!AIVDM,1,1,x,B,15M67FC000G?ufbE`FepT@3n00Sa,0"), AisResult::kMalformed},
        {Framed("!AIVDM,1,1,,B,15M67FC000G?uf E`FepT@3n00Sa,0"), AisResult::kMalformed},  // not armour
        {Framed("!AIVDM,1,1,,B,,0"), AisResult::kTruncated},
        {Framed("!AIVDM,1,1,,B,1,0"), AisResult::kTruncated},
        {Framed("!AIVDM,1,1,,B,,1"), AisResult::kMalformed},  // fill bits and no payload
        {Framed("!AIVDM,1,1,,B,L000,0"), AisResult::kUnsupported},  // type 28: none such
        {"$AIALR,120000.00,026,A,V,AIS: no sensor position in use*7A", AisResult::kNotAis},
        // Half a sentence left by a reset, then a whole one: the whole one counts.
        {"!AIVDO,1,1,,A,B69?UCP00b;2<N" + good, AisResult::kMessage},
        {"!AIVDO,1,1,,A,B69?UCP00b;2<N$PAMC,R,MID,412345678,009123456*2C", AisResult::kNotAis},
        {good + "!AIVDM,1,1,,B,15M6", AisResult::kBadChecksum},
        {"!AIVD", AisResult::kNotAis},
        {"", AisResult::kNotAis},
        {std::string("!AIVDM,1,1,,B,15M67FC000G?ufbE`F\0pT@3n00Sa,0*5C", 46), AisResult::kBadChecksum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        AisDecoder decoder;
        AisMessage m;
        EXPECT_EQ(decoder.Decode(c.line, m), c.result) << AisResultName(decoder.Decode(c.line, m));
    }
}

TEST(AisDecoder, OwnAndHeardFollowTheFormatter) {
    AisDecoder decoder;
    AisMessage m;
    // An empty channel field is accepted and reads back as '\0', unlike the unknown channel 'C' in
    // the cases above, which makes the line malformed.
    ASSERT_EQ(decoder.Decode(Framed("!AIVDO,1,1,,,B52K>;h00Fc>jpUlNV@ikwpUoP06,0"), m), AisResult::kMessage);
    EXPECT_EQ(m.origin, AisOrigin::kOwn);
    EXPECT_EQ(m.channel, '\0');
    // The same message object is used again, so an origin or channel left from the previous decode
    // would show here.
    ASSERT_EQ(decoder.Decode(Framed("!ABVDM,1,1,,2,B52K>;h00Fc>jpUlNV@ikwpUoP06,0"), m), AisResult::kMessage);
    EXPECT_EQ(m.origin, AisOrigin::kHeard);
    EXPECT_EQ(m.channel, '2');
}

// Fill bits come off the payload's end: fields that then do not fit are absent, and a message
// shorter than its type needs is truncated.
TEST(AisDecoder, FillBitsAndShortPayloads) {
    const std::string partA = "H42O55i18tMET00000000000000";  // 27 characters: 162 bits, 160 with fill 2
    // This message needs 160 bits. Fill 3 leaves 159 and is truncated; fill 0 leaves 162, and the
    // 2 bits too many are ignored. "0" with fill 1 is 5 bits, less than the six of the message
    // type. Fill 6 would be a whole character, so it is malformed. At 256 characters the decoder
    // gets as far as the unsupported type 0, while 257 are refused for their length.
    const struct {
        std::string payload;
        unsigned fill;
        AisResult result;
    } cases[] = {
        {partA, 2, AisResult::kMessage},       {partA, 0, AisResult::kMessage},
        {partA, 3, AisResult::kTruncated},     {partA, 5, AisResult::kTruncated},
        {partA.substr(0, 26), 0, AisResult::kTruncated},
        {partA.substr(0, 6), 0, AisResult::kTruncated},  // 36 bits: not even the part number
        {"", 0, AisResult::kTruncated},        {"0", 1, AisResult::kTruncated},
        {"H", 6, AisResult::kMalformed},       {std::string(257, '0'), 0, AisResult::kMalformed},
        {std::string(256, '0'), 0, AisResult::kUnsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload + " fill " + std::to_string(c.fill));
        AisMessage m;
        EXPECT_EQ(DecodeAisPayload(c.payload, c.fill, m), c.result);
        if (c.result == AisResult::kMessage) {
            EXPECT_EQ(m.Text(F::kName), "PROGUY");
        }
    }
}

TEST(AisDecoder, EveryCutOfAPayloadIsSafeAndFieldsPastTheEndAreAbsent) {
    AisMessage sent;
    sent.type = 21;
    sent.Set(F::kMmsi, 992351030);
    sent.SetText(F::kName, "LUNE DEEP BUOY");
    sent.SetText(F::kNameExtension, "EXTENSION");
    AisPayload payload;
    ASSERT_TRUE(EncodeAisPayload(sent, payload));
    for (size_t n = 0; n <= payload.size; ++n) {
        for (unsigned fill = 0; fill <= 5; ++fill) {
            AisMessage m;
            const AisResult r = DecodeAisPayload(payload.View().substr(0, n), fill, m);
            // The comparison comes before the subtraction because the numbers are unsigned: no
            // characters with fill 1 would otherwise wrap to a huge bit count.
            const size_t bits = n * 6 >= fill ? n * 6 - fill : 0;
            if (r != AisResult::kMessage) continue;
            // 272 bits is the shortest type 21 message, the one without an extension. Shorter cuts
            // have to end in some other result, whichever it is.
            ASSERT_GE(bits, 272u);
            // Only whole characters of the extension that the payload still holds.
            EXPECT_EQ(m.Text(F::kNameExtension), std::string("EXTENSION").substr(0, (bits - 272) / 6));
        }
    }
    AisMessage whole;
    // The loop passes over every cut that is refused, so this decode of the full payload makes
    // sure that at least one message is accepted and holds the whole extension.
    ASSERT_EQ(DecodeAisPayload(payload.View(), payload.fillBits, whole), AisResult::kMessage);
    EXPECT_EQ(whole.Text(F::kNameExtension), "EXTENSION");
}

// The test framework builds a new fixture for each test, so every test starts with nothing pending
// and nothing dropped. Within a test the decoder keeps its state from line to line.
class AisAssemblyTest : public ::testing::Test {
protected:
    // The sentences of a type 5 message for `mmsi`, on `channel`, with `sequence`.
    static std::vector<std::string> StaticData(uint32_t mmsi, char channel, int sequence) {
        AisMessage m;
        m.type = 5;
        m.Set(F::kMmsi, mmsi);
        // The name repeats the end of the MMSI, 211000001 giving "VESSEL 1", so both fields of a
        // decoded message have to point to the same ship.
        m.SetText(F::kName, "VESSEL " + std::to_string(mmsi % 1000));
        return EncodeAisSentences(m, {.channel = channel, .sequenceId = sequence});
    }
    AisDecoder m_decoder;
    AisMessage m_message;
};

TEST_F(AisAssemblyTest, JoinsInterleavedMessagesBySequenceAndChannel) {
    const auto a = StaticData(211000001, 'A', 1);
    const auto b = StaticData(211000002, 'A', 2);
    const auto c = StaticData(211000003, 'B', 1);  // same sequence ID as `a`, other channel
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(m_decoder.Decode(a[0], m_message), AisResult::kPartStored);
    EXPECT_EQ(m_decoder.Decode(b[0], m_message), AisResult::kPartStored);
    EXPECT_EQ(m_decoder.Decode(c[0], m_message), AisResult::kPartStored);
    EXPECT_EQ(m_decoder.Pending(), 3u);
    // The second parts come in another order than the first ones did. If parts were kept by
    // sequence ID alone, the first part of `c` would have replaced that of `a`, and the end of `a`
    // would find nothing to join.
    const struct {
        const std::string& line;
        uint32_t mmsi;
    } ends[] = {{c[1], 211000003}, {a[1], 211000001}, {b[1], 211000002}};
    for (const auto& e : ends) {
        ASSERT_EQ(m_decoder.Decode(e.line, m_message), AisResult::kMessage);
        EXPECT_EQ(m_message.Mmsi(), e.mmsi);
        EXPECT_EQ(m_message.Text(F::kName), "VESSEL " + std::to_string(e.mmsi % 1000));
    }
    EXPECT_EQ(m_decoder.Pending(), 0u);
    EXPECT_EQ(m_decoder.Dropped(), 0u);
}

TEST_F(AisAssemblyTest, ALostPartDropsItsMessageAndNeverMixesTwo) {
    const auto first = StaticData(211000001, 'A', 4);
    const auto second = StaticData(211000002, 'A', 4);
    // Part 2 of the first is lost; part 1 of the second takes its place.
    EXPECT_EQ(m_decoder.Decode(first[0], m_message), AisResult::kPartStored);
    EXPECT_EQ(m_decoder.Decode(second[0], m_message), AisResult::kPartStored);
    ASSERT_EQ(m_decoder.Decode(second[1], m_message), AisResult::kMessage);
    EXPECT_EQ(m_message.Mmsi(), 211000002u);
    // An unfinished message replaced by a new first part with the same sequence ID and channel
    // counts as dropped.
    EXPECT_EQ(m_decoder.Dropped(), 1u);

    // Part 1 of the first is lost: its part 2 has nothing to join.
    EXPECT_EQ(m_decoder.Decode(first[1], m_message), AisResult::kOrphanPart);
    // A part 2 from another channel, or claiming another count, does not continue a message.
    EXPECT_EQ(m_decoder.Decode(first[0], m_message), AisResult::kPartStored);
    EXPECT_EQ(m_decoder.Decode(StaticData(211000001, 'B', 4)[1], m_message), AisResult::kOrphanPart);
    std::string threeParts = first[1];
    // Index 7 is the sentence count, right after "!AIVDM,", so the line now claims to be part 2 of
    // 3. The checksum is then made anew from the text before '*'; with the old one the line would
    // fail before assembly.
    threeParts.replace(7, 1, "3");
    const size_t star = threeParts.rfind('*');
    EXPECT_EQ(m_decoder.Decode(Framed(threeParts.substr(0, star)), m_message), AisResult::kOrphanPart);
    EXPECT_EQ(m_decoder.Decode(first[1], m_message), AisResult::kOrphanPart) << "the mismatch dropped it";
}

TEST_F(AisAssemblyTest, AMessageWaitingTooLongIsGivenUp) {
    const auto late = StaticData(211000001, 'A', 7);
    EXPECT_EQ(m_decoder.Decode(late[0], m_message), AisResult::kPartStored);
    const std::string other = "!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5C";
    // Age is counted in lines, not by a clock. Each filler line is a message complete in one
    // sentence, so the first part is given up for its age and not because other unfinished
    // messages need its slot.
    for (uint32_t i = 0; i < kAisMaxPartGap; ++i) ASSERT_EQ(m_decoder.Decode(other, m_message), AisResult::kMessage);
    EXPECT_EQ(m_decoder.Decode(late[1], m_message), AisResult::kOrphanPart);
    EXPECT_EQ(m_decoder.Dropped(), 1u);
}

TEST_F(AisAssemblyTest, MemoryStaysBoundedWhateverArrives) {
    // Part 1 of many messages that never finish, on every key there is.
    size_t sent = 0;
    for (const char* talker : {"AI", "BS"}) {
        for (char channel : {'A', 'B', '1', '2'}) {
            for (int seq = 0; seq < 10; ++seq) {
                std::string line = StaticData(211000000 + seq, channel, seq)[0];
                line.replace(1, 2, talker);
                // Changing the talker made the old checksum wrong, so it is cut off and computed
                // again. The result is ignored because this test looks at the counters.
                m_decoder.Decode(Framed(line.substr(0, line.rfind('*'))), m_message);
                ++sent;
                EXPECT_LE(m_decoder.Pending(), kAisAssemblySlots);
            }
        }
    }
    // The loops send 2 x 4 x 10 = 80 first parts and complete none. Once the slots are full, each
    // new part costs one stored message, so the drops are all those sent less the slots still
    // held.
    EXPECT_EQ(m_decoder.Dropped(), sent - kAisAssemblySlots);
    // The newest are still whole.
    const auto newest = StaticData(211000009, '2', 9);
    std::string end = newest[1];
    end.replace(1, 2, "BS");
    ASSERT_EQ(m_decoder.Decode(Framed(end.substr(0, end.rfind('*'))), m_message), AisResult::kMessage);
    EXPECT_EQ(m_message.Mmsi(), 211000009u);
}

TEST_F(AisAssemblyTest, FillBitsOnlyOnTheLastPart) {
    const auto parts = StaticData(211000001, 'A', 3);
    std::string early = parts[0];
    const size_t star = early.rfind('*');
    // The fill digit stands just before '*', so cutting at star - 1 removes it and "2" takes its
    // place. The refused part is not stored either, which is why the proper second part then finds
    // nothing to join.
    early = early.substr(0, star - 1) + "2";
    EXPECT_EQ(m_decoder.Decode(Framed(early), m_message), AisResult::kMalformed);
    EXPECT_EQ(m_decoder.Decode(parts[1], m_message), AisResult::kOrphanPart);
}

TEST(AisDecoder, StatsCountEachOutcome) {
    AisDecoder decoder;
    AisMessage m;
    decoder.Decode("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5C", m);
    decoder.Decode("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*00", m);
    decoder.Decode("$AIALR,120000.00,026,A,V,AIS: no sensor position in use*7A", m);
    // The three lines end in three different results, and each is counted once in `lines` and once
    // under its own result.
    const AisDecoderStats& s = decoder.Stats();
    EXPECT_EQ(s.lines, 3u);
    EXPECT_EQ(s.messages, 1u);
    EXPECT_EQ(s.badChecksum, 1u);
    EXPECT_EQ(s.notAis, 1u);
}

}  // namespace
