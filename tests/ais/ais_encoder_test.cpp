#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ais/ais_decoder.h"
#include "ais/ais_encoder.h"

namespace {

using F = AisField;

TEST(AisEncoder, SplitsLongPayloadsIntoNumberedSentencesWithinTheLineLength) {
    AisMessage m;
    m.type = 5;
    m.Set(F::kMmsi, 412345678);
    m.SetText(F::kName, "SEA STAR");
    m.SetText(F::kDestination, "SHANGHAI");
    m.Set(F::kDraught, 5.2);
    // A type 5 message has 424 bits, which need 71 six-bit characters. With the sentence frame
    // around them that is more than 82, so the payload is split in two.
    const std::vector<std::string> lines = EncodeAisSentences(m, {.talker = "AI", .channel = 'B', .sequenceId = 7});
    ASSERT_EQ(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_LE(lines[i].size(), 82u);
        EXPECT_TRUE(lines[i].ends_with("\r\n"));
        AisSentence s;
        ASSERT_EQ(ParseAisSentence(lines[i], s), AisResult::kMessage) << "well formed, checksum right";
        EXPECT_EQ(s.count, 2);
        EXPECT_EQ(s.number, i + 1);
        EXPECT_EQ(s.sequenceId, '7');
        EXPECT_EQ(s.channel, 'B');
        EXPECT_EQ(s.fillBits, i == 0 ? 0 : 2) << "424 bits: two fill bits, on the last part only";
    }
    AisDecoder decoder;
    AisMessage back;
    decoder.Decode(lines[0], back);
    ASSERT_EQ(decoder.Decode(lines[1], back), AisResult::kMessage);
    EXPECT_EQ(back.Text(F::kName), "SEA STAR");
    EXPECT_EQ(back.Text(F::kDestination), "SHANGHAI");
    EXPECT_DOUBLE_EQ(back.Value(F::kDraught), 5.2);
}

TEST(AisEncoder, OwnReportIsOneVdoSentenceThatDecodesToWhatWasSet) {
    AisMessage m;
    m.type = 18;
    m.Set(F::kMmsi, 999999999);
    m.Set(F::kLat, -33.8568);
    m.Set(F::kLon, -151.215);
    m.Set(F::kSog, 0.3);
    m.Set(F::kCog, 359.9);
    m.Set(F::kHeading, 0);
    const std::vector<std::string> lines = EncodeAisSentences(m, {.origin = AisOrigin::kOwn});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("!AIVDO,1,1,,A,")) << lines[0];
    AisDecoder decoder;
    AisMessage back;
    ASSERT_EQ(decoder.Decode(lines[0], back), AisResult::kMessage);
    EXPECT_EQ(back.Mmsi(), 999999999u);
    // Latitude and longitude travel in steps of 1/10000 minute, which is 1/600000 degree, so the
    // tolerance is one step.
    EXPECT_NEAR(back.Value(F::kLat), -33.8568, 1.0 / 600000);
    EXPECT_NEAR(back.Value(F::kLon), -151.215, 1.0 / 600000);
    EXPECT_DOUBLE_EQ(back.Value(F::kSog), 0.3);
    EXPECT_DOUBLE_EQ(back.Value(F::kCog), 359.9);
    // Heading 0 is due north and must not be taken for a missing value.
    EXPECT_TRUE(back.Available(F::kHeading));
}

TEST(AisEncoder, RefusesWhatHasNoTable) {
    AisMessage m;
    m.type = 28;  // past the last type
    EXPECT_TRUE(EncodeAisSentences(m).empty());
    m.type = 24;
    m.Set(F::kPartNumber, 2);
    EXPECT_TRUE(EncodeAisSentences(m).empty());
    m.type = 1;
    EXPECT_TRUE(EncodeAisSentences(m, {.talker = "A"}).empty());
}

TEST(AisEncoder, AuxiliaryCraftSendTheirMothership) {
    AisMessage m;
    m.type = 24;
    // An MMSI beginning with 98 marks an auxiliary craft, whose part 1 carries the mothership's
    // MMSI in the bits that otherwise hold the dimensions; hence no kToBow below.
    m.Set(F::kMmsi, 984123456);
    m.Set(F::kPartNumber, 1);
    m.Set(F::kMothershipMmsi, 412345678);
    m.SetText(F::kCallSign, "BX123");
    AisDecoder decoder;
    AisMessage back;
    ASSERT_EQ(decoder.Decode(EncodeAisSentences(m).at(0), back), AisResult::kMessage);
    EXPECT_EQ(back.Value(F::kMothershipMmsi), 412345678);
    EXPECT_FALSE(back.Has(F::kToBow));
    EXPECT_EQ(back.Text(F::kCallSign), "BX123");
}

}  // namespace
