#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "ais/ais_encoder.h"
#include "ais/on_air_tracker.h"
#include "protocol/framing.h"
#include "support/ais_test_messages.h"

namespace {

using F = AisField;


// Type 5 carries name and call sign together and encodes to two sentences, which makes it the
// message for the tests of split input.
AisMessage Static5(uint32_t mmsi, const char* name, const char* callSign) {
    AisMessage m;
    m.type = 5;
    m.Set(F::kMmsi, mmsi);
    m.SetText(F::kName, name);
    m.SetText(F::kCallSign, callSign);
    return m;
}

// Part 0 carries the name and part 1 the call sign, so one call gives the tracker half of the
// static data.
AisMessage Static24(uint32_t mmsi, int part, const char* text) {
    AisMessage m;
    m.type = 24;
    m.Set(F::kMmsi, mmsi);
    m.Set(F::kPartNumber, part);
    m.SetText(part == 0 ? F::kName : F::kCallSign, text);
    return m;
}

AisMessage Broadcast(uint32_t mmsi, const char* text) {
    AisMessage m;
    m.type = 14;
    m.Set(F::kMmsi, mmsi);
    m.SetText(F::kText, text);
    return m;
}

// The position is set for types 5 and 24 too, although their layouts have no place for it. Type 24
// also needs its part number; 0 selects the name part.
AisMessage OfType(uint8_t type, uint32_t mmsi, double lat, double lon) {
    AisMessage m;
    m.type = type;
    m.Set(F::kMmsi, mmsi);
    m.Set(F::kLat, lat);
    m.Set(F::kLon, lon);
    if (type == 24) m.Set(F::kPartNumber, 0);
    return m;
}

// Channel and sequence ID have fixed defaults, so a test that interleaves split messages has to
// pass its own.
std::vector<std::string> Lines(const AisMessage& m, AisOrigin origin = AisOrigin::kHeard, char channel = 'A',
                               int sequenceId = 0) {
    return EncodeAisSentences(m, {.origin = origin, .channel = channel, .sequenceId = sequenceId});
}

// The parts of a split message arrive at the same time and in order; the test of lost or mixed
// parts calls AddLine itself.
void Feed(OnAirTracker& t, const std::vector<std::string>& lines, int64_t ms) {
    for (const std::string& line : lines) t.AddLine(line, ms);
}

// Returns a pointer into the snapshot's own vector, or null when the MMSI is absent. The snapshot
// must outlive the pointer, so keep it in a variable and do not pass a temporary.
const OnAirVessel* FindVessel(const OnAirSnapshot& s, uint32_t mmsi) {
    for (const OnAirVessel& v : s.vessels) {
        if (v.mmsi == mmsi) return &v;
    }
    return nullptr;
}

TEST(OnAirTracker, OwnStationFromItsReportsAndTheGpsState) {
    OnAirTracker t;
    EXPECT_EQ(t.Snapshot(0).gps, GpsState::kUnknown);
    EXPECT_FALSE(t.Snapshot(0).own.has_value());

    Feed(t, Lines(Position(18, 412345678, 31.2401, 121.4902, 0.3, 127.5), AisOrigin::kOwn), 1000);
    Feed(t, Lines(Position(18, 412345678, 31.2402, 121.4903, 0.2, 128.0), AisOrigin::kOwn), 4000);
    Feed(t, Lines(Static24(412345678, 0, "HAI XING 7"), AisOrigin::kOwn), 4100);
    Feed(t, Lines(Static24(412345678, 1, "BVAB7"), AisOrigin::kOwn), 4200);

    OnAirSnapshot s = t.Snapshot(5000);
    ASSERT_TRUE(s.own.has_value());
    EXPECT_EQ(s.gps, GpsState::kFix);
    EXPECT_EQ(s.own->mmsi, 412345678u);
    EXPECT_NEAR(s.own->lat, 31.2402, 1e-6);
    EXPECT_NEAR(s.own->lon, 121.4903, 1e-6);
    EXPECT_NEAR(s.own->sog, 0.2, 1e-9);
    EXPECT_NEAR(s.own->cog, 128.0, 1e-9);
    // Position reports are counted here; the two static messages add to counts.ownMessages, which
    // is why that is 4.
    EXPECT_EQ(s.own->reports, 2u);
    EXPECT_EQ(s.own->lastReportMs, 4000);
    EXPECT_EQ(s.own->name, "HAI XING 7");
    EXPECT_EQ(s.own->callSign, "BVAB7");
    EXPECT_EQ(s.own->staticMmsi, 412345678u);
    EXPECT_TRUE(s.vessels.empty()) << "own reports are not ships heard";
    EXPECT_EQ(s.counts.ownMessages, 4u);

    // The fix is lost: the report says "not available", kept as such; the last fix stays known.
    Feed(t, Lines(Position(18, 412345678, kAisLatNotAvailable, kAisLonNotAvailable, kAisSogNotAvailable,
                           kAisCogNotAvailable), AisOrigin::kOwn), 7000);
    s = t.Snapshot(7000);
    EXPECT_EQ(s.gps, GpsState::kNoFix);
    EXPECT_EQ(s.own->lat, 91.0);
    EXPECT_EQ(s.own->lon, 181.0);
    EXPECT_NEAR(s.own->sog, 102.3, 1e-9);
    EXPECT_EQ(s.own->cog, 360.0);
    // hasFix and fixMs remember the last real fix, while lat and lon follow the last report, so a
    // lost fix leaves 91 and 181 beside a fixMs of 4000. The current state is in gps.
    EXPECT_TRUE(s.own->hasFix);
    EXPECT_EQ(s.own->fixMs, 4000);
    EXPECT_EQ(s.own->reports, 3u);

    // Silence: the state is no longer known, though the last report is still there with its time.
    s = t.Snapshot(7000 + OnAirLimits{}.ownMaxAgeMs + 1);
    EXPECT_EQ(s.gps, GpsState::kUnknown);
    ASSERT_TRUE(s.own.has_value());
    EXPECT_EQ(s.own->lastReportMs, 7000);
}

TEST(OnAirTracker, AUnitWithoutGpsNeverHasAFix) {
    OnAirTracker t;
    Feed(t, Lines(Position(18, 412000001, kAisLatNotAvailable, kAisLonNotAvailable), AisOrigin::kOwn), 0);
    Feed(t, Lines(Position(1, 412000002, 31.25, 121.5), AisOrigin::kHeard), 10);
    const OnAirSnapshot s = t.Snapshot(20);
    EXPECT_EQ(s.gps, GpsState::kNoFix);
    EXPECT_FALSE(s.own->hasFix);
    ASSERT_EQ(s.vessels.size(), 1u);
    EXPECT_FALSE(s.vessels[0].fromOwn.has_value()) << "no distance without an own position";
}

TEST(OnAirTracker, WhichMmsisTheOwnReportsCarried) {
    OnAirTracker t;
    Feed(t, Lines(Position(18, 412345678, 31.24, 121.49), AisOrigin::kOwn), 1000);
    Feed(t, Lines(Static24(412345678, 0, "OLD NAME"), AisOrigin::kOwn), 1100);
    // A write of a new MMSI: the unit transmits it from now on.
    Feed(t, Lines(Position(18, 413999999, 31.24, 121.49), AisOrigin::kOwn), 5000);
    Feed(t, Lines(Position(18, 413999999, 31.24, 121.49), AisOrigin::kOwn), 8000);
    // Another ship with the MMSI asked for is no own report.
    Feed(t, Lines(Position(18, 414000000, 31.3, 121.5), AisOrigin::kHeard), 8000);

    EXPECT_TRUE(t.OwnMmsiHeard(412345678, 0));
    // The second argument is the earliest time that counts, itself included. The static report at
    // 1100 does not help the old MMSI here: position reports decide, and its last came at 1000.
    EXPECT_FALSE(t.OwnMmsiHeard(412345678, 1001));
    EXPECT_TRUE(t.OwnMmsiHeard(413999999, 8000));
    EXPECT_FALSE(t.OwnMmsiHeard(414000000, 0));
    const OnAirSnapshot s = t.Snapshot(8000);
    ASSERT_EQ(s.ownMmsis.size(), 2u);
    EXPECT_EQ(s.ownMmsis[0].mmsi, 412345678u);
    EXPECT_EQ(s.ownMmsis[1].mmsi, 413999999u);
    EXPECT_EQ(s.ownMmsis[1].reports, 2u);
    EXPECT_EQ(s.own->mmsi, 413999999u);
    // The old name stays with the old MMSI until the unit sends a static report for the new one.
    EXPECT_EQ(s.own->staticMmsi, 412345678u);
    // Part 1 has no name in it, so the empty name below shows that the new MMSI cleared the old
    // data and did not merely overwrite a field.
    Feed(t, Lines(Static24(413999999, 1, "BNEW1"), AisOrigin::kOwn), 9000);
    const OnAirSnapshot after = t.Snapshot(9000);
    EXPECT_EQ(after.own->staticMmsi, 413999999u);
    EXPECT_EQ(after.own->name, "") << "the old identity's name is not the new one's";
    EXPECT_EQ(after.own->callSign, "BNEW1");
}

TEST(OnAirTracker, ShipsHeardWithNamesPositionsAndDistances) {
    OnAirTracker t;
    Feed(t, Lines(Position(18, 412345678, 31.24, 121.49), AisOrigin::kOwn), 0);
    Feed(t, Lines(Position(1, 413000001, 31.34, 121.49, 11.2, 200.0)), 100);
    Feed(t, Lines(Static5(413000001, "ZHE YU 1234", "BZY12")), 200);   // two sentences
    Feed(t, Lines(Position(3, 413000001, 31.24, 121.59, 10.9, 201.0)), 300);
    Feed(t, Lines(Static24(413000002, 0, "LITTLE BOAT")), 400);
    Feed(t, Lines(Position(18, 413000003, kAisLatNotAvailable, kAisLonNotAvailable)), 500);
    AisMessage aid;
    aid.type = 21;
    aid.Set(F::kMmsi, 993000001);
    aid.Set(F::kLat, 31.23);
    aid.Set(F::kLon, 121.48);
    aid.SetText(F::kName, "HUANGPU NO 3 LIGHT B");
    // The name field holds 20 characters and is full here; the rest is in the extension. The two
    // are joined with no space, which gives "LIGHT BUOY".
    aid.SetText(F::kNameExtension, "UOY");
    Feed(t, Lines(aid), 600);

    const OnAirSnapshot s = t.Snapshot(1000);
    ASSERT_EQ(s.vessels.size(), 4u);
    EXPECT_EQ(s.vessels[0].mmsi, 413000001u) << "ordered by MMSI";

    const OnAirVessel* a = FindVessel(s, 413000001);
    EXPECT_EQ(a->name, "ZHE YU 1234");
    EXPECT_EQ(a->callSign, "BZY12");
    EXPECT_EQ(a->messages, 3u) << "a message in two sentences is one message";
    EXPECT_NEAR(a->lat, 31.24, 1e-6);
    EXPECT_NEAR(a->lon, 121.59, 1e-6);
    EXPECT_NEAR(a->sog, 10.9, 1e-9);
    ASSERT_TRUE(a->fromOwn.has_value());
    // Measured from the latest position, 0.1 degree east of the own one; the earlier report was
    // 0.1 degree north, at about 6.0 nm.
    EXPECT_NEAR(a->fromOwn->distanceNm, 5.133, 0.005);
    EXPECT_NEAR(a->fromOwn->bearingDeg, 90.0, 0.1);
    EXPECT_EQ(a->lastMs, 300);

    const OnAirVessel* b = FindVessel(s, 413000002);
    EXPECT_EQ(b->name, "LITTLE BOAT");
    EXPECT_FALSE(b->hasPosition);
    EXPECT_FALSE(b->fromOwn.has_value());

    const OnAirVessel* c = FindVessel(s, 413000003);
    // hasPosition means that a position report came, even one that says "not available"; whether
    // there is a distance is told by fromOwn.
    EXPECT_TRUE(c->hasPosition);
    EXPECT_EQ(c->lat, 91.0) << "not available, kept as such";
    EXPECT_FALSE(c->fromOwn.has_value());
    EXPECT_EQ(c->name, "");

    const OnAirVessel* d = FindVessel(s, 993000001);
    EXPECT_EQ(d->name, "HUANGPU NO 3 LIGHT BUOY");
    ASSERT_TRUE(d->fromOwn.has_value());
    EXPECT_NEAR(d->fromOwn->distanceNm, 0.79, 0.01);

    // Six messages heard, the split type 5 counted once; messagesPerMinute adds the own report and
    // gives 7.
    EXPECT_EQ(s.counts.heardMessages, 6u);
    EXPECT_EQ(s.heardPerMinute, 6u);
    EXPECT_EQ(s.messagesPerMinute, 7u);
}

TEST(OnAirTracker, PartsLostOrInterleavedNeverMixTwoMessages) {
    OnAirTracker t;
    // "third" shares channel A and sequence ID 1 with "first", so those two cannot tell their
    // parts apart; "second" differs in both.
    const std::vector<std::string> first = Lines(Static5(413000011, "FIRST", "AAAA1"), AisOrigin::kHeard, 'A', 1);
    const std::vector<std::string> second = Lines(Static5(413000012, "SECOND", "BBBB2"), AisOrigin::kHeard, 'B', 2);
    const std::vector<std::string> third = Lines(Static5(413000013, "THIRD", "CCCC3"), AisOrigin::kHeard, 'A', 1);
    ASSERT_EQ(first.size(), 2u);

    // Interleaved on two sequence IDs: both whole.
    t.AddLine(first[0], 0);
    t.AddLine(second[0], 1);
    t.AddLine(first[1], 2);
    t.AddLine(second[1], 3);
    // Part 2 of "third" lost, and part 1 of "first" again with the same sequence ID and channel:
    // "third" is dropped, never joined to "first"'s second part.
    t.AddLine(third[0], 4);
    t.AddLine(first[0], 5);
    t.AddLine(first[1], 6);
    // A second part with nothing before it.
    t.AddLine(third[1], 7);

    const OnAirSnapshot s = t.Snapshot(10);
    ASSERT_NE(FindVessel(s, 413000011), nullptr);
    EXPECT_EQ(FindVessel(s, 413000011)->name, "FIRST");
    EXPECT_EQ(FindVessel(s, 413000011)->messages, 2u);
    ASSERT_NE(FindVessel(s, 413000012), nullptr);
    EXPECT_EQ(FindVessel(s, 413000012)->name, "SECOND");
    EXPECT_EQ(FindVessel(s, 413000013), nullptr);
    // Two pieces of "third" are left over, its first part and its second, yet the count is one.
    // The eight lines yield three messages: "first" twice and "second" once.
    EXPECT_EQ(s.counts.partsDropped, 1u);
    EXPECT_EQ(s.counts.lines, 8u);
    EXPECT_EQ(s.counts.aisMessages, 3u);
}

TEST(OnAirTracker, AlarmsKeepTheirLastStateAndTextsJoinTheirParts) {
    OnAirTracker t;
    t.AddLine(Framed("$AIALR,081500.00,026,A,V,AIS: no sensor position in use"), 0);
    t.AddLine(Framed("$AIALR,081500.00,002,V,V,AIS: antenna VSWR exceeds limit"), 10);
    t.AddLine(Framed("$AITXT,01,01,25,AIS: internal GNSS in use"), 20);
    t.AddLine(Framed("$AITXT,02,01,40,first half, "), 30);
    t.AddLine(Framed("$AITXT,02,02,40,second half"), 40);
    // Part 1 of 2 lost: the second part alone shows nothing.
    t.AddLine(Framed("$AITXT,02,02,41,orphan"), 50);
    // A text again is not a new line.
    t.AddLine(Framed("$AITXT,01,01,25,AIS: internal GNSS in use"), 60);

    OnAirSnapshot s = t.Snapshot(100);
    ASSERT_EQ(s.alarms.size(), 2u);
    // 002 comes first although it was received after 026.
    EXPECT_EQ(s.alarms[0].id, "002");
    EXPECT_FALSE(s.alarms[0].active);
    EXPECT_EQ(s.alarms[1].id, "026");
    EXPECT_TRUE(s.alarms[1].active);
    EXPECT_EQ(s.alarms[1].text, "AIS: no sensor position in use");
    EXPECT_EQ(s.ActiveAlarms(), 1u);
    ASSERT_EQ(s.texts.size(), 2u);
    // Texts run from the oldest to the most recently heard: the repeat at 60 puts the GNSS text
    // behind the one joined at 40.
    EXPECT_EQ(s.texts[0].text, "first half, second half");
    EXPECT_EQ(s.texts[1].text, "AIS: internal GNSS in use");
    EXPECT_EQ(s.texts[1].count, 2u);
    EXPECT_EQ(s.texts[1].lastMs, 60);

    // The alarm clears.
    t.AddLine(Framed("$AIALR,081530.00,026,V,A,AIS: no sensor position in use"), 30'000);
    s = t.Snapshot(30'000);
    // A cleared alarm stays in the list with active false, and the new sentence updates the entry
    // for 026 rather than adding one.
    EXPECT_EQ(s.ActiveAlarms(), 0u);
    EXPECT_TRUE(s.alarms[1].acknowledged);
    EXPECT_EQ(s.alarms[1].reports, 2u);

    // An alarm not repeated for longer than its limit is no longer shown as current.
    s = t.Snapshot(30'000 + OnAirLimits{}.alarmMaxAgeMs + 1);
    EXPECT_TRUE(s.alarms.empty());
}

TEST(OnAirTracker, CountsLinesAndBadChecksums) {
    OnAirTracker t;
    const std::string own = Lines(Position(18, 412345678, 31.24, 121.49), AisOrigin::kOwn)[0];
    std::string badAis = own.substr(0, own.find('*')) + "*00\r\n";
    // Eleven inputs, of which the two empty ones are no lines: 9 = 1 own message + 5 bad checksums
    // + 1 other sentence + 1 malformed + 1 noise line, which falls in none of the other counts
    // checked. A sentence with no checksum counts as bad. The substr(0, 17) cuts the alarm just
    // before its asterisk, so that a wrong checksum can follow.
    const std::vector<std::string> lines = {
        own,
        badAis,                                                          // bad
        "!AIVDM,1,1,,A,B52K>;h00Fc>jpUlNV@ikwpUoP06,0",                 // missing: bad
        Framed("$AIALR,,026,A,V,x").substr(0, 17) + "*FF",               // bad
        "$AITXT,01,01,25,no checksum",                                   // bad
        Framed("$PAMC,R,NET,00123,"),                                    // another sentence, good
        "$PAMC,R,NET,00123,*00",                                         // bad
        "line noise without a sentence",
        "\r",                                                            // empty: not a line
        "",
        Framed("!AIVDM,1,1,,A,~~~~,0"),                                 // right checksum, not armour
    };
    for (const std::string& line : lines) t.AddLine(line, 0);
    const OnAirCounts& c = t.Counts();
    EXPECT_EQ(c.lines, 9u);
    EXPECT_EQ(c.badChecksum, 5u);
    EXPECT_EQ(c.aisMessages, 1u);
    EXPECT_EQ(c.otherSentences, 1u);
    EXPECT_EQ(c.malformed, 1u);
    EXPECT_EQ(c.alarms, 0u);
    EXPECT_EQ(c.texts, 0u);
}

TEST(OnAirTracker, MemoryStaysBoundedAndOldShipsGo) {
    // The limits not named here keep their defaults, which is why the checks below take maxAlarms
    // and maxOwnMmsis from OnAirLimits{}.
    const OnAirLimits limits{.maxVessels = 16, .maxTexts = 4};
    OnAirTracker t(limits);
    for (uint32_t i = 0; i < 1000; ++i) {
        Feed(t, Lines(Position(1, 413000000 + i, 31.0, 121.0)), static_cast<int64_t>(i));
        t.AddLine(Framed("$AITXT,01,01,01,text " + std::to_string(i)), static_cast<int64_t>(i));
    }
    OnAirSnapshot s = t.Snapshot(1000);
    ASSERT_EQ(s.vessels.size(), 16u);
    // MMSI and time rise together here, so the last 16 of 1000 are 413000984 to 413000999.
    EXPECT_EQ(s.vessels.front().mmsi, 413000984u) << "the most recently heard are kept";
    EXPECT_EQ(s.vessels.back().mmsi, 413000999u);
    ASSERT_EQ(s.texts.size(), 4u);
    EXPECT_EQ(s.texts.back().text, "text 999");

    // As many SARTs, each raising its alarm and sending a test, and as many own MMSIs: all within
    // their caps, the newest kept.
    OnAirTracker sarts(limits);
    for (uint32_t i = 0; i < 1000; ++i) {
        const auto ms = static_cast<int64_t>(i);
        Feed(sarts, Lines(Broadcast(970000000 + i, "SART ACTIVE")), ms);
        Feed(sarts, Lines(Broadcast(970500000 + i, "SART TEST")), ms);
        Feed(sarts, Lines(Position(18, 412000000 + i, 31.0, 121.0), AisOrigin::kOwn), ms);
    }
    s = sarts.Snapshot(1000);
    EXPECT_EQ(s.alarms.size(), OnAirLimits{}.maxAlarms);
    EXPECT_EQ(s.alarms.back().mmsi, 970000999u);
    EXPECT_EQ(s.texts.size(), 4u);
    EXPECT_EQ(s.ownMmsis.size(), OnAirLimits{}.maxOwnMmsis);
    EXPECT_EQ(s.vessels.size(), 16u);

    // Heard once, then silent past the limit: gone from a snapshot, and from memory on the next line.
    s = t.Snapshot(999 + limits.vesselMaxAgeMs + 1);
    EXPECT_TRUE(s.vessels.empty());
    EXPECT_EQ(s.messagesPerMinute, 0u);
}

// A busy port: thousands of stations at once are all listed; past the table's size the station
// heard longest ago makes room, and the count of those heard goes on, as long as they are current.
TEST(OnAirTracker, ListsThousandsOfStationsAndCountsThoseBeyondItsTable) {
    OnAirTracker t;
    for (uint32_t i = 0; i < 2000; ++i) Feed(t, Lines(Position(1, 413000000 + i, 31.0, 121.0)), i);
    OnAirSnapshot s = t.Snapshot(2000);
    EXPECT_EQ(s.vessels.size(), 2000u);
    EXPECT_EQ(s.stationsHeard, 2000u);

    const OnAirLimits limits{.maxVessels = 100, .maxCountedOnly = 150};
    OnAirTracker small(limits);
    for (uint32_t i = 0; i < 230; ++i) Feed(small, Lines(Position(1, 413000000 + i, 31.0, 121.0)), i);
    // The first station heard again: back in the table, counted once, and the next oldest goes.
    Feed(small, Lines(Position(1, 413000000, 31.0, 121.0)), 230);
    s = small.Snapshot(231);
    ASSERT_EQ(s.vessels.size(), 100u);
    EXPECT_EQ(s.vessels.front().mmsi, 413000000u);
    EXPECT_EQ(s.vessels[1].mmsi, 413000131u) << "the least recently heard made room";
    EXPECT_EQ(s.vessels.back().mmsi, 413000229u);
    EXPECT_EQ(s.stationsHeard, 230u);

    // Past the counted-only cap the oldest of them go uncounted.
    for (uint32_t i = 230; i < 300; ++i) Feed(small, Lines(Position(1, 413000000 + i, 31.0, 121.0)), i);
    EXPECT_EQ(small.Snapshot(300).stationsHeard, 250u);

    // Those heard first go out of the count too once they are forgotten.
    const int64_t later = 150 + limits.vesselMaxAgeMs;
    Feed(small, Lines(Position(1, 414000000, 31.0, 121.0)), later);
    s = small.Snapshot(later);
    EXPECT_EQ(s.vessels.size(), 100u);
    EXPECT_EQ(s.stationsHeard, 152u) << "heard from 150 to 299 (two at 230), and the one just now";
    s = small.Snapshot(later + 1000);
    EXPECT_EQ(s.vessels.size(), 1u);
    EXPECT_EQ(s.stationsHeard, 1u);
}

// Past both caps the count is a floor, and says so until the station it dropped would have
// been forgotten anyway; one heard again after making room is counted once.
TEST(OnAirTracker, ACountCappedWhileStationsAreCurrentIsALowerBound) {
    const OnAirLimits limits{.maxVessels = 3, .maxCountedOnly = 2};
    OnAirTracker t(limits);
    const auto hear = [&](uint32_t station, int64_t ms) { Feed(t, Lines(Position(1, 413000000 + station, 31.0, 121.0)), ms); };
    for (uint32_t i = 0; i < 5; ++i) hear(i, i);
    OnAirSnapshot s = t.Snapshot(4);
    EXPECT_EQ(s.stationsHeard, 5u);
    EXPECT_FALSE(s.heardAtLeast);
    hear(0, 5);  // from the counted-only back to the table, station 2 making room
    s = t.Snapshot(5);
    EXPECT_EQ(s.stationsHeard, 5u);
    EXPECT_FALSE(s.heardAtLeast);
    hear(5, 6);  // station 3 makes room, and station 1 (heard at 1 ms) goes uncounted
    s = t.Snapshot(6);
    EXPECT_EQ(s.vessels.size(), 3u);
    EXPECT_EQ(s.stationsHeard, 5u);
    EXPECT_TRUE(s.heardAtLeast);
    EXPECT_TRUE(t.Snapshot(1 + limits.vesselMaxAgeMs).heardAtLeast);
    s = t.Snapshot(2 + limits.vesselMaxAgeMs);
    EXPECT_EQ(s.stationsHeard, 5u) << "stations 2 to 5 and 0, all heard within the limit";
    EXPECT_FALSE(s.heardAtLeast) << "the one dropped is forgotten by now";

    // More distinct stations than both caps within the forgetting time, as a replay gives them.
    OnAirTracker busy(OnAirLimits{.maxVessels = 100, .maxCountedOnly = 200});
    for (uint32_t i = 0; i < 1000; ++i) Feed(busy, Lines(Position(1, 413000000 + i, 31.0, 121.0)), 1000 + i / 10);
    s = busy.Snapshot(1100);
    EXPECT_EQ(s.vessels.size(), 100u);
    EXPECT_EQ(s.stationsHeard, 300u);
    EXPECT_TRUE(s.heardAtLeast);
}

// A replay's lines share one millisecond: two stations taking turns in a table of one each
// make room for the other again and again, and both stay counted.
TEST(OnAirTracker, StationsMakingRoomTwiceInOneMillisecondStayCounted) {
    OnAirTracker t(OnAirLimits{.maxVessels = 1, .maxCountedOnly = 2});
    for (int i = 0; i < 8; ++i) Feed(t, Lines(Position(1, 413000000 + static_cast<uint32_t>(i % 2), 31.0, 121.0)), 10);
    const OnAirSnapshot s = t.Snapshot(10);
    ASSERT_EQ(s.vessels.size(), 1u);
    EXPECT_EQ(s.stationsHeard, 2u);
}

// The station index points into the tracker's own list: a copy would share it, a move keeps it.
TEST(OnAirTracker, MovesButCannotBeCopied) {
    static_assert(!std::is_copy_constructible_v<OnAirTracker> && !std::is_copy_assignable_v<OnAirTracker>);
    static_assert(std::is_move_constructible_v<OnAirTracker> && std::is_move_assignable_v<OnAirTracker>);
    OnAirTracker moved;
    {
        OnAirTracker first(OnAirLimits{.maxVessels = 2});
        for (uint32_t i = 0; i < 3; ++i) Feed(first, Lines(Position(1, 413000000 + i, 31.0, 121.0)), i);
        moved = std::move(first);
    }
    // Found through the index, moved to the back, and the oldest making room: all in the moved list.
    Feed(moved, Lines(Position(1, 413000001, 31.0, 121.0)), 10);
    Feed(moved, Lines(Position(1, 413000009, 31.0, 121.0)), 11);
    const OnAirSnapshot s = moved.Snapshot(12);
    ASSERT_EQ(s.vessels.size(), 2u);
    EXPECT_EQ(s.vessels[0].mmsi, 413000001u);
    EXPECT_EQ(s.vessels[1].mmsi, 413000009u);
    EXPECT_EQ(s.stationsHeard, 4u);
}

// Addressed safety texts and channel management are kept with the texts; one addressed to the
// MMSI the unit's own reports carry is marked so.
TEST(OnAirTracker, KeepsAddressedTextsAndChannelManagement) {
    OnAirTracker t;
    Feed(t, Lines(Position(18, 412345678, 31.24, 121.49), AisOrigin::kOwn), 0);
    const auto addressed = [](uint32_t dest, const char* text) {
        AisMessage m;
        m.type = 12;
        m.Set(F::kMmsi, 413000001);
        m.Set(F::kDestMmsi, dest);
        m.SetText(F::kText, text);
        return m;
    };
    Feed(t, Lines(addressed(412345678, "CHECK LIGHTS")), 100);
    Feed(t, Lines(addressed(413999999, "KEEP CLEAR")), 200);
    AisMessage area;
    area.type = 22;
    area.Set(F::kMmsi, 2413000);
    area.Set(F::kChannelA, 2087);
    area.Set(F::kChannelB, 2088);
    area.Set(F::kNeLat, 31.5);
    area.Set(F::kNeLon, 121.5);
    area.Set(F::kSwLat, 31.0);
    area.Set(F::kSwLon, 121.0);
    Feed(t, Lines(area), 300);
    AisMessage pair = area;
    pair.Set(F::kAddressed, 1);
    pair.Set(F::kPower, 1);
    pair.Set(F::kDest1, 412345678);
    pair.Set(F::kDest2, 413000002);
    Feed(t, Lines(pair), 400);

    const OnAirSnapshot s = t.Snapshot(500);
    ASSERT_EQ(s.texts.size(), 4u);
    EXPECT_EQ(s.texts[0].text, "MMSI 413000001 to this unit (MMSI 412345678): CHECK LIGHTS");
    EXPECT_TRUE(s.texts[0].toOwn);
    EXPECT_EQ(s.texts[0].messageType, 12);
    EXPECT_EQ(s.texts[1].text, "MMSI 413000001 to MMSI 413999999: KEEP CLEAR");
    EXPECT_FALSE(s.texts[1].toOwn);
    EXPECT_EQ(s.texts[1].destMmsi, 413999999u);
    EXPECT_EQ(s.texts[2].text,
              "channel management from MMSI 2413000: channels 2087 and 2088, tx/rx mode 0, high power, area "
              "31.0000 N 121.0000 E to 31.5000 N 121.5000 E");
    EXPECT_EQ(s.texts[2].messageType, 22);
    EXPECT_EQ(s.texts[3].text,
              "channel management from MMSI 2413000: channels 2087 and 2088, tx/rx mode 0, low power, for MMSI "
              "412345678 and 413000002");
    EXPECT_EQ(s.counts.addressedTexts, 2u);
    EXPECT_EQ(s.counts.channelManagement, 2u);
}

// The decoded message comes back to the caller, the same the tracker took.
TEST(OnAirTracker, GivesTheMessageItDecodedFromTheLine) {
    OnAirTracker t;
    AisMessage decoded;
    const std::vector<std::string> lines = Lines(Static5(413000001, "SEA STAR", "BQAB"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(t.AddLine(lines[0], 0, decoded), AisResult::kPartStored);
    ASSERT_EQ(t.AddLine(lines[1], 0, decoded), AisResult::kMessage);
    EXPECT_EQ(decoded.type, 5);
    EXPECT_EQ(decoded.Text(F::kName), "SEA STAR");
    EXPECT_EQ(t.Snapshot(0).vessels.at(0).name, "SEA STAR");
    EXPECT_EQ(t.AddLine(Framed("$AITXT,01,01,01,text"), 0, decoded), AisResult::kNotAis);
}

TEST(OnAirTracker, EachStationHasTheKindItsMessagesTell) {
    OnAirTracker t;
    // The rows show how the kind is settled: type 27 alone gives kLongRange, but a 5 after it
    // makes the station class A, and a 27 after a 3 changes nothing. An MMSI starting with 970
    // gives kSart even when a type 1 came first, while a lone type 14 from 413000013 leaves the
    // kind unknown.
    const struct {
        uint32_t mmsi;
        std::vector<uint8_t> types;  // in the order heard
        OnAirStationKind kind;
    } cases[] = {
        {413000001, {1}, OnAirStationKind::kClassA},
        {413000002, {27, 5}, OnAirStationKind::kClassA},
        {413000003, {3, 27}, OnAirStationKind::kClassA},  // a long-range report tells no more
        {413000004, {18}, OnAirStationKind::kClassB},
        {413000005, {24}, OnAirStationKind::kClassB},
        {413000006, {19}, OnAirStationKind::kClassB},
        {4130007, {4}, OnAirStationKind::kBaseStation},
        {993000008, {21}, OnAirStationKind::kAidToNavigation},
        {111413009, {9}, OnAirStationKind::kSarAircraft},
        {970010010, {1, 14}, OnAirStationKind::kSart},
        {970010011, {14}, OnAirStationKind::kSart},
        {413000012, {27}, OnAirStationKind::kLongRange},
        {413000013, {14}, OnAirStationKind::kUnknown},
    };
    int64_t ms = 0;
    for (const auto& c : cases) {
        for (const uint8_t type : c.types) {
            // ms += 10 gives each message a later time of its own and leaves ms at the last one
            // for the snapshot.
            Feed(t, Lines(type == 14 ? Broadcast(c.mmsi, "TEXT") : OfType(type, c.mmsi, 31.3, 121.5)), ms += 10);
        }
    }
    const OnAirSnapshot s = t.Snapshot(ms);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mmsi);
        const OnAirVessel* v = FindVessel(s, c.mmsi);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(StationKindName(v->kind), StationKindName(c.kind));
    }
    // Types 4, 9 and 27 give positions like the others; 27's in tenths of a minute.
    const uint32_t positioned[] = {4130007, 111413009, 413000012};
    for (const uint32_t mmsi : positioned) {
        const OnAirVessel* v = FindVessel(s, mmsi);
        ASSERT_TRUE(v->hasPosition) << mmsi;
        // A tenth of a minute is 1/600 degree, so rounding to the nearest step is off by at most
        // half of that, 1/1200.
        EXPECT_NEAR(v->lat, 31.3, 1.0 / 1200) << mmsi;
        EXPECT_NEAR(v->lon, 121.5, 1.0 / 1200) << mmsi;
    }
    EXPECT_FALSE(FindVessel(s, 413000013)->hasPosition);
}

TEST(OnAirTracker, ASartActiveIsAnAlarmAndItsTestAText) {
    OnAirTracker t;
    Feed(t, Lines(Broadcast(970012345, "SART TEST")), 100);
    Feed(t, Lines(Broadcast(413000001, "SART ACTIVE")), 200);  // not a SART's MMSI: a text
    Feed(t, Lines(Broadcast(970012346, "SART ACTIVE")), 300);
    // The repeat refreshes the alarm: its reports go to 2, and its age is counted from 60'300.
    Feed(t, Lines(Broadcast(970012346, "SART ACTIVE")), 60'300);
    // 65 characters of 6 bits and a 40-bit header make 430 bits, or 72 payload characters, too
    // long for one sentence. The parts must be joined before the text appears, and they count as
    // one broadcast.
    Feed(t, Lines(Broadcast(2413000, "STORM WARNING FOR THE ESTUARY, WIND NW 8 GUSTING 10 FROM 1800 UTC")), 60'400);

    OnAirSnapshot s = t.Snapshot(60'500);
    ASSERT_EQ(s.alarms.size(), 1u);
    EXPECT_EQ(s.ActiveAlarms(), 1u);
    EXPECT_EQ(s.alarms[0].id, "SART");
    EXPECT_EQ(s.alarms[0].mmsi, 970012346u);
    EXPECT_NE(s.alarms[0].text.find("970012346"), std::string::npos) << s.alarms[0].text;
    EXPECT_EQ(s.alarms[0].reports, 2u);
    ASSERT_EQ(s.texts.size(), 3u);
    EXPECT_EQ(s.texts[0].text, "MMSI 970012345: SART TEST");
    EXPECT_EQ(s.texts[0].mmsi, 970012345u);
    EXPECT_EQ(s.texts[1].text, "MMSI 413000001: SART ACTIVE");
    EXPECT_EQ(s.texts[2].text, "MMSI 2413000: STORM WARNING FOR THE ESTUARY, WIND NW 8 GUSTING 10 FROM 1800 UTC");
    EXPECT_EQ(s.counts.broadcasts, 5u);
    EXPECT_EQ(s.counts.alarms, 0u) << "no $--ALR came";

    // A second SART is an alarm of its own; one that falls silent is no longer current.
    Feed(t, Lines(Broadcast(970099999, "SART ACTIVE")), 200'000);
    s = t.Snapshot(60'300 + OnAirLimits{}.alarmMaxAgeMs + 1);
    ASSERT_EQ(s.alarms.size(), 1u);
    EXPECT_EQ(s.alarms[0].mmsi, 970099999u);
}

TEST(OnAirTracker, ReceptionCountsHeardPositionsFromACurrentOwnFix) {
    OnAirTracker t;
    // Before any own position: heard, but not counted.
    Feed(t, Lines(Position(1, 413000001, 31.34, 121.49), AisOrigin::kHeard, 'A'), 0);
    EXPECT_EQ(ReceptionSummary(t.Snapshot(0).reception), "no own position, so no reception check (1 reports heard)");

    Feed(t, Lines(Position(18, 412345678, 31.24, 121.49), AisOrigin::kOwn, 'A'), 1000);
    // Channel '1' counts as A and '2' as B, so the three accepted reports split into one on A and
    // two on B.
    Feed(t, Lines(Position(1, 413000001, 31.34, 121.49), AisOrigin::kHeard, '1'), 1100);       // 6.0 nm north
    Feed(t, Lines(Position(18, 413000002, 31.20, 121.59), AisOrigin::kHeard, 'B'), 1200);      // 5.67 nm at 115°
    Feed(t, Lines(OfType(27, 413000003, 31.30, 121.29), AisOrigin::kHeard, '2'), 1300);        // 10.88 nm at 289°
    Feed(t, Lines(Position(1, 413000004, 35.0, 121.49), AisOrigin::kHeard, 'A'), 1400);        // 226 nm: wrong
    // A report without a usable position enters none of the reception counts.
    Feed(t, Lines(Position(1, 413000005, kAisLatNotAvailable, kAisLonNotAvailable)), 1500);
    Feed(t, Lines(Static5(413000001, "ZHE YU 1234", "BZY12")), 1600);                         // no position
    // Own reports never count, wherever they put the unit.
    Feed(t, Lines(Position(18, 412345678, 31.24, 121.49), AisOrigin::kOwn, 'B'), 1700);
    Feed(t, Lines(Position(1, 412345679, 31.5, 121.49), AisOrigin::kOwn, 'A'), 1800);

    ReceptionReport r = t.Snapshot(2000).reception;
    EXPECT_TRUE(r.hasOwnPosition);
    EXPECT_EQ(r.reports, 3u);
    EXPECT_EQ(r.channelA, 1u);
    EXPECT_EQ(r.channelB, 2u);
    // The 226 nm report is counted here alone: it adds nothing to reports or channelA, and sector
    // 0 keeps its 6.004 nm.
    EXPECT_EQ(r.implausible, 1u);
    EXPECT_EQ(r.withoutOwnPosition, 1u);
    // A sector is 30 degrees wide, counted from north: bearing 115 falls in sector 3 (90 to 120)
    // and 289 in sector 9 (270 to 300).
    const struct {
        size_t sector;
        double farthestNm;
        uint64_t reports;
    } sectors[] = {{0, 6.004, 1}, {3, 5.668, 1}, {9, 10.878, 1}, {11, 0, 0}};
    for (const auto& c : sectors) {
        EXPECT_NEAR(r.sectors[c.sector].farthestNm, c.farthestNm, 0.001) << c.sector;
        EXPECT_EQ(r.sectors[c.sector].reports, c.reports) << c.sector;
    }
    EXPECT_NEAR(r.farthestNm, 10.878, 0.001);
    EXPECT_EQ(r.farthestBearingDeg, 289);

    // The vessels age out; the check is the session's and keeps them. Without a current own
    // fix nothing more is counted.
    const int64_t later = 1800 + OnAirLimits{}.vesselMaxAgeMs + 1;
    Feed(t, Lines(Position(1, 413000009, 31.3, 121.49)), later);
    const OnAirSnapshot s = t.Snapshot(later);
    EXPECT_EQ(s.vessels.size(), 1u);
    EXPECT_EQ(s.reception.reports, 3u);
    EXPECT_EQ(s.reception.withoutOwnPosition, 2u);
}

TEST(OnAirTracker, MessagesPerMinuteCountsTheLastSixtySeconds) {
    OnAirTracker t;
    // One message a second for 90 s.
    for (int64_t second = 0; second < 90; ++second) {
        Feed(t, Lines(Position(1, 413000001, 31.0, 121.0)), second * 1000 + 500);
    }
    // The window at 89'900 reaches back to 29'900 and holds the messages from 30'500 to 89'500,
    // which are 60. At 119'900 it reaches back to 59'900 and holds the 30 from 60'500 on; at
    // 150'000 none is left.
    EXPECT_EQ(t.Snapshot(89'900).messagesPerMinute, 60u);
    EXPECT_EQ(t.Snapshot(89'900).heardPerMinute, 60u);
    EXPECT_EQ(t.Snapshot(119'900).messagesPerMinute, 30u);
    EXPECT_EQ(t.Snapshot(150'000).messagesPerMinute, 0u);
}

}  // namespace
