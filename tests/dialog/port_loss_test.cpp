// A unit that goes away while the dialog is connected, over a bare pseudo-terminal that the test
// closes: the receive thread and the send path both report it, the dialog lets go of the port as
// a disconnect does and says so once, and a cycle under way still ends on its fifth tick. After a
// Write whose read-back never answered, the note says that the unit may hold what was sent.
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialog/cvelmor_dlg.h"
#include "form/form_controls.h"
#include "form/message_box.h"
#include "protocol/cycle_timing.h"
#include "res/resource.h"
#include "sim/pty_pair.h"
#include "support/test_clock.h"
#include "tools/dialog_tools.h"
#include "tools/form_hints.h"
#include "tools/traffic_panel.h"

namespace {

const QString kNotConnected = QString::fromUtf8("NOT Connected(未连接)");

class PortLossDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Open());
        setenv("VELMOR_COM1", m_pty.TerminalPath().c_str(), 1);
        m_previousHook = SetMessageBoxHook([this](QWidget*, const MessageBoxCall& call) {
            m_boxes.push_back(call.text);
            return IDOK;
        });
        m_dlg = std::make_unique<CvelmorDlg>();
        m_dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    }
    void TearDown() override {
        m_dlg.reset();
        SetMessageBoxHook(std::move(m_previousHook));
        unsetenv("VELMOR_COM1");
    }

    void Click(int id) { qobject_cast<QAbstractButton*>(m_dlg->GetDlgItem(id))->click(); }
    QString Caption() const { return ControlText(m_dlg->GetDlgItem(IDC_CONNECT)); }
    void Connect() {
        Click(IDC_CONNECT);
        ASSERT_TRUE(m_dlg->IsConnected());
    }
    // How often the Traffic panel's log holds `text`.
    qsizetype InLog(const QString& text) const { return m_dlg->Tools()->Traffic()->LogText().count(text); }
    QString LostNote() const {
        return QStringLiteral("COM1 (%1) went away: disconnected（设备已断开）").arg(QString::fromStdString(m_pty.TerminalPath()));
    }
    // The dialog has let go of the port by itself.
    ::testing::AssertionResult Released() {
        if (!QTest::qWaitFor([&] { return !m_dlg->HasPort(); }, 10000)) return ::testing::AssertionFailure() << "still holds the port";
        QCoreApplication::processEvents();
        if (m_dlg->IsConnected()) return ::testing::AssertionFailure() << "m_bConnected still 1";
        if (Caption() != kNotConnected) return ::testing::AssertionFailure() << "caption " << Caption().toStdString();
        return ::testing::AssertionSuccess();
    }
    void Ticks(int count) { m_clock.Advance(cycle_timing::kTick * count); }

    TestClock m_clock;  // before the dialog, which makes its timers from it
    PtyPair m_pty;        // the test plays the unit on the controller end
    std::unique_ptr<CvelmorDlg> m_dlg;
    std::vector<QString> m_boxes;

private:
    MessageBoxHook m_previousHook;
};

// The unit goes while the receive thread listens for a Read's replies.
TEST_F(PortLossDialogTest, ALostPortIsLetGoOfOnceAndTheReadStillTimesOutOnItsFifthTick) {
    Connect();
    Click(IDC_READ);
    m_pty.Close();
    ASSERT_TRUE(Released());
    EXPECT_EQ(InLog(LostNote()), 1);
    EXPECT_EQ(InLog(QString::fromUtf8("Disconnected (未连接)")), 0) << "one note for the event";
    Ticks(cycle_timing::kQuietTicks);
    EXPECT_TRUE(m_boxes.empty());
    Ticks(1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], QString::fromUtf8("Read Fail!Timeout!（读取失败！超时！）"));

    // Another unit on the same COM number connects as ever.
    PtyPair next;
    ASSERT_TRUE(next.Open());
    setenv("VELMOR_COM1", next.TerminalPath().c_str(), 1);
    Connect();
    EXPECT_EQ(Caption(), QString::fromUtf8("Connected(已连接)"));
}

struct WriteEnd {
    const char* label;
    bool unitGoes;       // the unit goes during the settle; else it stays and never answers
    const char* thenEn;  // what the note says ended the cycle, %1 the port's device
    const char* thenZh;
};

class PortLossWriteTest : public PortLossDialogTest, public ::testing::WithParamInterface<WriteEnd> {};

// The Write's sentences go out and the read-back never answers: besides the Part's box, one note
// in the hints column and the Traffic panel says that the unit may hold them. Only a unit that
// went away releases the port; silence does not.
TEST_P(PortLossWriteTest, AnUnansweredReadBackAfterTheSentencesWentOutIsNotedOnce) {
    const WriteEnd& end = GetParam();
    Connect();
    if (end.unitGoes) m_clock.OnNextSettle([this] { m_pty.Close(); });
    Click(IDC_WRITE);
    QCoreApplication::processEvents();
    if (end.unitGoes) {
        ASSERT_TRUE(Released()) << "the read-back's first query found the port gone";
        EXPECT_EQ(InLog(LostNote()), 1);
    } else {
        EXPECT_TRUE(m_dlg->IsConnected());
    }
    Ticks(cycle_timing::kQuietTicks);
    EXPECT_TRUE(m_boxes.empty());
    Ticks(1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], QString::fromUtf8("Write Fail!Timeout!（写入失败！超时！）")) << "the Part's box, unchanged";

    const QString device = QString::fromStdString(m_pty.TerminalPath());
    const QString note = QString::fromUtf8("unverified: the configuration was sent, then %1; read the unit to see what it "
                                           "holds（未确认：配置已发送，随后%2；请读取设备，查看其中保存的内容）")
                             .arg(QString::fromUtf8(end.thenEn).replace(QStringLiteral("%1"), device), QString::fromUtf8(end.thenZh));
    EXPECT_EQ(InLog(note), 1);
    FormHints* hints = m_dlg->Tools()->Hints();
    ASSERT_TRUE(hints->List()->isVisible()) << "the hints column shows it";
    ASSERT_GE(hints->List()->count(), 1);
    EXPECT_EQ(hints->List()->item(0)->text(), note);
    EXPECT_EQ(hints->List()->item(0)->data(Qt::AccessibleDescriptionRole).toString(), note);
    EXPECT_EQ(hints->List()->accessibleDescription(), note);
    Ticks(10);
    EXPECT_EQ(InLog(note), 1) << "one note per event";
    EXPECT_EQ(m_boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PortLossWriteTest,
    ::testing::Values(WriteEnd{"gone", true, "COM1 (%1) went away", "设备已断开"},
                      WriteEnd{"silent", false, "no VSD reply within 2500 ms", "回读在 2500 毫秒内无应答"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
