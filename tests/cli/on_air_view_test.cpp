// How monitor shows what was heard, in process: the live status line and the summary's reception
// line, from a tracker fed real sentences.
#include <gtest/gtest.h>

#include <string>

#include "ais/ais_encoder.h"
#include "ais/on_air_tracker.h"
#include "cli/on_air_view.h"
#include "support/ais_test_messages.h"

namespace {

void Feed(OnAirTracker& tracker, const AisMessage& m, int64_t ms, AisOrigin origin = AisOrigin::kHeard) {
    for (const std::string& s : EncodeAisSentences(m, {.origin = origin})) tracker.AddLine(s + "\r\n", ms);
}

TEST(LiveStatus, SaysTheTimeTheStationsTheLinesAndTheOwnStationsLastReport) {
    OnAirTracker tracker;
    EXPECT_EQ(LiveStatusText(tracker.Snapshot(0), false), "listened 0:00:00: 0 stations, 0 lines; no own report yet");
    Feed(tracker, Position(1, 413000001, 31.25, 121.5), 1000);
    EXPECT_EQ(LiveStatusText(tracker.Snapshot(61'500), true), "played 0:01:01: 1 station, 1 line; no own report yet");
    // An hour on: the station heard at the start has gone out of the list, two are heard now.
    Feed(tracker, Position(18, 413000002, 31.3, 121.45), 3'722'000);
    Feed(tracker, Position(1, 413000003, 31.3, 121.45), 3'722'100);
    Feed(tracker, Position(1, 412345678, 31.2401, -121.4902), 3'723'000, AisOrigin::kOwn);
    EXPECT_EQ(LiveStatusText(tracker.Snapshot(3'723'400), false),
              "listened 1:02:03: 2 stations, 4 lines; own MMSI 412345678 31.24010 N 121.49020 W, 0.4 s ago");
}

// Without an own position the check counted nothing: the line says how many were heard, once.
TEST(OnAirText, TheReceptionLineSaysWhatItCountedOnce) {
    OnAirTracker tracker;
    Feed(tracker, Position(1, 413000001, 31.25, 121.5), 1000);
    Feed(tracker, Position(1, 413000002, 31.26, 121.5), 1100);
    std::string text = OnAirToText(tracker.Snapshot(2000));
    EXPECT_NE(text.find("\nreception: no own position, so no reception check (2 reports heard)\n"), std::string::npos) << text;

    Feed(tracker, Position(1, 412345678, 31.2, 121.5), 3000, AisOrigin::kOwn);
    Feed(tracker, Position(1, 413000001, 31.3, 121.5), 3100);
    text = OnAirToText(tracker.Snapshot(4000));
    EXPECT_NE(text.find(" (1 reports, 1 on channel A, 0 on B)\n"), std::string::npos) << text;
}

// Once more stations are heard than the table lists, every summary says how many of each.
TEST(OnAirText, SaysHowManyStationsWereHeardAndHowManyListed) {
    OnAirTracker tracker({.maxVessels = 3});
    for (uint32_t i = 0; i < 3; ++i) Feed(tracker, Position(1, 413000001 + i, 31.25, 121.5), 1000);
    OnAirSnapshot s = tracker.Snapshot(2000);
    EXPECT_EQ(OnAirToJson(s)["stations"], nlohmann::ordered_json({{"heard", 3}, {"listed", 3}}));
    EXPECT_NE(OnAirToText(s).find("\nvessels heard: 3\n"), std::string::npos);

    for (uint32_t i = 3; i < 5; ++i) Feed(tracker, Position(1, 413000001 + i, 31.25, 121.5), 1000);
    s = tracker.Snapshot(2000);
    EXPECT_EQ(OnAirToJson(s)["stations"], nlohmann::ordered_json({{"heard", 5}, {"listed", 3}}));
    EXPECT_EQ(OnAirToJson(s)["vessels"].size(), 3u);
    EXPECT_NE(OnAirToText(s).find("\nvessels: 5 stations heard, 3 listed\n"), std::string::npos) << OnAirToText(s);
    EXPECT_EQ(LiveStatusText(s, true), "played 0:00:02: 5 stations heard, 3 listed, 5 lines; no own report yet");

    // Past the counted-only cap too, with all of them current: the count is a floor, and says so.
    OnAirTracker capped({.maxVessels = 3, .maxCountedOnly = 1});
    for (uint32_t i = 0; i < 6; ++i) Feed(capped, Position(1, 413000001 + i, 31.25, 121.5), 1000);
    s = capped.Snapshot(2000);
    EXPECT_EQ(OnAirToJson(s)["stations"], nlohmann::ordered_json({{"heard", 4}, {"listed", 3}, {"heardAtLeast", true}}));
    EXPECT_NE(OnAirToText(s).find("\nvessels: 4+ stations heard, 3 listed\n"), std::string::npos) << OnAirToText(s);
    EXPECT_EQ(LiveStatusText(s, true), "played 0:00:02: 4+ stations heard, 3 listed, 6 lines; no own report yet");
}

}  // namespace
