// Each item's status from a Read and crafted own reports, as one table: a base installation that
// passes everything it can, and one change a case.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "ais/ais_encoder.h"
#include "protocol/record_text.h"
#include "survey/survey_items.h"

namespace {

using F = AisField;
using S = SurveyStatus;

DeviceConfig Configured() {
    DeviceConfig c{};
    c.mmsi = 413999999;
    c.imo = 9074729;  // a right check digit
    StoreRecordText(c.callSign, "BXYZ9");
    StoreRecordText(c.name, "HAI XING 7");
    c.dimA = 80;
    c.dimB = 20;
    c.dimC = 8;
    c.dimD = 7;
    c.shipType = 72;  // cargo, hazard category B
    StoreRecordText(c.draught, "5.2");
    StoreRecordText(c.destination, "NINGBO");
    StoreRecordText(c.etaTime, "063000");
    c.etaDay = 24;
    c.etaMonth = 12;
    c.navStatus = 0;
    StoreRecordText(c.version, "V2.1.7");
    return c;
}

// What a Class A unit configured so transmits.
struct Air {
    AisMessage position, voyage;
    bool sendPosition = true, sendVoyage = true;
};

Air ClassAAir(const DeviceConfig& c) {
    Air a;
    AisMessage& p = a.position;
    p.type = 1;
    p.Set(F::kMmsi, c.mmsi);
    p.Set(F::kNavStatus, 0);
    p.Set(F::kRot, 0);
    p.Set(F::kSog, 11.5);
    p.Set(F::kAccuracy, 1);
    p.Set(F::kLon, 121.49);
    p.Set(F::kLat, 31.24);
    p.Set(F::kCog, 200);
    p.Set(F::kHeading, 201);
    p.Set(F::kSecond, 12);
    p.Set(F::kRaim, 1);
    AisMessage& v = a.voyage;
    v.type = 5;
    v.Set(F::kMmsi, c.mmsi);
    v.Set(F::kImo, c.imo);
    v.SetText(F::kCallSign, RecordText(c.callSign));
    v.SetText(F::kName, RecordText(c.name));
    v.Set(F::kShipType, c.shipType);
    v.Set(F::kToBow, c.dimA);
    v.Set(F::kToStern, c.dimB);
    v.Set(F::kToPort, c.dimC);
    v.Set(F::kToStarboard, c.dimD);
    v.Set(F::kEtaMonth, 12);
    v.Set(F::kEtaDay, 24);
    v.Set(F::kEtaHour, 6);
    v.Set(F::kEtaMinute, 30);
    v.Set(F::kDraught, 5.2);
    v.SetText(F::kDestination, "NINGBO");
    return a;
}

void Hear(SurveyEvidence& e, const AisMessage& m) {
    for (const std::string& line : EncodeAisSentences(m, {.origin = AisOrigin::kOwn})) e.own.AddLine(line);
}

struct Case {
    const char* label;
    std::function<void(DeviceConfig&, Air&)> change;
    const char* item;
    S status;
    std::function<void(SurveyEvidence&)> also = nullptr;  // beyond the Read and the air
    const char* noteHas = "";                               // the note says this
};

SurveyEvidence Evidence(const Case& c) {
    DeviceConfig config = Configured();
    Air air = ClassAAir(config);
    if (c.change) c.change(config, air);
    SurveyEvidence e;
    e.read = config;
    e.readWhole = true;
    if (air.sendPosition) Hear(e, air.position);
    if (air.sendVoyage) Hear(e, air.voyage);
    if (c.also) c.also(e);
    return e;
}

const Case kCases[] = {
    // 2: each compared with the own static report.
    {"mmsi as configured", nullptr, "2.1", S::kPass},
    {"another MMSI on the air", [](DeviceConfig&, Air& a) { a.voyage.Set(F::kMmsi, 413999998); }, "2.1", S::kFail},
    {"MMSI with a MID no country holds",
     [](DeviceConfig& c, Air& a) {
         c.mmsi = 199999999;
         a.voyage.Set(F::kMmsi, c.mmsi);
         a.position.Set(F::kMmsi, c.mmsi);
     },
     "2.1", S::kWarn},
    {"no own static report", [](DeviceConfig&, Air& a) { a.sendVoyage = false; }, "2.1", S::kNotHeard},
    {"IMO as configured", nullptr, "2.2", S::kPass},
    {"IMO with a wrong check digit",
     [](DeviceConfig& c, Air& a) {
         c.imo = 9074728;
         a.voyage.Set(F::kImo, c.imo);
     },
     "2.2", S::kWarn},
    {"another IMO on the air", [](DeviceConfig&, Air& a) { a.voyage.Set(F::kImo, 9074711); }, "2.2", S::kFail},
    {"call sign as configured", nullptr, "2.3", S::kPass},
    {"name as configured", nullptr, "2.4", S::kPass},
    {"another name on the air", [](DeviceConfig&, Air& a) { a.voyage.SetText(F::kName, "OLD NAME"); }, "2.4", S::kFail},
    {"name ended by @ on the air", [](DeviceConfig&, Air& a) { a.voyage.SetText(F::kName, "HAI XING 7@@X"); }, "2.4",
     S::kPass},
    {"trailing spaces on both sides",
     [](DeviceConfig& c, Air& a) {
         StoreRecordText(c.name, "HAI XING 7  ");
         a.voyage.SetText(F::kName, "HAI XING 7   ");
     },
     "2.4", S::kPass},
    {"lower case cannot be carried",
     [](DeviceConfig& c, Air& a) {
         StoreRecordText(c.name, "Hai Xing 7");
         a.voyage.SetText(F::kName, "HAI XING 7");
     },
     "2.4", S::kWarn},
    {"Chinese cannot be carried", [](DeviceConfig& c, Air&) { StoreRecordText(c.name, "\xBA\xA3\xD0\xC7"); }, "2.4",
     S::kWarn},
    {"ship type as configured", nullptr, "2.5", S::kPass},
    {"another cargo digit is another type", [](DeviceConfig&, Air& a) { a.voyage.Set(F::kShipType, 71); }, "2.5",
     S::kFail},
    {"ship type not given",
     [](DeviceConfig& c, Air& a) {
         c.shipType = 0;
         a.voyage.Set(F::kShipType, 0);
     },
     "2.5", S::kWarn},
    {"length and beam as configured", nullptr, "2.6", S::kPass},
    {"antenna moved, same length",
     [](DeviceConfig&, Air& a) {
         a.voyage.Set(F::kToBow, 70);
         a.voyage.Set(F::kToStern, 30);
     },
     "2.6", S::kPass},
    {"antenna moved",
     [](DeviceConfig&, Air& a) {
         a.voyage.Set(F::kToBow, 70);
         a.voyage.Set(F::kToStern, 30);
     },
     "2.7", S::kFail},
    {"antenna as configured", nullptr, "2.7", S::kPass},
    // 3: from the own position report.
    {"position with accuracy and RAIM", nullptr, "3.1", S::kPass},
    {"no position",
     [](DeviceConfig&, Air& a) {
         a.position.Set(F::kLat, 91);
         a.position.Set(F::kLon, 181);
     },
     "3.1", S::kFail},
    {"low accuracy without RAIM",
     [](DeviceConfig&, Air& a) {
         a.position.Set(F::kAccuracy, 0);
         a.position.Set(F::kRaim, 0);
     },
     "3.1", S::kWarn},
    {"low accuracy with RAIM", [](DeviceConfig&, Air& a) { a.position.Set(F::kAccuracy, 0); }, "3.1", S::kPass},
    {"no position report", [](DeviceConfig&, Air& a) { a.sendPosition = false; }, "3.1", S::kNotHeard},
    {"UTC second", nullptr, "3.2", S::kPass},
    {"UTC not available", [](DeviceConfig&, Air& a) { a.position.Set(F::kSecond, 60); }, "3.2", S::kWarn},
    {"UTC manual", [](DeviceConfig&, Air& a) { a.position.Set(F::kSecond, 61); }, "3.2", S::kWarn},
    {"UTC dead reckoning", [](DeviceConfig&, Air& a) { a.position.Set(F::kSecond, 62); }, "3.2", S::kWarn},
    {"positioning inoperative", [](DeviceConfig&, Air& a) { a.position.Set(F::kSecond, 63); }, "3.2", S::kFail},
    {"COG not available", [](DeviceConfig&, Air& a) { a.position.Set(F::kCog, 360); }, "3.3", S::kWarn},
    {"SOG not available", [](DeviceConfig&, Air& a) { a.position.Set(F::kSog, 102.3); }, "3.4", S::kWarn},
    {"heading", nullptr, "3.5", S::kPass},
    {"no heading sensor", [](DeviceConfig&, Air& a) { a.position.Set(F::kHeading, 511); }, "3.5", S::kWarn},
    {"navigational status not defined", [](DeviceConfig&, Air& a) { a.position.Set(F::kNavStatus, 15); }, "3.6",
     S::kWarn},
    {"rate of turn not available", [](DeviceConfig&, Air& a) { a.position.Set(F::kRot, -128); }, "3.7", S::kPass},
    // 4: voyage data against type 5.
    {"draught as configured", nullptr, "4.1", S::kPass},
    {"another draught", [](DeviceConfig&, Air& a) { a.voyage.Set(F::kDraught, 6.1); }, "4.1", S::kFail},
    {"cargo as configured", nullptr, "4.2", S::kPass},
    {"another cargo", [](DeviceConfig&, Air& a) { a.voyage.Set(F::kShipType, 74); }, "4.2", S::kFail},
    {"destination and ETA", nullptr, "4.3", S::kPass},
    {"another ETA", [](DeviceConfig&, Air& a) { a.voyage.Set(F::kEtaHour, 7); }, "4.3", S::kFail},
    {"no safety messages", nullptr, "4.5", S::kNotHeard},
    // 5, 6.
    {"read whole", nullptr, "5.4", S::kPass},
    {"no Write", nullptr, "5.5", S::kWarn},
    {"Write confirmed", nullptr, "5.5", S::kPass, [](SurveyEvidence& e) { e.writeConfirmed = true; }},
    {"Write read back otherwise", nullptr, "5.5", S::kFail,
     [](SurveyEvidence& e) { e.writeShortfall = {.differs = true, .sent = true, .detail = "name, callSign"}; },
     "other values than were sent: name, callSign"},
    {"Write sent, read-back not whole", nullptr, "5.5", S::kWarn,
     [](SurveyEvidence& e) { e.writeShortfall = {.differs = false, .sent = true, .detail = "name: $AIMID\n$AISSD"}; },
     "sent, but its read-back did not confirm it: name: $AIMID; $AISSD"},
    {"Write not sent, first read lacking", nullptr, "5.5", S::kWarn,
     [](SurveyEvidence& e) { e.writeShortfall = {.differs = false, .sent = false, .detail = "$AIVSD"}; },
     "nothing was sent: $AIVSD"},
    {"Write not sent, a text cannot go back", nullptr, "5.5", S::kWarn,
     [](SurveyEvidence& e) { e.writeShortfall = {.differs = false, .sent = false, .detail = "name"}; },
     "nothing was sent: name"},
    {"instrument", nullptr, "5.1", S::kNeedsInstrument},
    {"inspector", nullptr, "1.2", S::kForInspector},
    {"another station", nullptr, "6.2", S::kForInspector},
    {"reception without own position", nullptr, "6.1", S::kNotHeard},
};

TEST(SurveyItems, EachStatusFromCraftedReports) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.label) + " (" + c.item + ")");
        const SurveyEvidence e = Evidence(c);
        bool found = false;
        for (const SurveyItemResult& r : JudgeSurvey(e)) {
            if (r.row->id != c.item) continue;
            found = true;
            EXPECT_EQ(SurveyStatusName(r.verdict.status), SurveyStatusName(c.status)) << r.verdict.note;
            EXPECT_FALSE(r.verdict.note.empty());
            EXPECT_NE(r.verdict.note.find(c.noteHas), std::string::npos) << r.verdict.note;
        }
        EXPECT_TRUE(found);
    }
}

