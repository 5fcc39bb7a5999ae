// How Read and Write cycles end, and what happens when they cross, end to end.
#include <atomic>
#include <cstring>
#include <thread>

#include <QLineEdit>

#include "e2e_fixture.h"
#include "protocol/cycle_timing.h"

namespace {

using namespace std::chrono_literals;

using CycleTest = EndToEndTest;


QStringList Texts(const std::vector<MessageBoxCall>& boxes) {
    QStringList texts;
    for (const MessageBoxCall& box : boxes) texts << box.text;
    return texts;
}

TEST_F(CycleTest, AWriteWhoseReadBackNeverEndsTimesOutOnTheFifthTick) {
    Connect();
    m_unit->SetFault(SimFault::kNoVsd);
    Click(IDC_WRITE);
    EXPECT_EQ(m_clock.Sleeps(), std::vector{cycle_timing::kWriteSettle});
    ASSERT_TRUE(m_unit->WaitForLines(kConfigBuilders.size() + kQueryBurst.size(), 10s)) << "the read-back was asked";
    Ticks(cycle_timing::kQuietTicks);
    EXPECT_EQ(Texts(m_boxes), QStringList{}) << "ticks one to four pass quietly";
    Ticks(1);
    EXPECT_EQ(Texts(m_boxes), QStringList{kWriteTimeoutBox});
    EXPECT_EQ(g_nWriteTicks, cycle_timing::kQuietTicks + 1);
    EXPECT_TRUE(NothingMoreComes()) << "timer 2 was stopped";
}

// Receiving is on after a Read; a Write switches it off before anything goes out, keeps it off
// while the unit settles, and asks the unit back only after 2000 ms that follow its last
// sentence. Its VSD reply ends the cycle and stops its timer, so no time-out follows the verdict.
// This one runs on the real clock: the real settle on the user-interface thread, real ticks.
TEST_F(CycleTest, WriteSilencesReceivingSettlesThenVerifiesAndStopsItsTimer) {
    WatchedClock clock;
    Connect();
    ReadUnit();
    ASSERT_TRUE(m_dlg->IsListening()) << "receiving is still on after the Read";
    m_boxes.clear();

    const size_t lastSentence = kQueryBurst.size() + kConfigBuilders.size() - 1;
    std::atomic<int> listenAtFirstSentence{-1};
    std::thread watch([&] {
        if (m_unit->WaitForLines(kQueryBurst.size() + 1, 10s)) listenAtFirstSentence = m_dlg->IsListening() ? 1 : 0;
    });
    // As the settle ends, before the dialog goes on: the unit has the seven sentences and nothing
    // after them (the user-interface thread sleeps, so nothing can be sent meanwhile).
    size_t linesAtSettleEnd = 0;
    int listenAtSettleEnd = -1;
    clock.OnSettleEnd([&] {
        m_unit->WaitForLines(lastSentence + 1, 10s);
        linesAtSettleEnd = m_unit->ReceivedLines().size();
        listenAtSettleEnd = (m_dlg->IsListening() ? 1 : 0);
    });
    Click(IDC_WRITE);
    watch.join();
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(LastBox(), QStringLiteral("Successful Writing!!"));
    EXPECT_EQ(listenAtFirstSentence.load(), 0);
    EXPECT_EQ(listenAtSettleEnd, 0);
    EXPECT_EQ(linesAtSettleEnd, lastSentence + 1) << "the seven sentences before the settle, the queries after it";

    const std::vector<WatchedClock::Settle> settles = clock.Settles();
    ASSERT_EQ(settles.size(), 1u);
    EXPECT_EQ(settles[0].asked, cycle_timing::kWriteSettle);
    EXPECT_GE(settles[0].end - settles[0].start, cycle_timing::kWriteSettle);
    const auto lines = m_unit->ReceivedLines();
    ASSERT_GT(lines.size(), lastSentence + 1);
    EXPECT_TRUE(lines[lastSentence].starts_with("$PAMC,C,SRT,"));
    EXPECT_EQ(lines[lastSentence + 1] + "\n", kQueryBurst[0]);
    EXPECT_GE(m_unit->ReceivedLineTimes()[lastSentence + 1], settles[0].end) << "the read-back came after the settle";

    // Both cycles' timers were stopped by their VSD replies: no time-out can follow the verdict.
    EXPECT_EQ(clock.RunningTimers(), 0);
    EXPECT_EQ(Texts(m_boxes), QStringList{"Successful Writing!!"});
}

// A unit that refuses one field, after a sentence cut off mid-way: the refusal still shows.
TEST_F(CycleTest, ARefusedFieldIsReportedAfterACutSentence) {
    m_unit->SetFault(SimFault::kCut);
    m_unit->SetFault(SimFault::kRefuseTx);
    Connect();
    ReadUnit();
    m_boxes.clear();
    Click(m_dlg->IsDlgButtonChecked(IDC_TX_ON) ? IDC_TX_OFF : IDC_TX_ON);
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(LastBox(), QStringLiteral("Fail Writing!!"));
}

// A unit that takes the configuration in and then answers the VSD query alone: the record holds
// what was written, so every field used to compare equal and the Write "succeeded".
TEST_F(CycleTest, AReadBackThatDoesNotAnswerIsAFailure) {
    m_unit->SetFault(SimFault::kIgnoreConfig);
    m_unit->SetFault(SimFault::kMuteAfterConfig);
    Connect();
    ReadUnit();
    SetText(IDC_NAME, QStringLiteral("NEVER TOLD"));
    m_boxes.clear();
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(LastBox(), QStringLiteral("Fail Writing!!"));
}

// A Read whose MID reply came with a stray byte before its "$" leaves the MMSI and IMO boxes as
// they were: a Write would send what neither the unit nor the user said, so it is refused until
// the user sets them. Typed in, they are written, and the read-back's own damaged MID reply
// confirms nothing.
TEST_F(CycleTest, AWriteAfterAnIncompleteReadWaitsForTheUserToSetWhatWasMissing) {
    m_unit->SetFault(SimFault::kStrayByte);
    Connect();
    ReadUnit();
    const size_t sentBefore = m_unit->ReceivedLines().size();
    m_boxes.clear();
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_TRUE(LastBox().startsWith("Not written: the last Read did not bring these fields whole: mmsi, imo"))
        << LastBox().toStdString();

    for (const auto& [id, text] : {std::pair{IDC_MMSI, "123456789"}, std::pair{IDC_IMO, "0"}}) {
        auto* box = qobject_cast<QLineEdit*>(m_dlg->GetDlgItem(id));
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    m_boxes.clear();
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(1));
    EXPECT_EQ(LastBox(), QStringLiteral("Fail Writing!!"));
    EXPECT_EQ(m_unit->Config().mmsi, 123456789u);
    // The refused Write sent nothing: the next line after the Read is the typed-in one's first.
    const std::vector<std::string> lines = m_unit->ReceivedLines();
    ASSERT_GT(lines.size(), sentBefore);
    EXPECT_TRUE(lines[sentBefore].starts_with("$PAMC,C,MID,123456789,000000000*")) << lines[sentBefore];
}

// A unit streaming its own traffic between replies (at a harbour's rate and at three times that)
// is read and written as a quiet one is.
TEST_F(CycleTest, ReadAndWriteAreRightAmidTheUnitsOwnTraffic) {
    for (const int rate : {20, 60}) {
        SCOPED_TRACE(rate);
        StartDialog(SimOptions{.trafficRate = rate}, static_cast<uint32_t>(SimFault::kBusy));
        Connect();
        ReadUnit();
        EXPECT_EQ(Text(IDC_MMSI), QString::asprintf("%09u", DefaultSimConfig().mmsi));
        EXPECT_EQ(Text(IDC_NAME), QString::fromLatin1(DefaultSimConfig().name));
        SetText(IDC_NAME, QStringLiteral("BUSY HARBOUR"));
        SetText(IDC_GROUPID, QStringLiteral("77"));
        m_boxes.clear();
        Click(IDC_WRITE);
        ASSERT_TRUE(WaitForBoxes(1));
        EXPECT_EQ(LastBox(), QStringLiteral("Successful Writing!!"));
        EXPECT_STREQ(m_unit->Config().name, "BUSY HARBOUR");
        EXPECT_EQ(m_unit->Config().groupId, 77u);
    }
}

// A late VSD after the time-out still gives its verdict, as the cycle's VSD always does.
TEST_F(CycleTest, AVsdArrivingAfterTheReadTimedOutStillShowsItsResult) {
    // Eight replies, each 100 ms late; the cycle times out as soon as the queries are out.
    StartDialog(SimOptions{.slowDelay = 100ms}, static_cast<uint32_t>(SimFault::kSlow));
    Connect();
    Click(IDC_READ);
    Ticks(cycle_timing::kQuietTicks + 1);
    ASSERT_EQ(Texts(m_boxes), QStringList{kReadTimeoutBox});
    ASSERT_TRUE(WaitForBoxes(2));
    EXPECT_EQ(Texts(m_boxes), (QStringList{kReadTimeoutBox, "Successful Reading!"}));
    EXPECT_EQ(Text(IDC_SHIPTYPE), QStringLiteral("30"));
}

// Read pressed again while its replies are on their way: the tick count starts again with the
// second burst, each burst ends with its own VSD, and no time-out is left behind.
TEST_F(CycleTest, ReadPressedAgainMidCycleEndsWithoutATimeOut) {
    StartDialog(SimOptions{.slowDelay = 100ms}, static_cast<uint32_t>(SimFault::kSlow));
    Connect();
    const QString mmsiBefore = Text(IDC_MMSI);
    Click(IDC_READ);
    // The first replies have come (the MID reply is the second), the rest are on their way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text(IDC_MMSI) != mmsiBefore; }, 10000));
    Ticks(cycle_timing::kQuietTicks);
    Click(IDC_READ);
    Ticks(cycle_timing::kQuietTicks);  // a count left from the first burst would time out here
    ASSERT_TRUE(WaitForBoxes(2)) << Texts(m_boxes).join(" | ").toStdString();
    EXPECT_EQ(Texts(m_boxes), (QStringList{"Successful Reading!", "Successful Reading!"}));
    EXPECT_TRUE(NothingMoreComes());
}

// Write pressed while a Read is pending takes the cycle over: receiving goes off, the Read's
// replies wait in the port and are not taken for the read-back's, so the Read's own timer runs
// out and the Write is judged on its own read-back. Nothing hangs, and the next Read works.
// On the real clock: during the real settle the Read's slow replies all reach the port.
TEST_F(CycleTest, WritePressedWhileAReadIsPendingTakesTheCycleOver) {
    WatchedClock clock;
    StartDialog(SimOptions{.slowDelay = 150ms}, static_cast<uint32_t>(SimFault::kSlow));
    Connect();
    Click(IDC_READ);
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(2, 20000));
    // Over once no timer runs and the unit has gone quiet long enough for receiving to stop by
    // itself: nothing is left that could bring another box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.RunningTimers() == 0 && (m_dlg->IsListening() ? 1 : 0) == 0; }, 20000));
    const QStringList texts = Texts(m_boxes);
    EXPECT_TRUE(texts.contains(kReadTimeoutBox)) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains("Successful Reading!"));
    EXPECT_FALSE(texts.contains(kWriteTimeoutBox));
    for (const QString& text : texts) {
        EXPECT_TRUE(text == kReadTimeoutBox || text == "Successful Writing!!" || text == "Fail Writing!!") << text.toStdString();
    }

    m_unit->SetFault(SimFault::kSlow, false);
    m_boxes.clear();
    ReadUnit();
}

