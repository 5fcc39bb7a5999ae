// The unit's own traffic as text: what it sends, how often, and that it stays within the line.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ais/ais_decoder.h"
#include "protocol/record_text.h"
#include "sim/air_traffic.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;
using F = AisField;

// A line with the simulated time at which it was taken.
struct Sent {
    AirTraffic::Duration at;
    std::string line;
};

// Every line due in `span`, taken at its due time, with `change` applied to the configuration
// at `changeAt`.
std::vector<Sent> Play(const AirTrafficOptions& options, std::chrono::seconds span, DeviceConfig config,
                      AirTraffic::Duration changeAt = AirTraffic::Duration::max(), uint32_t newMmsi = 0) {
    // No real time passes: the clock jumps from one due time to the next, so two minutes of
    // traffic take only the work of making it. This relies on Take moving NextDue forward. With
    // the default changeAt the change is never reached.
    AirTraffic traffic(options);
    std::vector<Sent> sent;
    while (traffic.NextDue() < span) {
        const AirTraffic::Duration now = traffic.NextDue();
        if (now >= changeAt) config.mmsi = newMmsi;
        sent.push_back({now, traffic.Take(now, config, 43200.0 + std::chrono::duration<double>(now).count())});
    }
    return sent;
}

// True for exactly one sentence: a start character, a body, "*", two hex digits and CR LF. The
// length is tested first, so that the indexes below stay inside the string.
bool WholeAndChecksummed(const std::string& line) {
    if (line.size() < 8 || !line.ends_with("\r\n") || (line[0] != '$' && line[0] != '!')) return false;
    // The first CR or LF must be the one at the very end, which rules out two sentences in one
    // string.
    if (line.find_first_of("\r\n") != line.size() - 2) return false;
    // The tail "*HH\r\n" is five characters: in a line of 20 the star is at 15 and the digits at
    // 16 and 17.
    const size_t star = line.size() - 5;
    if (line[star] != '*') return false;
    uint8_t sum = 0;
    // The checksum leaves out both the start character and the star.
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return line.compare(star + 1, 2, digits) == 0;
}

struct Decoded {
    AirTraffic::Duration at;
    AisMessage message;
};

// Decodes every AIS line; fails the test for any that does not decode.
std::vector<Decoded> DecodeAll(const std::vector<Sent>& sent, std::map<std::string, size_t>* others = nullptr) {
    // One decoder for the whole run, since the parts of a long message only come together inside
    // the same one.
    AisDecoder decoder;
    std::vector<Decoded> out;
    for (const Sent& s : sent) {
        EXPECT_TRUE(WholeAndChecksummed(s.line)) << s.line;
        // Lines with "$" are not AIS and are counted by their first six characters, such as
        // "$AIALR".
        if (s.line[0] == '$') {
            if (others) ++(*others)[s.line.substr(0, 6)];
            continue;
        }
        AisMessage m;
        const AisResult r = decoder.Decode(s.line, m);
        EXPECT_TRUE(r == AisResult::kMessage || r == AisResult::kPartStored) << s.line << AisResultName(r);
        // A message in several parts gets the time of its last part.
        if (r == AisResult::kMessage) out.push_back({s.at, m});
    }
    EXPECT_EQ(decoder.Dropped(), 0u) << "the parts of a message go out together";
    EXPECT_EQ(decoder.Pending(), 0u);
    return out;
}