// The listening ends only once every on-air item has its reports, the reception's (6.1) too.
TEST(SurveyItems, ListeningEndsOnceEveryOnAirItemHasItsReports) {
    const struct {
        const char* label;
        bool position, whole;
        uint64_t others;
        std::vector<std::string> waiting;
    } cases[] = {
        {"all heard", true, true, 4, {}},
        {"no other station", true, true, 0, {"reports of other stations (6.1)"}},
        {"no own position", false, true, 4, {"own position report (3.1-3.7, 6.1)"}},
        {"no static report", true, false, 4, {"own static report (2.1-2.7, 4.1-4.3)"}},
        {"nothing",
         false,
         false,
         0,
         {"own position report (3.1-3.7, 6.1)", "own static report (2.1-2.7, 4.1-4.3)",
          "reports of other stations (6.1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const DeviceConfig config = Configured();
        const Air air = ClassAAir(config);
        SurveyEvidence e;
        if (c.position) Hear(e, air.position);
        if (c.whole) Hear(e, air.voyage);
        ReceptionReport reception;
        reception.hasOwnPosition = c.position;
        reception.reports = c.others;
        EXPECT_EQ(SurveyWaitingFor(e.own, reception), c.waiting);
        EXPECT_EQ(e.own.OnAirComplete(reception), c.waiting.empty());
    }
}

TEST(SurveyItems, ValuesInTheirNaturalTypes) {
    Case c{"", [](DeviceConfig&, Air& a) { a.voyage.SetText(F::kName, "OLD NAME"); }, "", S::kPass};
    const SurveyEvidence e = Evidence(c);
    const auto verdict = [&](std::string_view id) { return FindSurveyItem(id)->judge(e); };
    EXPECT_EQ(verdict("2.1").configured, SurveyValue::Number(413999999));
    EXPECT_EQ(verdict("2.4").configured, SurveyValue::Text("HAI XING 7"));
    EXPECT_EQ(verdict("2.4").onAir, SurveyValue::Text("OLD NAME"));
    EXPECT_EQ(verdict("2.7").onAir, SurveyValue::Fields({{"A", 80}, {"B", 20}, {"C", 8}, {"D", 7}}));
    EXPECT_EQ(verdict("2.6").configured, SurveyValue::Fields({{"length", 100}, {"beam", 15}}));
    EXPECT_EQ(SurveyValueText(verdict("2.7").onAir), "A 80, B 20, C 8, D 7");

    SurveyEvidence none;  // nothing heard: no on-air value is made up
    EXPECT_EQ(FindSurveyItem("3.5")->judge(none).onAir, SurveyValue::None());
    EXPECT_EQ(FindSurveyItem("2.1")->judge(none).status, S::kFail);  // not read
}

TEST(SurveyItems, ClassBReportsCarryWhatTheyCarry) {
    SurveyEvidence e;
    DeviceConfig c = Configured();
    e.read = c;
    e.readWhole = true;
    AisMessage p;
    p.type = 18;
    p.Set(F::kMmsi, c.mmsi);
    p.Set(F::kLat, 31.24);
    p.Set(F::kLon, 121.49);
    p.Set(F::kAccuracy, 1);
    p.Set(F::kSecond, 5);
    Hear(e, p);
    ReceptionReport others;  // other stations heard: only the own static report is awaited
    others.reports = 3;
    EXPECT_FALSE(e.own.OnAirComplete(others));
    EXPECT_EQ(SurveyWaitingFor(e.own, others).size(), 1u);
    AisMessage a;
    a.type = 24;
    a.Set(F::kMmsi, c.mmsi);
    a.Set(F::kPartNumber, 0);
    a.SetText(F::kName, "HAI XING 7");
    Hear(e, a);
    EXPECT_FALSE(e.own.OnAirComplete(others)) << "part B still to come";
    AisMessage b;
    b.type = 24;
    b.Set(F::kMmsi, c.mmsi);
    b.Set(F::kPartNumber, 1);
    b.Set(F::kShipType, c.shipType);
    b.SetText(F::kCallSign, "BXYZ9");
    b.Set(F::kToBow, 80);
    b.Set(F::kToStern, 20);
    b.Set(F::kToPort, 8);
    b.Set(F::kToStarboard, 7);
    Hear(e, b);
    EXPECT_TRUE(e.own.OnAirComplete(others));
    EXPECT_TRUE(e.own.ClassB());
    EXPECT_TRUE(SurveyWaitingFor(e.own, others).empty());
    const std::vector<SurveyItemResult> results = JudgeSurvey(e);
    for (const SurveyItemResult& r : results) {
        SCOPED_TRACE(std::string(r.row->id));
        if (r.row->id.starts_with("2.")) {
            EXPECT_EQ(r.verdict.status, S::kPass) << r.verdict.note;
        }
    }
    // Heading 511 (not set) is a warning, not a failure: no item fails.
    EXPECT_EQ(FindSurveyItem("3.5")->judge(e).status, S::kWarn);
    EXPECT_FALSE(AnySurveyFail(results));
}

TEST(SurveyItems, TheFormInOrderWithEveryName) {
    std::set<std::string_view> ids;
    std::string_view last;
    for (const SurveyItemRow& row : SurveyItems()) {
        SCOPED_TRACE(std::string(row.id));
        EXPECT_TRUE(ids.insert(row.id).second);
        EXPECT_LT(last, row.id);
        last = row.id;
        EXPECT_FALSE(row.name.empty());
        EXPECT_FALSE(row.nameZh.empty());
    }
    EXPECT_EQ(ids.size(), 38u);
    EXPECT_EQ(SurveySections().size(), 6u);
}

}  // namespace
