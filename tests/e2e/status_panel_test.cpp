// The Status panel on the real dialog (Qt's offscreen platform) against the simulated unit on the
// air: what the unit transmits against the record, before and after a Write of a new MMSI, a
// unit that transmits another MMSI than the record's, a unit without GPS, and the plot of the
// ships heard against the table.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "e2e_fixture.h"
#include "tools/dialog_tools.h"
#include "tools/status_panel.h"
#include "tools/vessel_plot.h"

#include <cmath>
#include <numbers>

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_panel->VesselRows() > 0; }, 10000));
    // Ships with a distance come first, and their distances are within the harbour.
    const QString nearest = m_panel->VesselCell(0, 2);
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
    // No own position: no distances, in the table or on the plot, and the plot says why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_panel->VesselRows() > 0; }, 10000));
    for (int row = 0; row < m_panel->VesselRows(); ++row) {
        EXPECT_EQ(m_panel->VesselCell(row, 2), QStringLiteral("-"));
    }
    EXPECT_FALSE(m_panel->Plot()->HasOwnPosition());
    EXPECT_TRUE(m_panel->Plot()->Marks().empty());
    EXPECT_TRUE(m_panel->Plot()->accessibleDescription().contains("No own position"));
}

TEST_F(StatusPanelTest, ThePlotDrawsTheTablesShipsAtTheirDistanceAndBearingAndNamesThemByKeyboard) {
    StartOnAir(OnAir());
    VesselPlot* plot = m_panel->Plot();
    ASSERT_TRUE(WaitForName(m_panel->GpsLabel(), "GPS: Fix"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_panel->VesselRows() >= 3 && plot->Marks().size() >= 3; }, 15000));
    m_panel->Refresh();

    // The same ships as the table, nearest first, each where its distance and bearing put it.
    const std::vector<VesselPlot::Mark> marks = plot->Marks();
    ASSERT_TRUE(plot->HasOwnPosition());
    ASSERT_LE(static_cast<int>(marks.size()), m_panel->VesselRows());
    const QPointF centre(plot->width() / 2.0, plot->height() / 2.0);
    double farthest = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        const int row = static_cast<int>(i);
        SCOPED_TRACE(row);
        EXPECT_EQ(m_panel->VesselCell(row, 0).toUInt(), marks[i].mmsi);
        EXPECT_EQ(m_panel->VesselCell(row, 2), QString::number(marks[i].distanceNm, 'f', 2));
        const QPointF at = plot->Place(marks[i].distanceNm, marks[i].bearingDeg) - centre;
        const double bearing = std::fmod(std::atan2(at.x(), -at.y()) * 180 / std::numbers::pi + 360, 360);
        EXPECT_NEAR(std::fmod(bearing - marks[i].bearingDeg + 540, 360) - 180, 0, 0.5) << "north up, clockwise";
        farthest = std::max(farthest, marks[i].distanceNm);
    }
    // The outer ring holds the farthest; the plot at another distance lies proportionally.
    EXPECT_GE(plot->RangeNm(), farthest);
    const QPointF ring = plot->Place(plot->RangeNm(), 90) - centre;
    const QPointF half = plot->Place(plot->RangeNm() / 2, 90) - centre;
    EXPECT_NEAR(half.x() * 2, ring.x(), 1.0);
    // The reception check has heard a ship's position. It counts only reports heard once the own
    // fix is current, so on a slow machine the ships' first reports may have come before it: the
    // next round of them does.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            m_panel->Refresh();
            return m_panel->ReceptionLabel()->text().contains("farthest ");
        },
        15000))
        << m_panel->ReceptionLabel()->text().toStdString();

    // The keyboard goes from ship to ship, nearest first, and names each; the scale steps.
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_Right);
    ASSERT_TRUE(plot->Named().has_value());
    const uint32_t first = plot->Named()->mmsi;
    EXPECT_TRUE(plot->accessibleDescription().contains(QStringLiteral("MMSI %1").arg(first, 9, 10, QLatin1Char('0'))))
        << plot->accessibleDescription().toStdString();
    QTest::keyClick(plot, Qt::Key_Right);
    ASSERT_TRUE(plot->Named().has_value());
    EXPECT_NE(plot->Named()->mmsi, first);
    const double fitted = plot->RangeNm();
    QTest::keyClick(plot, Qt::Key_Minus);
    EXPECT_GT(plot->RangeNm(), fitted);
    EXPECT_FALSE(plot->AutoRange());
    QTest::keyClick(plot, Qt::Key_0);
    EXPECT_TRUE(plot->AutoRange());
}

TEST(StatusPanelText, AgesAndNames) {
    EXPECT_EQ(AgeText(400), QStringLiteral("now"));
    EXPECT_EQ(AgeText(12'300), QStringLiteral("12 s ago"));
    EXPECT_EQ(AgeText(125'000), QStringLiteral("2 min ago"));
    EXPECT_EQ(AgeText(3 * 3'600'000), QStringLiteral("3 h ago"));
    EXPECT_TRUE(SameOnAirName(QStringLiteral("Sea Star  "), "SEA STAR"));
    EXPECT_FALSE(SameOnAirName(QStringLiteral("SEA STAR"), "SEA STAB"));
    EXPECT_FALSE(SameOnAirName(QString::fromUtf8("海星"), "??"));
    const auto heard = [](uint64_t n, bool atLeast) {
        OnAirSnapshot s;
        s.stationsHeard = n;
        s.heardAtLeast = atLeast;
        return s;
    };
    EXPECT_EQ(StationsShownText(heard(12, false), 12), QString::fromUtf8("12 heard（共收到 12）"));
    EXPECT_EQ(StationsShownText(heard(2153, false), 1000), QString::fromUtf8("2153 heard, 1000 shown（共收到 2153，显示 1000）"));
    EXPECT_EQ(StationsShownText(heard(30000, true), 1000), QString::fromUtf8("30000+ heard, 1000 shown（共收到 30000+，显示 1000）"));
}

}  // namespace
