// The --messages line of a decoded message: gpsd's names, binary data as gpsd writes it, and only
// the fields of the table the message's flags choose.
#include <gtest/gtest.h>

#include <string>

#include "ais/ais_decoder.h"
#include "ais/ais_encoder.h"
#include "replay/ais_message_json.h"

namespace {

using F = AisField;

std::string LineOf(const AisMessage& sent) {
    AisDecoder decoder;
    AisMessage m;
    AisResult result = AisResult::kNotAis;
    for (const std::string& s : EncodeAisSentences(sent)) result = decoder.Decode(s, m);
    EXPECT_EQ(result, AisResult::kMessage);
    std::string out;
    AppendAisMessageJson(out, m);
    return out;
}

TEST(AisMessageJson, BinaryAndAddressedMessagesInGpsdsTerms) {
    AisMessage binary;
    binary.type = 8;
    binary.Set(F::kMmsi, 2573105);
    binary.Set(F::kDac, 1);
    binary.Set(F::kFid, 11);
    binary.SetData(std::string("\xa5\xf0", 2), 12);
    EXPECT_EQ(LineOf(binary),
              "{\"class\":\"AIS\",\"type\":8,\"channel\":\"A\",\"mmsi\":2573105,\"repeat\":0,\"dac\":1,\"fid\":11,"
              "\"data\":\"12:a5f0\"}\n");

    // Type 25 without an application identifier: its data alone after the flags.
    AisMessage slot;
    slot.type = 25;
    slot.Set(F::kMmsi, 413000001);
    slot.SetData(std::string("\x81", 1), 8);
    EXPECT_EQ(LineOf(slot),
              "{\"class\":\"AIS\",\"type\":25,\"channel\":\"A\",\"mmsi\":413000001,\"repeat\":0,\"addressed\":0,"
              "\"structured\":0,\"data\":\"8:81\"}\n");

    AisMessage text;
    text.type = 12;
    text.Set(F::kMmsi, 413000001);
    text.Set(F::kDestMmsi, 412345678);
    text.SetText(F::kText, "CHECK LIGHTS@@");
    EXPECT_EQ(LineOf(text),
              "{\"class\":\"AIS\",\"type\":12,\"channel\":\"A\",\"mmsi\":413000001,\"repeat\":0,\"seqno\":0,"
              "\"dest_mmsi\":412345678,\"retransmit\":0,\"text\":\"CHECK LIGHTS\"}\n");
}

}  // namespace
