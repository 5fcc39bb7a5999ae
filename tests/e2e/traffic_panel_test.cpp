// The Traffic panel against the simulated unit: the exchange as it was on the wire.
#include <QListView>

#include "tools/traffic_panel.h"
#include "tools_e2e_fixture.h"

namespace {

using TrafficPanelTest = ToolsEndToEndTest;

// Drives Connect and Read through the dialog and checks the text rows that the Traffic panel's
// model holds. Rows copies the model into a list, and Matching picks the rows holding a marker
// such as " < " or " ms > " in their original order, so a check can go by position. Each test
// waits with the event loop running until the rows it needs have arrived.
QStringList Rows(const TrafficPanel& panel) {
    QStringList rows;
    for (int i = 0; i < panel.Model().rowCount(); ++i) rows << panel.Model().index(i).data().toString();
    return rows;
}

QStringList Matching(const QStringList& rows, const QString& part) {
    QStringList out;
    for (const QString& row : rows) {
        if (row.contains(part)) out << row;
    }
    return out;
}

TEST_F(TrafficPanelTest, ShowsTheReadAsItWasOnTheWire) {
    QTest::keyClick(m_dlg->GetDlgItem(IDC_MMSI), Qt::Key_T, Qt::ControlModifier);
    Connect();
    ReadUnit();
    TrafficPanel& panel = *Tools().Traffic();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Matching(Rows(panel), QStringLiteral(" < ")).size() >= 8; }, 5000));
    const QStringList rows = Rows(panel);

    EXPECT_TRUE(rows[0].contains(QStringLiteral("Connected"))) << rows[0].toStdString();
    const QStringList sent = Matching(rows, QStringLiteral(" ms > "));
    ASSERT_EQ(sent.size(), 8);
    for (size_t i = 0; i < kQueryBurst.size(); ++i) {
        SCOPED_TRACE(i);
        // The line ending is cut off first, because the row is searched for the sentence alone.
        std::string query(kQueryBurst[i]);
        while (!query.empty() && (query.back() == '\n' || query.back() == '\r')) query.pop_back();
        EXPECT_TRUE(sent[static_cast<qsizetype>(i)].contains(QString::fromStdString(query)));
    }
    EXPECT_EQ(Matching(rows, QStringLiteral("MID reply: MMSI 412345678")).size(), 1);
    EXPECT_EQ(Matching(rows, QStringLiteral(" ms < ! ")).size(), 0) << "the simulated unit's checksums hold";

    // Time stamps count up from Connect.
    long long last = -1;
    // Starting from -1 lets a first stamp of 0 pass, and equal stamps are allowed.
    for (const QString& row : rows) {
        // The text before the first " ms" is the stamp: "12 ms > ..." gives 12. Text that is no
        // number gives 0, which fails once a later stamp has been seen.
        const long long ms = row.section(QStringLiteral(" ms"), 0, 0).trimmed().toLongLong();
        EXPECT_GE(ms, last);
        last = ms;
    }
    EXPECT_LT(last, 10'000);
}

// A unit streaming its own traffic: shown plainly between the replies, and the Read still works.
TEST_F(TrafficPanelTest, TheUnitsOwnTrafficIsShownPlainly) {
    m_unit->SetFault(SimFault::kBusy);
    Connect();
    ReadUnit();
    TrafficPanel& panel = *Tools().Traffic();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Matching(Rows(panel), QStringLiteral("!AIVDM")).isEmpty(); }, 5000));
    const QStringList ais = Matching(Rows(panel), QStringLiteral("!AIVDM"));
    EXPECT_FALSE(ais[0].contains(QStringLiteral("reply"))) << ais[0].toStdString();
}

}  // namespace
