/*
 * Runs a simulated unit inside the test process with one fault switched on, and checks from the
 * far end of its terminal what that fault does to the replies or to the stored configuration. The
 * fixture sets the fault, starts the unit and only then opens the tool's port, so a test calls
 * StartWith before it touches either object. Queries and configuration sentences go out through
 * the tool. The verdict comes from the lines or raw bytes that return, or from the unit's own
 * record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "sim/sim_unit.h"
#include "tool_side.h"
#include "support/device_config_printer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool HasLineStarting(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

class SimFaultTest : public ::testing::Test {
protected:
    // The fault is set before Start, so it is in force for the very first sentence. The port opens
    // last because it needs the terminal path of a started unit.
    void StartWith(SimFault fault, SimOptions options = Instant()) {
        m_unit = std::make_unique<SimUnit>(options);
        m_unit->SetFault(fault);
        ASSERT_TRUE(m_unit->Start()) << m_unit->LastError();
        m_tool = std::make_unique<ToolSide>(m_unit->TerminalPath());
        ASSERT_TRUE(m_tool->IsOpen());
    }
    // Writes a config in which every field differs from the unit's defaults; returns it.
    DeviceConfig WriteNewConfig() {
        // Starts from the unit's present record, so fields not set here are written back with the
        // values they already have.
        DeviceConfig wanted = m_unit->Config();
        wanted.mmsi = 211000001;
        wanted.groupId = 42;
        SetText(wanted.name, "NEW");
        for (SentenceBuilder build : kConfigBuilders) {
            SentenceBuffer buf;
            build(wanted, buf);
            EXPECT_TRUE(m_tool->Send(buf));
        }
        // Send only hands the bytes to the port. Without this wait a caller could read the unit's
        // record before the last sentence was taken in. Each builder makes one sentence, hence the
        // count.
        EXPECT_TRUE(m_unit->WaitForLines(kConfigBuilders.size(), 5s));
        return wanted;
    }

    std::unique_ptr<SimUnit> m_unit;  // declared first: the tool's port closes before the unit goes
    std::unique_ptr<ToolSide> m_tool;
};

TEST_F(SimFaultTest, SilentTakesTheBurstInAndSaysNothing) {
    StartWith(SimFault::kSilent);
    m_tool->SendBurst();
    // Proves that the burst arrived, so the quiet that follows is the unit's doing and not a lost
    // query.
    ASSERT_TRUE(m_unit->WaitForLines(8, 5s));
    EXPECT_TRUE(m_tool->Lines(1, 500ms).empty());
}

TEST_F(SimFaultTest, NoVsdAnswersEverythingButTheLastQuery) {
    StartWith(SimFault::kNoVsd);
    m_tool->SendBurst();
    // Replies go out in query order, so the answer to one more query comes after any VSD reply.
    ASSERT_TRUE(m_tool->Send("$PAMC,Q,SRT,0,*2B\n"));
    // Seven replies to the burst plus the extra SRT one make eight. Were the VSD query answered,
    // its reply would be the eighth line and the SRT check on the last line would fail.
    const std::vector<std::string> lines = m_tool->Lines(8, 10s);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(lines.back().starts_with("$PAMC,R,SRT,"));
    EXPECT_TRUE(HasLineStarting(lines, "$AISSD,"));
    EXPECT_FALSE(HasLineStarting(lines, "$AIVSD,"));
}

TEST_F(SimFaultTest, IgnoreConfigKeepsTheOldValues) {
    StartWith(SimFault::kIgnoreConfig);
    const DeviceConfig before = m_unit->Config();
    WriteNewConfig();
    EXPECT_EQ(m_unit->Config(), before);
}

TEST_F(SimFaultTest, CorruptWriteStoresADifferentMmsiAndNothingElseWrong) {
    StartWith(SimFault::kCorruptWrite);
    DeviceConfig wanted = WriteNewConfig();
    const DeviceConfig stored = m_unit->Config();
    EXPECT_NE(stored.mmsi, wanted.mmsi);
    // With the one expected difference levelled out, comparing whole records shows that all other
    // fields were stored as sent.
    wanted.mmsi = stored.mmsi;
    EXPECT_EQ(stored, wanted);
}

TEST_F(SimFaultTest, SplitSendsEachReplyInTwoPartsWithAPause) {
    SimOptions options = Instant();
    options.splitPause = 300ms;
    StartWith(SimFault::kSplitReply, options);
    ASSERT_TRUE(m_tool->Send(kQueryBurst[3]));
    std::string got;
    Clock::time_point firstBytes{};
    const auto giveUp = Clock::now() + 5s;
    // Reads the port directly, because Lines hands out only complete lines and would hide the
    // moment the head arrived.
    while (got.find('\n') == std::string::npos && Clock::now() < giveUp) {
        uint8_t buf[2048];
        const int32_t n = m_tool->Port().Read(buf, sizeof buf, 50);
        // Must stand before the append: got is empty only until the first bytes are added, so the
        // time is taken once.
        if (n > 0 && got.empty()) firstBytes = Clock::now();
        got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(std::max(n, 0)));
    }
    EXPECT_EQ(got, "$PAMC,R,NET,00123,*22\r\n");
    // The head came at least one pause before the line end (less one 50 ms read window).
    EXPECT_GE(Clock::now() - firstBytes, 250ms);
}

TEST_F(SimFaultTest, NoiseAndNulBytesComeBetweenIntactReplies) {
    StartWith(SimFault::kNoise);
    m_tool->SendBurst();
    // Eight queries should give sixteen lines, a noise line for each reply. Noise counts as a line
    // here because it too ends in a line feed.
    const std::vector<std::string> lines = m_tool->Lines(16);
    ASSERT_EQ(lines.size(), 16u);
    size_t replies = 0;
    bool nul = false;
    for (const std::string& l : lines) {
        // Used as a plain condition, so a noise line is merely not counted and does not fail the
        // test.
        if (FramedWithCrLf(l)) ++replies;
        nul = nul || l.find('\0') != std::string::npos;
    }
    EXPECT_EQ(replies, 8u);
    EXPECT_TRUE(nul);
}

TEST_F(SimFaultTest, SlowWaitsBeforeEachReply) {
    SimOptions options = Instant();
    options.slowDelay = 300ms;
    StartWith(SimFault::kSlow, options);
    const auto start = Clock::now();
    ASSERT_TRUE(m_tool->Send(kQueryBurst[0]));
    ASSERT_TRUE(m_tool->Send(kQueryBurst[1]));
    EXPECT_EQ(m_tool->Lines(2).size(), 2u);
    // Two replies at 300 ms each make 600 ms. A unit that waited only once for both queries would
    // finish too early and fail here.
    EXPECT_GE(Clock::now() - start, 600ms);
}

TEST_F(SimFaultTest, LongLineSendsMoreThan255CharactersBeforeAReply) {
    StartWith(SimFault::kLongLine);
    ASSERT_TRUE(m_tool->Send(kQueryBurst[1]));
    const std::vector<std::string> lines = m_tool->Lines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(lines[0].size(), 255u);
    EXPECT_TRUE(lines[1].starts_with("$PAMC,R,MID,"));
}

TEST_F(SimFaultTest, VanishHangsUpHalfWayThroughAReply) {
    StartWith(SimFault::kVanish);
    m_tool->SendBurst();
    std::string got;
    const auto giveUp = Clock::now() + 5s;
    while (!m_unit->Vanished() && Clock::now() < giveUp) {
        uint8_t buf[2048];
        const int32_t n = m_tool->Port().Read(buf, sizeof buf, 50);
        got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(std::max(n, 0)));
    }
    ASSERT_TRUE(m_unit->Vanished());
    EXPECT_EQ(got.find('\n'), std::string::npos) << "not even the first reply was finished";
    // From now on every read fails at once, however long its window.
    for (int i = 0; i < 3; ++i) {
        uint8_t buf[2048];
        const auto start = Clock::now();
        // A read that sat out its window would take ten seconds, far beyond the 2.5 allowed below.
        // It is repeated to show that the hang-up lasts.
        EXPECT_EQ(m_tool->Port().Read(buf, sizeof buf, 10000), 0);
        EXPECT_LT(Clock::now() - start, 2500ms);
    }
}

}  // namespace
