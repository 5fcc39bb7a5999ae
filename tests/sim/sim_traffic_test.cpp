// The simulated unit on the air: its own traffic under "busy", and the half sentence of "cut",
// as the tool's end of the line sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ais/ais_decoder.h"
#include "protocol/sentences.h"
#include "sim/sim_unit.h"
#include "tool_side.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool IsReply(const std::string& line) {
    return line.starts_with("$PAMC,R,") || line.starts_with("$AISSD,") || line.starts_with("$AIVSD,");
}

// A traffic line: an AIS sentence our decoder takes, or an alarm or text, checksum right.
::testing::AssertionResult IsTraffic(const std::string& line, AisDecoder& decoder, AisMessage& m,
                                     AisResult& result) {
    if (line.starts_with("$AIALR,") || line.starts_with("$AITXT,")) {
        result = AisResult::kNotAis;
        return FramedWithCrLf(line);
    }
    result = decoder.Decode(line, m);
    if (result == AisResult::kMessage || result == AisResult::kPartStored) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << AisResultName(result) << ": " << line;
}

// "!AIVDM,2,2,..." and the like: a part other than the first of a message of several.
bool IsLaterPart(const std::string& line) {
    if (!line.starts_with("!AIVDM,") && !line.starts_with("!AIVDO,")) return false;
    const size_t at = line.find(',', 7);
    return at != std::string::npos && at + 2 < line.size() && line[at + 1] != '1' && line[at + 2] == ',';
}

class SimTrafficTest : public ::testing::Test {
protected:
    void Start(SimOptions options, std::initializer_list<SimFault> faults) {
        m_unit = std::make_unique<SimUnit>(options);
        for (SimFault f : faults) m_unit->SetFault(f);
        ASSERT_TRUE(m_unit->Start()) << m_unit->LastError();
        m_tool = std::make_unique<ToolSide>(m_unit->TerminalPath());
        ASSERT_TRUE(m_tool->IsOpen());
    }
    // Reads complete lines for `span`, returns the ones not yet returned.
    std::vector<std::string> LinesFor(std::chrono::milliseconds span) {
        const std::vector<std::string> all = m_tool->Lines(SIZE_MAX, span);
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        if (m_seen == 0) {
            // Opening the port flushes its input: a message whose first part came before that
            // starts the stream with its later parts, which no unit can avoid.
            while (!fresh.empty() && IsLaterPart(fresh.front())) fresh.erase(fresh.begin());
        }
        m_seen = all.size();
        return fresh;
    }
    // MMSIs of the own reports (type 18, VDO) among `lines`; fails on any line that is not whole
    // traffic.
    std::vector<uint32_t> OwnReports(const std::vector<std::string>& lines) {
        std::vector<uint32_t> mmsis;
        for (const std::string& line : lines) {
            AisMessage m;
            AisResult r;
            EXPECT_TRUE(IsTraffic(line, m_decoder, m, r));
            if (r == AisResult::kMessage && m.origin == AisOrigin::kOwn && m.type == 18) mmsis.push_back(m.Mmsi());
        }
        return mmsis;
    }

    std::unique_ptr<SimUnit> m_unit;
    std::unique_ptr<ToolSide> m_tool;
    AisDecoder m_decoder;
    size_t m_seen = 0;
};

TEST_F(SimTrafficTest, BusyStreamsWholeLinesAndTheOwnReportFollowsAConfigurationWrite) {
    SimOptions options = Instant();
    options.trafficRate = 100;
    options.ownReportPeriod = 200ms;
    Start(options, {SimFault::kBusy});

    const std::vector<std::string> before = LinesFor(1500ms);
    EXPECT_GT(before.size(), 50u);
    const std::vector<uint32_t> ownBefore = OwnReports(before);
    ASSERT_FALSE(ownBefore.empty());
    for (uint32_t mmsi : ownBefore) EXPECT_EQ(mmsi, DefaultSimConfig().mmsi);

    DeviceConfig wanted = m_unit->Config();
    wanted.mmsi = 211000001;
    SentenceBuffer mid;
    BuildMidSentence(wanted, mid);
    ASSERT_TRUE(m_tool->Send(mid));
    ASSERT_TRUE(m_unit->WaitForLines(1, 5s));
    ASSERT_EQ(m_unit->Config().mmsi, 211000001u);

    LinesFor(300ms);  // what was on its way before the write
    const std::vector<uint32_t> ownAfter = OwnReports(LinesFor(1500ms));
    ASSERT_FALSE(ownAfter.empty());
    for (uint32_t mmsi : ownAfter) EXPECT_EQ(mmsi, 211000001u);
}

