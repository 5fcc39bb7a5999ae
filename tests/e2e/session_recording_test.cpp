// Record session and Open log on the real dialog (offscreen) against the simulated unit on the
// air: a session recorded while the Status panel shows the ships heard plays back, with no unit
// attached, to the same ships.
#include <QAction>
#include <QTableView>

#include <set>

#include "ais/ais_encoder.h"
#include "replay/recording_format.h"
#include "protocol/framing.h"
#include "support/ais_test_messages.h"
#include "tools/log_replay.h"
#include "tools/status_panel.h"
#include "tools/vessel_plot.h"
#include "tools_e2e_fixture.h"

namespace {

using namespace std::chrono_literals;

class SessionRecordingTest : public ToolsEndToEndTest {
protected:
    void SetUp() override {}  // the test starts its own unit on the air

    std::set<QString> ShipsShown() {
        Tools().Status()->Refresh();
        std::set<QString> ships;
        StatusPanel* panel = Tools().Status();
        for (int row = 0; row < panel->VesselRows(); ++row) ships.insert(panel->VesselCell(row, 0));
        return ships;
    }
};

bool Includes(const std::set<QString>& all, const std::set<QString>& some) {
    return std::includes(all.begin(), all.end(), some.begin(), some.end());
}

TEST_F(SessionRecordingTest, ARecordedSessionPlaysBackToTheShipsShownLive) {
    ToolsEndToEndTest::SetUp();
    StartDialog({.trafficRate = 20, .trafficSeed = 5, .ownReportPeriod = 500ms}, static_cast<uint32_t>(SimFault::kBusy));
    QAction* record = Tools().Action(Tool::kRecordSession);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->isChecked()) << "off at each start";
    EXPECT_EQ(Tools().Button(Tool::kRecordSession), nullptr) << "a menu item, no button in the row";

    const QString path = PathIn("session.txt");
    m_answer = path;
    QTest::keyClick(m_dlg.get(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(record->isChecked());
    ASSERT_TRUE(Tools().Session().Recording());
    QTest::keyClick(m_dlg.get(), Qt::Key_I, Qt::ControlModifier);  // the Status panel
    Connect();
    ReadUnit();  // sent lines too
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShipsShown().size() >= 3; }, 15000));

    // Every line the panel has taken went to the recording first: what it shows now was recorded,
    // and what was recorded it shows once the last line has reached it.
    const std::set<QString> before = ShipsShown();
    record->trigger();
    EXPECT_FALSE(Tools().Session().Recording());
    EXPECT_FALSE(record->isChecked());
    const std::set<QString> after = ShipsShown();

    Click(IDC_CONNECT);  // off: a log plays with no unit attached
    ASSERT_NE(Text(IDC_CONNECT), QString::fromUtf8("Connected(已连接)"));

    const QByteArray recorded = ReadAll(path);
    ASSERT_TRUE(recorded.startsWith(QByteArray(kRecordingMagic.data(), kRecordingMagic.size()))) << recorded.left(80).toStdString();
    EXPECT_TRUE(recorded.contains(" S $PAMC,Q,")) << "the queries sent";
    EXPECT_TRUE(recorded.contains(" N Connected")) << "the notes";
    EXPECT_TRUE(recorded.contains(" R !AIVDM,")) << "the traffic heard";

    const size_t boxes = m_boxes.size();
    QTest::keyClick(m_dlg.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(m_boxes.size(), boxes) << LastBox().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Tools().Replay()->Running(); }, 30000));
    const std::set<QString> replayed = ShipsShown();
    EXPECT_GE(replayed.size(), before.size());
    EXPECT_TRUE(Includes(replayed, before)) << "a ship shown live is missing from the replay";
    // And nothing the live panel did not show by the end of the recording.
    EXPECT_TRUE(Includes(after, replayed)) << "a ship in the replay that was never shown live";
}

// A plain NMEA file an hour long: the ages are the log's. The ship heard at its start is long gone
// by its end, and the one heard five minutes before its end is five minutes old, however long ago
// the file was written and however recently it was opened.
TEST_F(SessionRecordingTest, OpenLogAgesShipsOnTheLogsClock) {
    ToolsEndToEndTest::SetUp();
    std::string file;
    const auto add = [&file](const char* time, uint32_t mmsi) {
        for (const std::string& s : EncodeAisSentences(Position(1, mmsi, 31.2, 121.4))) file += std::string(time) + " " + s;
    };
    add("2023-12-17T08:00:00Z", 413000001);
    add("2023-12-17T08:55:00Z", 413000002);
    file += "2023-12-17T08:59:00Z not a sentence\r\n";
    file += "2023-12-17T09:00:00.500Z " + Framed("$GPRMC,090000.00,A,3112.0000,N,12124.0000,E,0.0,0.0,171223,,,A", "\r\n");
    m_answer = PathIn("hour.nmea");
    ASSERT_TRUE(WriteAll(m_answer, QByteArray::fromStdString(file)));
    Tools().Action(Tool::kOpenLog)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Tools().Replay()->Running(); }, 30000));
    EXPECT_TRUE(Tools().Status()->isVisible());
    EXPECT_EQ(ShipsShown(), std::set<QString>{QStringLiteral("413000002")});
    ASSERT_EQ(Tools().Status()->VesselRows(), 1);
    EXPECT_EQ(Tools().Status()->VesselCell(0, 4), QStringLiteral("5 min ago"));
}

// A log of more ships than the Status panel's table shows: the plot draws the table's ships, the
// nearest, and none of those beyond it.
TEST_F(SessionRecordingTest, WithMoreShipsThanTheTableShowsThePlotDrawsOnlyTheTables) {
    ToolsEndToEndTest::SetUp();
    std::string file;
    const auto add = [&file](const AisMessage& m, AisOrigin origin) {
        for (const std::string& s : EncodeAisSentences(m, {.origin = origin})) file += "2023-12-17T08:00:00Z " + s;
    };
    add(Position(1, 412345678, 31.0, 121.0), AisOrigin::kOwn);
    // 1,200 ships a little farther each, in an order that is not their distance.
    for (uint32_t i = 0; i < 1200; ++i) {
        const uint32_t step = (i * 7) % 1200;
        add(Position(1, 413000000 + step, 31.0 + 0.0002 * (step + 1), 121.0), AisOrigin::kHeard);
    }
    m_answer = PathIn("busy.nmea");
    ASSERT_TRUE(WriteAll(m_answer, QByteArray::fromStdString(file)));
    Tools().Action(Tool::kOpenLog)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Tools().Replay()->Running(); }, 30000));
    const std::set<QString> listed = ShipsShown();
    ASSERT_EQ(listed.size(), 1000u);
    EXPECT_EQ(Tools().Status()->VesselCell(0, 0), QStringLiteral("413000000"));
    const std::vector<VesselPlot::Mark>& marks = Tools().Status()->Plot()->Marks();
    ASSERT_EQ(marks.size(), 1000u);
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(QString::number(marks[i].mmsi), Tools().Status()->VesselCell(static_cast<int>(i), 0)) << i;
    }
}

}  // namespace
