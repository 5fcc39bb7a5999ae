// Read cycles end to end: the form filled from the unit's replies, and the time-out.
#include <cstring>

#include "e2e_fixture.h"
#include "protocol/record_text.h"
#include "support/device_config_printer.h"

namespace {

using ReadTest = EndToEndTest;

// The values differ from the simulator's defaults where later tests show those (MMSI 412345678,
// SEA STAR, ship type 30), so a form filled from anything but this configuration fails.
TEST_F(ReadTest, ReadFillsEveryControlAndSucceeds) {
    DeviceConfig unit = DefaultSimConfig();
    // Short numbers exercise the zero padding: 2579 must show as nine digits, 000002579, and group
    // 7 as three, 007.
    unit.mmsi = 2579;
    unit.imo = 9123456;
    unit.groupId = 7;
    // A 1 selects the second button of each pair: TX off here, CSTDMA for the mode below.
    unit.txSwitch = 1;
    unit.tdmaMode = 1;
    unit.shipType = 70;
    StoreRecordText(unit.name, "\xBA\xA3\xD0\xC7 1");  // 海星 1, in code page 936
    StoreRecordText(unit.callSign, "BX9");
    unit.dimA = 120, unit.dimB = 30, unit.dimC = 11, unit.dimD = 9;
    m_unit->SetConfig(unit);

    Connect();
    ReadUnit();

    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("000002579"));
    EXPECT_EQ(Text(IDC_IMO), QStringLiteral("009123456"));
    EXPECT_EQ(Text(IDC_GROUPID), QStringLiteral("007"));
    // SART and version are not set above; they come from the simulated unit's own defaults.
    EXPECT_EQ(Text(IDC_SART), QStringLiteral("970012345"));
    EXPECT_EQ(Text(IDC_VERSION), QStringLiteral("0140"));
    EXPECT_EQ(Text(IDC_SHIPTYPE), QStringLiteral("70"));
    EXPECT_EQ(Text(IDC_NAME), QString::fromUtf8("海星 1"));
    EXPECT_EQ(Text(IDC_CALLSIGN), QStringLiteral("BX9"));
    EXPECT_EQ(Text(IDC_DIM_A), QStringLiteral("120"));
    EXPECT_EQ(Text(IDC_DIM_B), QStringLiteral("30"));
    EXPECT_EQ(Text(IDC_DIM_C), QStringLiteral("11"));
    EXPECT_EQ(Text(IDC_DIM_D), QStringLiteral("9"));
    EXPECT_FALSE(Checked(IDC_TX_ON));
    EXPECT_TRUE(Checked(IDC_TX_OFF));
    EXPECT_FALSE(Checked(IDC_SOTDMA));
    EXPECT_TRUE(Checked(IDC_CSTDMA));

    // Compares everything the unit has received, so a repeated, extra or reordered query fails
    // too.
    EXPECT_EQ(LinesOnTheLine(), Queries());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, ApplicationName());
    EXPECT_EQ(m_boxes[0].icon, MsgIcon::None);

    EXPECT_TRUE(NothingMoreComes()) << "no time-out follows the verdict of the same cycle";
}

TEST_F(ReadTest, ASilentUnitTimesOutOnTheFifthTick) {
    m_unit->SetFault(SimFault::kSilent);
    Connect();
    Click(IDC_READ);
    // This wait runs in real time while the test clock stands still, so it uses up no ticks;
    // without it the comparison of lines below could run before the whole burst arrived.
    ASSERT_TRUE(m_unit->WaitForLines(kQueryBurst.size(), std::chrono::seconds(10)));
    Ticks(cycle_timing::kQuietTicks);
    EXPECT_TRUE(m_boxes.empty()) << "ticks one to four pass silently";
    Ticks(1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(LastBox(), kReadTimeoutBox);
    // The count still stands at 5 after the time-out: the four quiet ticks plus the one that
    // raised the box.
    EXPECT_EQ(g_nReadTicks, 5);
    EXPECT_EQ(LinesOnTheLine(), Queries());
    EXPECT_TRUE(NothingMoreComes()) << "the timer was stopped";
}

TEST_F(ReadTest, ReadAndWriteWhileDisconnectedSendNothing) {
    Click(IDC_READ);
    Click(IDC_WRITE);
    ASSERT_EQ(m_boxes.size(), 2u);
    for (const MessageBoxCall& box : m_boxes) {
        EXPECT_EQ(box.text, QStringLiteral("Serial is not connect!"));
        EXPECT_EQ(box.icon, MsgIcon::None);
    }
    EXPECT_TRUE(NothingMoreComes()) << "no timer was started";
    // The first the unit ever hears is the query burst of a Read once connected.
    Connect();
    // ReadUnit counts from the boxes already captured, so it waits for a third and is not
    // satisfied by the two refusals.
    ReadUnit();
    EXPECT_EQ(LinesOnTheLine(), Queries());
}

struct FaultCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    SimFault fault;
};

class ReadUnderFaultTest : public EndToEndTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Replaces the base SetUp rather than calling it, so the unit and dialog are built once,
    // already with these delays.
    void SetUp() override {
        SimOptions options;
        options.slowDelay = std::chrono::milliseconds(120);
        options.splitPause = std::chrono::milliseconds(150);
        StartDialog(options);
    }
};

TEST_P(ReadUnderFaultTest, StillReadsSuccessfully) {
    // ReadUnit never advances the test clock, so a slow or split reply cannot run into the cycle's
    // time-out; the real limit is the ten seconds of WaitForBoxes.
    m_unit->SetFault(GetParam().fault);
    Connect();
    ReadUnit();
    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("412345678"));
    EXPECT_EQ(Text(IDC_NAME), QStringLiteral("SEA STAR"));
    EXPECT_EQ(Text(IDC_SHIPTYPE), QStringLiteral("30"));
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadUnderFaultTest,
                         ::testing::Values(FaultCase{"split", SimFault::kSplitReply},
                                           FaultCase{"slow", SimFault::kSlow},
                                           FaultCase{"noise", SimFault::kNoise},
                                           FaultCase{"long_line", SimFault::kLongLine}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