TEST_F(SimTrafficTest, NoGpsOwnReportsSayNotAvailable) {
    SimOptions options = Instant();
    options.trafficRate = 100;
    options.ownReportPeriod = 100ms;
    options.noGps = true;
    Start(options, {SimFault::kBusy});
    size_t own = 0;
    bool alarm = false;
    for (const std::string& line : LinesFor(1500ms)) {
        alarm = alarm || (line.starts_with("$AIALR,") && line.find(",026,A,") != std::string::npos);
        AisMessage m;
        if (m_decoder.Decode(line, m) != AisResult::kMessage || m.origin != AisOrigin::kOwn || m.type != 18) continue;
        ++own;
        EXPECT_FALSE(m.Available(AisField::kLat));
        EXPECT_FALSE(m.Available(AisField::kLon));
    }
    EXPECT_GT(own, 0u);
    EXPECT_TRUE(alarm);
}

// At the line's real pace, 60 lines a second: the replies come whole and in order, with traffic
// between them and never inside one.
TEST_F(SimTrafficTest, BusyInterleavesOnlyBetweenWholeReplies) {
    SimOptions options;
    options.trafficRate = 60;
    Start(options, {SimFault::kBusy});
    LinesFor(300ms);
    m_tool->SendBurst();
    std::vector<std::string> replies;
    size_t trafficBetween = 0;
    const auto giveUp = Clock::now() + 5s;
    while (replies.size() < kQueryBurst.size() && Clock::now() < giveUp) {
        for (const std::string& line : LinesFor(100ms)) {
            if (IsReply(line)) {
                EXPECT_TRUE(FramedWithCrLf(line));
                replies.push_back(line);
                continue;
            }
            AisMessage m;
            AisResult r;
            EXPECT_TRUE(IsTraffic(line, m_decoder, m, r));
            if (!replies.empty() && replies.size() < kQueryBurst.size()) ++trafficBetween;
        }
    }
    ASSERT_EQ(replies.size(), kQueryBurst.size());
    const char* order[] = {"$PAMC,R,DBG,", "$PAMC,R,MID,", "$PAMC,R,MOD,", "$PAMC,R,NET,",
                           "$PAMC,R,VER,", "$PAMC,R,SRT,", "$AISSD,",      "$AIVSD,"};
    for (size_t i = 0; i < replies.size(); ++i) EXPECT_TRUE(replies[i].starts_with(order[i])) << replies[i];
    EXPECT_GT(trafficBetween, 0u) << "traffic goes on during a burst";
}

TEST_F(SimTrafficTest, CutLeavesHalfASentenceAfterTheVsdReplyThenServesAsBefore) {
    Start(Instant(), {SimFault::kCut});
    m_tool->SendBurst();
    std::string bytes;
    const auto giveUp = Clock::now() + 5s;
    // Everything up to a quiet read window after the VSD reply.
    while (Clock::now() < giveUp) {
        uint8_t buf[2048];
        const int32_t n = m_tool->Port().Read(buf, sizeof buf, 300);
        if (n <= 0 && bytes.find("$AIVSD,") != std::string::npos) break;
        bytes.append(reinterpret_cast<char*>(buf), static_cast<size_t>(std::max(n, 0)));
    }
    const size_t vsd = bytes.find("$AIVSD,");
    ASSERT_NE(vsd, std::string::npos);
    const size_t vsdEnd = bytes.find('\n', vsd);
    ASSERT_NE(vsdEnd, std::string::npos);
    const std::string tail = bytes.substr(vsdEnd + 1);
    EXPECT_TRUE(tail.starts_with("!AIVDO,")) << tail;
    EXPECT_EQ(tail.find('\n'), std::string::npos) << "no line feed after the half sentence";
    EXPECT_EQ(tail.find('*'), std::string::npos) << "cut before its checksum";

    // The next reply comes straight after the half sentence; then everything is as before.
    ASSERT_TRUE(m_tool->Send(kQueryBurst[1]));
    ASSERT_TRUE(m_tool->Send(kQueryBurst[3]));
    std::string more;
    while (std::count(more.begin(), more.end(), '\n') < 2 && Clock::now() < giveUp) {
        uint8_t buf[2048];
        const int32_t n = m_tool->Port().Read(buf, sizeof buf, 100);
        more.append(reinterpret_cast<char*>(buf), static_cast<size_t>(std::max(n, 0)));
    }
    const std::string glued = more.substr(0, more.find('\n'));
    EXPECT_TRUE(glued.find("$PAMC,R,MID,") != std::string::npos) << glued;
    const std::string next = more.substr(more.find('\n') + 1);
    EXPECT_TRUE(next.starts_with("$PAMC,R,NET,")) << next;
}

}  // namespace
