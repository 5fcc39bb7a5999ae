// The Status panel on the real dialog (Qt's offscreen platform) against the simulated unit on the
// air: what the unit transmits against the record, before and after a Write of a new MMSI, a
// unit that transmits another MMSI than the record's, and a unit without GPS.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "e2e_fixture.h"
#include "tools/dialog_tools.h"
#include "tools/status_panel.h"

namespace {

using namespace std::chrono_literals;

// The static report and the alarm repeat every few seconds rather than every thirty, so what was
// sent before the dialog opened the port (a slow start on a loaded machine) is heard again well
// within the waits.
SimOptions OnAir(bool noGps = false) {
    return {.trafficRate = 20,
            .trafficSeed = 3,
            .noGps = noGps,
            .ownReportPeriod = 500ms,
            .ownStaticPeriod = 3s,
            .alarmPeriod = 2s};
}

class StatusPanelTest : public EndToEndTest {
protected:
    void SetUp() override {}  // each test starts its own unit on the air

    // The dialog with its Status panel shown, connected to a unit on the air.
    void StartOnAir(SimOptions options) {
        StartDialog(std::move(options), static_cast<uint32_t>(SimFault::kBusy));
        // The panel opens from the keyboard, as its window-menu item and its button do.
        m_panel = m_dlg->Tools()->Status();
        ASSERT_FALSE(m_panel->isVisible());
        QTest::keyClick(m_dlg.get(), Qt::Key_I, Qt::ControlModifier);
        ASSERT_TRUE(m_panel->isVisible());
        EXPECT_TRUE(m_dlg->Tools()->Button(Tool::kStatus)->isChecked());
        EXPECT_TRUE(m_dlg->Tools()->Action(Tool::kStatus)->isChecked());
        EXPECT_FALSE(m_dlg->Tools()->Button(Tool::kStatus)->accessibleName().isEmpty());
        Connect();
    }

    // Waits, with the event loop running, until the label's accessible name holds `text`.
    bool WaitForName(QLabel* label, const QString& text, int timeoutMs = 15000) {
        return QTest::qWaitFor([&] { return label->accessibleName().contains(text); }, timeoutMs);
    }

    StatusPanel* m_panel = nullptr;  // owned by the dialog
};

TEST_F(StatusPanelTest, ShowsWhatTheUnitTransmitsAgainstTheRecordBeforeAndAfterAWrite) {
    StartOnAir(OnAir());
    ReadUnit();

    // Before: the unit transmits the MMSI and name the record holds, with a fix near its berth.
    EXPECT_TRUE(WaitForName(m_panel->GpsLabel(), "GPS: Fix")) << m_panel->GpsLabel()->accessibleName().toStdString();
    EXPECT_TRUE(WaitForName(m_panel->SentMmsiLabel(), "MMSI on air: 412345678"));
    EXPECT_EQ(m_panel->RecordMmsiLabel()->accessibleName(), QStringLiteral("Record MMSI: 412345678"));
    EXPECT_TRUE(WaitForName(m_panel->MmsiMarkLabel(), "same"));
    EXPECT_TRUE(m_panel->PositionLabel()->text().startsWith("31.2")) << m_panel->PositionLabel()->text().toStdString();
    EXPECT_TRUE(WaitForName(m_panel->SentNameLabel(), "Name on air: SEA STAR"));
    EXPECT_TRUE(WaitForName(m_panel->NameMarkLabel(), "same"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_panel->Vessels()->rowCount() > 0; }, 10000));
    // Ships with a distance come first, and their distances are within the harbour.
    const QString nearest = m_panel->Vessels()->item(0, 2)->text();
    EXPECT_LT(nearest.toDouble(), 10.0) << nearest.toStdString();
    EXPECT_TRUE(m_panel->RateLabel()->text().contains("a minute"));

    // A Write of a new MMSI: the unit transmits it from its next report on.
    SetControlText(m_dlg->GetDlgItem(IDC_MMSI), QStringLiteral("413999999"));
    const size_t before = m_boxes.size();
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(before + 1, 20000));
    EXPECT_TRUE(WaitForName(m_panel->SentMmsiLabel(), "MMSI on air: 413999999"))
        << m_panel->SentMmsiLabel()->accessibleName().toStdString();
    EXPECT_TRUE(WaitForName(m_panel->RecordMmsiLabel(), "Record MMSI: 413999999"));
    EXPECT_TRUE(WaitForName(m_panel->MmsiMarkLabel(), "same"));
    // The name it was heard with belongs to the old MMSI until a static report of the new one.
    EXPECT_FALSE(m_panel->SentNameLabel()->accessibleName().contains("SEA STAR") &&
                 m_panel->NameMarkLabel()->accessibleName().contains("DIFFERS"));
}

TEST_F(StatusPanelTest, MarksAUnitThatTransmitsAnotherMmsiThanTheRecord) {
    StartOnAir(OnAir());
    ReadUnit();
    ASSERT_TRUE(WaitForName(m_panel->MmsiMarkLabel(), "same"));
    // The unit changes what it holds behind the tool's back: the record still says 412345678.
    DeviceConfig other = m_unit->Config();
    other.mmsi = 412000999;
    m_unit->SetConfig(other);
    EXPECT_TRUE(WaitForName(m_panel->SentMmsiLabel(), "MMSI on air: 412000999"));
    EXPECT_TRUE(WaitForName(m_panel->MmsiMarkLabel(), "DIFFERS"));
    EXPECT_EQ(m_panel->RecordMmsiLabel()->text(), QStringLiteral("412345678"));
}

TEST_F(StatusPanelTest, AUnitWithoutGpsShowsNoFixAndItsAlarm) {
    StartOnAir(OnAir(/*noGps=*/true));
    EXPECT_TRUE(WaitForName(m_panel->GpsLabel(), "GPS: No fix"));
    EXPECT_TRUE(m_panel->PositionLabel()->accessibleName().contains("not available"));
    EXPECT_EQ(m_panel->RecordMmsiLabel()->text(), QStringLiteral("not read"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !m_panel->Alerts()->findItems("Alarm 026 ACTIVE", Qt::MatchStartsWith).isEmpty(); }, 10000));
    // No own position: no distances.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_panel->Vessels()->rowCount() > 0; }, 10000));
    for (int row = 0; row < m_panel->Vessels()->rowCount(); ++row) {
        EXPECT_EQ(m_panel->Vessels()->item(row, 2)->text(), QStringLiteral("-"));
    }
}

TEST(StatusPanelText, AgesAndNames) {
    EXPECT_EQ(AgeText(400), QStringLiteral("now"));
    EXPECT_EQ(AgeText(12'300), QStringLiteral("12 s ago"));
    EXPECT_EQ(AgeText(125'000), QStringLiteral("2 min ago"));
    EXPECT_EQ(AgeText(3 * 3'600'000), QStringLiteral("3 h ago"));
    EXPECT_TRUE(SameOnAirName(QStringLiteral("Sea Star  "), "SEA STAR"));
    EXPECT_FALSE(SameOnAirName(QStringLiteral("SEA STAR"), "SEA STAB"));
    EXPECT_FALSE(SameOnAirName(QString::fromUtf8("海星"), "??"));
}

}  // namespace