TEST(AirTraffic, TwoMinutesInAHarbourAtTwentyLinesASecond) {
    const DeviceConfig own = DefaultSimConfig();
    const std::vector<Sent> sent = Play({.linesPerSecond = 20, .seed = 3}, 120s, own);
    // 20 lines a second for 120 s, with every slot filled.
    EXPECT_EQ(sent.size(), 2400u);
    std::map<std::string, size_t> others;
    const std::vector<Decoded> messages = DecodeAll(sent, &others);

    std::map<int, size_t> heard;  // by type
    std::vector<AirTraffic::Duration> ownReports;
    size_t ownStaticA = 0, ownStaticB = 0;
    for (const Decoded& d : messages) {
        const AisMessage& m = d.message;
        // Heard ships are dealt with and left here, so everything below the continue is the unit's
        // own.
        if (m.origin == AisOrigin::kHeard) {
            ++heard[m.type];
            EXPECT_NE(m.Mmsi(), own.mmsi);
            if (m.Has(F::kLat)) {
                EXPECT_NEAR(m.Value(F::kLat), kHarbourLat, 0.1);
                EXPECT_NEAR(m.Value(F::kLon), kHarbourLon, 0.1);
            }
            continue;
        }
        EXPECT_EQ(m.Mmsi(), own.mmsi);
        if (m.type == 18) {
            ownReports.push_back(d.at);
            EXPECT_NEAR(m.Value(F::kLat), kHarbourLat, 0.001) << "a small drift about the berth";
            EXPECT_NEAR(m.Value(F::kLon), kHarbourLon, 0.001);
            EXPECT_LT(m.Value(F::kSog), 1.0);
        } else if (m.type == 24 && m.Value(F::kPartNumber) == 0) {
            ++ownStaticA;
            EXPECT_EQ(m.Text(F::kName), RecordText(own.name));
        } else if (m.type == 24) {
            ++ownStaticB;
            EXPECT_EQ(m.Text(F::kCallSign), RecordText(own.callSign));
            EXPECT_EQ(m.Value(F::kShipType), own.shipType);
            EXPECT_EQ(m.Value(F::kToBow), own.dimA);
        } else {
            ADD_FAILURE() << "own message of type " << int{m.type};
        }
    }
    // One own report every three seconds, on time within a slot.
    ASSERT_EQ(ownReports.size(), 40u);
    // At 20 lines a second a slot is 50 ms, and a report may wait for the next one. Two reports
    // can thus be 50 ms nearer or further apart than 3 s; the extra millisecond is for rounding.
    for (size_t i = 1; i < ownReports.size(); ++i) {
        EXPECT_NEAR(std::chrono::duration<double>(ownReports[i] - ownReports[i - 1]).count(), 3.0, 0.051);
    }
    // Each part of the static data goes out four times in 120 s.
    EXPECT_EQ(ownStaticA, 4u);
    EXPECT_EQ(ownStaticB, 4u);
    for (int type : {1, 3, 5, 18, 24}) EXPECT_GT(heard[type], 0u) << "type " << type;
    EXPECT_GT(heard[1], heard[18]) << "Class A ships are the busier";
    EXPECT_GT(heard[1], 10 * heard[5]) << "static data far less often than positions";
    EXPECT_EQ(others["$AIALR"], 4u);
    EXPECT_EQ(others["$AITXT"], 2u);
}

TEST(AirTraffic, OwnReportCarriesTheMmsiConfiguredAtTheTime) {
    const std::vector<Sent> sent = Play({.linesPerSecond = 20}, 20s, DefaultSimConfig(), 10s, 211000001);
    size_t before = 0, after = 0;
    for (const Decoded& d : DecodeAll(sent)) {
        if (d.message.origin != AisOrigin::kOwn) continue;
        // The configuration in force when the line was taken decides, so a change must show in the
        // very next own report and not in an earlier one.
        EXPECT_EQ(d.message.Mmsi(), d.at < 10s ? DefaultSimConfig().mmsi : 211000001u);
        ++(d.at < 10s ? before : after);
    }
    // Without reports on both sides of the change the loop above would prove nothing.
    EXPECT_GT(before, 0u);
    EXPECT_GT(after, 0u);
}

