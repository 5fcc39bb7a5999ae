// The simulated unit killed while the dialog is connected: part way through a Write (in its
// settle, after the sentences went out) and while the connection idles. The Part's time-out box
// still comes on the fifth tick; the Connect button, m_bConnected and one note say that the unit
// went away; and a later Connect to a unit reads as ever.
#include <QListWidget>

#include "e2e_fixture.h"
#include "tools/dialog_tools.h"
#include "tools/form_hints.h"
#include "tools/traffic_panel.h"

namespace {

class PortLossTest : public EndToEndTest {
protected:
    qsizetype InLog(const QString& text) const { return m_dlg->Tools()->Traffic()->LogText().count(text); }
    QString LostNote() const {
        return QStringLiteral("COM1 (%1) went away: disconnected（设备已断开）").arg(QString::fromStdString(m_device));
    }
    // The dialog lets go of the port by itself.
    void ExpectReleased() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dlg->HasPort(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_FALSE(m_dlg->IsConnected());
        EXPECT_EQ(Text(IDC_CONNECT), QString::fromUtf8("NOT Connected(未连接)"));
        EXPECT_EQ(InLog(LostNote()), 1);
    }
    void ConnectToAFreshUnit() {
        m_unit = std::make_unique<SimUnit>();
        ASSERT_TRUE(m_unit->Start());
        setenv("VELMOR_COM1", m_unit->TerminalPath().c_str(), 1);
        Connect();
        ReadUnit();
    }
    void SetUp() override {
        EndToEndTest::SetUp();
        m_device = m_unit->TerminalPath();
        Connect();
        ReadUnit();
        m_boxes.clear();
    }
    std::string m_device;
};

TEST_F(PortLossTest, AUnitKilledDuringAWriteIsLetGoOfAndTheNoteSaysItMayHoldTheConfiguration) {
    m_clock.OnNextSettle([this] { m_unit->Stop(); });
    Click(IDC_WRITE);
    ExpectReleased();
    Ticks(cycle_timing::kQuietTicks);
    EXPECT_TRUE(m_boxes.empty());
    Ticks(1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(LastBox(), kWriteTimeoutBox);
    const QString note = QString::fromUtf8("unverified: the configuration was sent, then COM1 (%1) went away; read the unit "
                                           "to see what it holds（未确认：配置已发送，随后设备已断开；请读取设备，查看其中保存的内容）")
                             .arg(QString::fromStdString(m_device));
    EXPECT_EQ(InLog(note), 1);
    EXPECT_EQ(m_dlg->Tools()->Hints()->List()->item(0)->text(), note);
    EXPECT_TRUE(NothingMoreComes());
    ConnectToAFreshUnit();
    EXPECT_TRUE(m_dlg->Tools()->Hints()->Note().isEmpty()) << "the unit has said what it holds";
}

TEST_F(PortLossTest, AUnitKilledWhileTheConnectionIdlesIsLetGoOfAtTheNextRead) {
    m_unit->Stop();
    Click(IDC_READ);
    ExpectReleased();
    Ticks(cycle_timing::kQuietTicks + 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(LastBox(), kReadTimeoutBox);
    Click(IDC_READ);
    EXPECT_EQ(LastBox(), QStringLiteral("Serial is not connect!")) << "no Read on a line that is gone";
    ConnectToAFreshUnit();
}

}  // namespace