// The receive thread could not be started: the dialog stays up and usable, it just hears nothing.
TEST(ReceiveThreadStart, ADialogWhoseThreadCannotStartKeepsRunningWithoutReceiving) {
    TestClock clock;
    SetReceiveThreadStarterForTest([](std::thread&, ReceiveHost*) { return false; });
    std::vector<MessageBoxCall> boxes;
    MessageBoxHook previous = SetMessageBoxHook([&](QWidget*, const MessageBoxCall& call) {
        boxes.push_back(call);
        return IDOK;
    });
    SimUnit unit;
    ASSERT_TRUE(unit.Start());
    setenv("VELMOR_COM1", unit.TerminalPath().c_str(), 1);
    {
        CvelmorDlg dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_FALSE(dlg.IsReceiveThreadRunning());
        qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_CONNECT))->click();
        qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_READ))->click();
        ASSERT_TRUE(unit.WaitForLines(kQueryBurst.size(), 10s));
        clock.Advance(cycle_timing::kCycleTimeout);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back().text, kReadTimeoutBox);
    }
    SetReceiveThreadStarterForTest(nullptr);
    SetMessageBoxHook(std::move(previous));
    unsetenv("VELMOR_COM1");
}

// The name and call sign reach the record with nothing after their terminators.
TEST_F(CycleTest, WriteStoresTextsWithNothingAfterTheirTerminators) {
    Connect();
    m_unit->SetFault(SimFault::kSilent);  // no read-back overwrites what the Write stored
    SetText(IDC_NAME, QStringLiteral("AB"));
    SetText(IDC_CALLSIGN, QStringLiteral("C"));
    Click(IDC_WRITE);
    Ticks(cycle_timing::kQuietTicks + 1);
    ASSERT_EQ(Texts(m_boxes), QStringList{kWriteTimeoutBox});
    const DeviceConfig d = m_dlg->DeviceSnapshot();
    const char name[sizeof d.name] = "AB";
    const char callSign[sizeof d.callSign] = "C";
    EXPECT_EQ(std::memcmp(d.name, name, sizeof name), 0);
    EXPECT_EQ(std::memcmp(d.callSign, callSign, sizeof callSign), 0);
}

}  // namespace