// The faults a survey looks for, in the own position report: UTC not available, and low
// accuracy with no RAIM; and after a Write the own static report goes out next.
TEST(AirTraffic, OwnReportFaultsAndTheStaticReportAfterAWrite) {
    AirTraffic traffic({.linesPerSecond = 20});
    AisDecoder decoder;
    AisMessage m;
    ASSERT_EQ(decoder.Decode(traffic.OwnPositionLine(0s, DefaultSimConfig(), 43200.0), m), AisResult::kMessage);
    EXPECT_EQ(m.Value(F::kSecond), 0);
    EXPECT_EQ(m.Value(F::kAccuracy), 1);
    // A heading sensor is connected: the heading goes with the course, in whole degrees.
    ASSERT_TRUE(m.Available(F::kHeading));
    EXPECT_EQ(m.Value(F::kHeading), std::fmod(std::round(m.Value(F::kCog)), 360));
    traffic.SetOwnFaults({.noUtc = true, .lowAccuracy = true, .noHeading = true});
    ASSERT_EQ(decoder.Decode(traffic.OwnPositionLine(0s, DefaultSimConfig(), 43200.0), m), AisResult::kMessage);
    EXPECT_EQ(m.Value(F::kSecond), 60);
    EXPECT_EQ(m.Value(F::kAccuracy), 0);
    EXPECT_EQ(m.Value(F::kRaim), 0);
    EXPECT_FALSE(m.Available(F::kHeading));
    EXPECT_EQ(m.Value(F::kHeading), kAisHeadingNotAvailable);

    // Past the first static report, long before the next is due.
    AirTraffic::Duration now = 0s;
    while (now < 5s) traffic.Take(now += 50ms, DefaultSimConfig(), 43200.0);
    traffic.SendStaticNow(now);
    bool staticNext = false;
    for (int i = 0; i < 3 && !staticNext; ++i) {
        const std::string line = traffic.Take(now += 50ms, DefaultSimConfig(), 43200.0);
        staticNext = decoder.Decode(line, m) == AisResult::kMessage && m.origin == AisOrigin::kOwn && m.type == 24;
    }
    EXPECT_TRUE(staticNext);
}

TEST(AirTraffic, WithoutGpsThePositionIsNotAvailableAndAnAlarmSaysSo) {
    std::map<std::string, size_t> others;
    const std::vector<Sent> sent = Play({.seed = 5, .noGps = true}, 31s, DefaultSimConfig());
    size_t own = 0;
    for (const Decoded& d : DecodeAll(sent, &others)) {
        if (d.message.origin != AisOrigin::kOwn || d.message.type != 18) continue;
        ++own;
        EXPECT_FALSE(d.message.Available(F::kLat));
        EXPECT_EQ(d.message.Value(F::kLat), 91);
        EXPECT_EQ(d.message.Value(F::kLon), 181);
        EXPECT_FALSE(d.message.Available(F::kSog));
        EXPECT_FALSE(d.message.Available(F::kCog));
        EXPECT_TRUE(d.message.Available(F::kHeading)) << "the heading sensor does not need the fix";
    }
    EXPECT_GT(own, 0u);
    size_t active = 0;
    for (const Sent& s : sent) {
        if (s.line.starts_with("$AIALR,")) {
            EXPECT_NE(s.line.find(",026,A,"), std::string::npos) << s.line;
            ++active;
        }
    }
    EXPECT_EQ(active, 2u) << "at half a second, then every 30 s";
}

TEST(AirTraffic, TheSeedFixesTheSequence) {
    auto lines = [](uint32_t seed) {
        std::vector<std::string> out;
        for (const Sent& s : Play({.seed = seed}, 10s, DefaultSimConfig())) out.push_back(s.line);
        return out;
    };
    // Each call builds its own AirTraffic, so equal output means that nothing but the seed and the
    // arguments, neither the real clock nor an earlier run, affects the lines.
    EXPECT_EQ(lines(7), lines(7));
    EXPECT_NE(lines(7), lines(8));
}

// Bytes a second against what 38400 baud, 8N1 (3840 bytes a second) can carry, with room left
// for the replies.
TEST(AirTraffic, SixtyLinesASecondFitTheLine) {
    size_t bytes = 0;
    const std::vector<Sent> sent = Play({.linesPerSecond = 60}, 60s, DefaultSimConfig());
    for (const Sent& s : sent) bytes += s.line.size();
    EXPECT_EQ(sent.size(), 3600u);
    // The limit is 3264 bytes a second, or about 54 bytes a line at 60 lines. It is an average
    // over the minute, not a bound on any single second.
    EXPECT_LT(static_cast<double>(bytes) / 60.0, 0.85 * 3840);
}

TEST(AirTraffic, CatchingUpGivesUpLateSlotsButNotTheOwnReport) {
    AirTraffic traffic({.linesPerSecond = 20});
    // Nothing was taken for 10 s, which is 200 slots at this rate. They must not all come out in a
    // burst afterwards, so the next due time may lag by at most one second.
    traffic.CatchUp(10s);
    EXPECT_GE(traffic.NextDue(), 9s);
    const std::string line = traffic.Take(10s, DefaultSimConfig(), 0);
    EXPECT_TRUE(line.starts_with("!AIVDO,")) << "the own report was due all along: " << line;
}

}  // namespace
