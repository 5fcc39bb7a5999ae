// Write cycles end to end: what goes on the line, and the verdict after the read-back.
#include <cstring>

#include "e2e_fixture.h"
#include "protocol/record_text.h"
#include "support/device_config_printer.h"

namespace {

using WriteTest = EndToEndTest;

// Runs Write cycles from the dialog's form and checks three endings: verified by the read-back,
// contradicted by it, and stopped by validation before anything is sent. Each test compares what
// the user sees, in boxes and fields, with what the simulated unit received or holds. The first
// test needs a Read before its edits, since the fields it leaves alone are sent too.
TEST_F(WriteTest, WriteSendsTheSevenSentencesThenTheQueriesAndVerifies) {
    Connect();
    ReadUnit();  // the voyage data comes from the unit and goes back unchanged

    SetText(IDC_MMSI, QStringLiteral("0000000001"));  // validated as 1, so 1 is sent
    SetText(IDC_IMO, QStringLiteral("7654321"));
    SetText(IDC_NAME, QString::fromUtf8("海星"));
    SetText(IDC_CALLSIGN, QStringLiteral("BX77"));
    SetText(IDC_DIM_A, QStringLiteral("0045"));
    SetText(IDC_DIM_B, QStringLiteral("200"));
    SetText(IDC_DIM_C, QStringLiteral(" 7"));
    SetText(IDC_DIM_D, QStringLiteral("63"));
    SetText(IDC_SHIPTYPE, QStringLiteral("71"));
    SetText(IDC_GROUPID, QStringLiteral("42"));
    SetText(IDC_SART, QStringLiteral("970000001"));
    Click(IDC_TX_OFF);
    Click(IDC_CSTDMA);
    // Boxes from the Read go, so the wait below counts the Write's box alone.
    m_boxes.clear();

    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(LastBox(), QStringLiteral("Successful Writing!!"));
    EXPECT_EQ(m_clock.Sleeps(), std::vector{cycle_timing::kWriteSettle}) << "one settle, before the read-back";

    // Starting from the simulator's defaults covers the fields not edited here, such as the
    // destination.
    DeviceConfig expected = DefaultSimConfig();
    expected.mmsi = 1;
    expected.imo = 7654321;
    // These are the GBK bytes of 海星, two for each character, not the UTF-8 used to fill the field.
    StoreRecordText(expected.name, "\xBA\xA3\xD0\xC7");
    StoreRecordText(expected.callSign, "BX77");
    expected.dimA = 45, expected.dimB = 200, expected.dimC = 7, expected.dimD = 63;
    expected.shipType = 71;
    expected.groupId = 42;
    expected.sartNumber = 970000001;
    expected.txSwitch = 1;
    expected.tdmaMode = 1;

    // The order on the line is the first Read's queries, the configuration sentences, then the
    // read-back's queries.
    std::vector<std::string> line = Queries();
    for (SentenceBuilder build : kConfigBuilders) {
        SentenceBuffer sentence;
        build(expected, sentence);
        line.emplace_back(sentence);
    }
    for (const std::string& q : Queries()) line.push_back(q);
    EXPECT_EQ(LinesOnTheLine(), line);
    // Eight queries take indexes 0 to 7, so 9 is the second configuration sentence. Dimensions go
    // out at fixed widths: "0045" as 045 and " 7" as 07.
    EXPECT_EQ(m_unit->ReceivedLines()[9], "$ECSSD,BX77,\xBA\xA3\xD0\xC7,045,200,07,63,0,*67");

    DeviceConfig unit = m_unit->Config();
    EXPECT_EQ(unit.mmsi, 1u);
    EXPECT_STREQ(unit.name, expected.name);
    EXPECT_EQ(unit.dimA, 45);
    EXPECT_EQ(unit.txSwitch, 1);
    EXPECT_STREQ(unit.destination, "SHANGHAI");
    // The read-back refills the form, so the ten digits typed come back as nine.
    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("000000001"));
}

TEST_F(WriteTest, AUnitThatIgnoresTheConfigurationFailsTheWrite) {
    m_unit->SetFault(SimFault::kIgnoreConfig);
    Connect();
    SetText(IDC_MMSI, QStringLiteral("123456789"));
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(LastBox(), QStringLiteral("Fail Writing!!"));
    // The form shows what the unit holds, not what was written.
    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("412345678"));
}

TEST_F(WriteTest, AFailedValidationSendsNothingAndLeavesReceivingOff) {
    Connect();
    // One above the upper limit of 511.
    SetText(IDC_DIM_B, QStringLiteral("512"));
    Click(IDC_WRITE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(LastBox(), QString::fromUtf8("请输入一个 0 至 511 之间的整数。"));
    EXPECT_EQ(m_boxes[0].icon, MsgIcon::Exclamation);
    // The Read further down has to work from this state.
    EXPECT_FALSE(m_dlg->IsListening());
    EXPECT_EQ(g_bWriting.load(), 1);
    EXPECT_TRUE(m_clock.Sleeps().empty()) << "no settle";
    EXPECT_TRUE(NothingMoreComes()) << "no timer was started";
    // The first the unit hears is the query burst of the next Read.
    ReadUnit();
    EXPECT_EQ(LinesOnTheLine(), Queries());
}

}  // namespace
