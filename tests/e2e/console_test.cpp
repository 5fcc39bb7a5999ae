// The Traffic panel's console against the simulated unit, by keyboard: a query and its answer,
// Enter kept from the dialog, the history, the confirmation of a sentence that configures, the
// line while a cycle runs, and a typed VSD query ending a cycle as the Read's own would, adding
// to what that cycle said.
#include <QApplication>

#include "protocol/record_text.h"
#include "res/resource.h"
#include "tools/console_line.h"
#include "tools/traffic_panel.h"
#include "tools_e2e_fixture.h"

namespace {

class ConsoleTest : public ToolsEndToEndTest {
protected:
    void SetUp() override {
        ToolsEndToEndTest::SetUp();
        // Questions are answered as m_answer says; every box is kept, as the fixture keeps them.
        SetMessageBoxHook([this](QWidget*, const MessageBoxCall& call) {
            m_boxes.push_back(call);
            return call.question ? m_answer : IDOK;
        });
    }

    ConsoleLine& Line() const { return *Tools().Traffic()->Console(); }

    // Ctrl+T opens the panel, Connect, then F6 round the window until the line has the focus.
    void OpenAndConnect() {
        QTest::keyClick(m_dlg->GetDlgItem(IDC_MMSI), Qt::Key_T, Qt::ControlModifier);
        Connect();
        for (int i = 0; i < 10 && QApplication::focusWidget() != &Line(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        }
        ASSERT_EQ(QApplication::focusWidget(), &Line());
    }
    void Type(const char* text) {
        QTest::keyClicks(&Line(), QString::fromUtf8(text));
        QTest::keyClick(&Line(), Qt::Key_Return);
    }
    bool UnitHeard(const std::string& line) {
        return QTest::qWaitFor([&] {
            for (const std::string& l : m_unit->ReceivedLines()) {
                if (l == line) return true;
            }
            return false;
        });
    }
    // Whether the unit's next line after the `before` it had heard is `line`, and no other came.
    bool UnitHeardNext(size_t before, const std::string& line) {
        return QTest::qWaitFor([&] { return m_unit->ReceivedLines().size() > before; }) &&
               m_unit->ReceivedLines().size() == before + 1 && m_unit->ReceivedLines().back() == line;
    }
    QStringList RowsWith(const QString& part) const {
        QStringList out;
        const TrafficModel& model = Tools().Traffic()->Model();
        for (int i = 0; i < model.rowCount(); ++i) {
            const QString row = model.index(i).data().toString();
            if (row.contains(part)) out << row;
        }
        return out;
    }

    int m_answer = IDNO;
};

TEST_F(ConsoleTest, AQueryTypedIsAnsweredAndEnterNeverReachesTheDialog) {
    OpenAndConnect();
    EXPECT_EQ(Line().accessibleName(), QString::fromUtf8("Send a sentence (发送语句)"));
    Type("PAMC,Q,VER,0,");
    ASSERT_TRUE(UnitHeard("$PAMC,Q,VER,0,*3F"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RowsWith(QStringLiteral("VER reply")).isEmpty() &&
                                             RowsWith(QStringLiteral("VER reply")).back().contains(QString::fromUtf8("[answer (应答)]")); }));
    EXPECT_EQ(Text(IDC_VERSION), QString::fromUtf8(m_unit->Config().version));
    EXPECT_TRUE(m_dlg->isVisible()) << "Enter in the line closed the dialog";
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(Line().text().isEmpty());
    // The line is a stop of F6's round of its own: the next F6 leaves it for the form.
    QTest::keyClick(&Line(), Qt::Key_F6);
    EXPECT_NE(QApplication::focusWidget(), &Line());
    EXPECT_TRUE(m_dlg->isAncestorOf(QApplication::focusWidget()));
    Line().setFocus();

    // A refused sentence: the box names the right checksum, nothing goes, the text stays.
    Type("$ECAIQ,SSD*3E");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(LastBox().contains(QStringLiteral("wrong checksum *3E: the sentence's checksum is *37"))) << LastBox().toStdString();
    EXPECT_EQ(Line().text(), QStringLiteral("$ECAIQ,SSD*3E"));
    EXPECT_TRUE(m_dlg->isVisible());

    // Up and Down go through what was sent, back to what was being typed.
    QTest::keyClick(&Line(), Qt::Key_Up);
    EXPECT_EQ(Line().text(), QStringLiteral("PAMC,Q,VER,0,"));
    QTest::keyClick(&Line(), Qt::Key_Down);
    EXPECT_EQ(Line().text(), QStringLiteral("$ECAIQ,SSD*3E"));

    // The unit's own traffic is never an answer; AIS lines stay unmarked.
    EXPECT_TRUE(RowsWith(QStringLiteral("!AI")).filter(QString::fromUtf8("应答")).isEmpty());

    // Escape keeps its meaning: the dialog closes.
    QTest::keyClick(&Line(), Qt::Key_Escape);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_unit->ReceivedLines(), (std::vector<std::string>{"$PAMC,Q,VER,0,*3F"}));
}

TEST_F(ConsoleTest, ASentenceThatConfiguresGoesOnlyOnceConfirmed) {
    OpenAndConnect();
    m_answer = IDNO;
    Type("PAMC,C,NET,005,");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].question);
    EXPECT_TRUE(LastBox().contains(QStringLiteral(
        "This sentence may change the unit's configuration or make it transmit. It bypasses Write's checks and its "
        "read-back.")));
    EXPECT_TRUE(LastBox().contains(QStringLiteral("$PAMC,C,NET,005,*36")));
    m_answer = IDYES;
    QTest::keyClick(&Line(), Qt::Key_Return);  // the refused text is still there
    ASSERT_EQ(m_boxes.size(), 2u);
    ASSERT_TRUE(UnitHeard("$PAMC,C,NET,005,*36"));
    EXPECT_EQ(m_unit->ReceivedLines(), (std::vector<std::string>{"$PAMC,C,NET,005,*36"})) << "sent once, after Yes";
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_unit->Config().groupId == 5; }));
    // A known query asks nothing.
    Type("ECAIQ,SSD");
    ASSERT_TRUE(UnitHeard("$ECAIQ,SSD*37"));
    EXPECT_EQ(m_boxes.size(), 2u);
    // Another maker's proprietary sentence asks once per text in a run; a configuration each time.
    Type("PXYZ,RESET");
    ASSERT_EQ(m_boxes.size(), 3u);
    ASSERT_TRUE(UnitHeard("$PXYZ,RESET*72"));
    size_t heard = m_unit->ReceivedLines().size();
    Type("PXYZ,RESET");
    EXPECT_EQ(m_boxes.size(), 3u);
    EXPECT_TRUE(UnitHeardNext(heard, "$PXYZ,RESET*72")) << "sent again without asking";
    heard = m_unit->ReceivedLines().size();
    Type("PAMC,C,NET,005,");
    EXPECT_EQ(m_boxes.size(), 4u);
    EXPECT_TRUE(UnitHeardNext(heard, "$PAMC,C,NET,005,*36")) << "sent again after Yes";
}

TEST_F(ConsoleTest, TheLineWaitsForACycleAndATypedVsdQueryEndsOneAsItsOwnReplyWould) {
    OpenAndConnect();
    // Read pressed right after a typed query ends its time for answers: the Read's own VER reply
    // is never marked as the console's answer (the typed query's reply may be, if it came first).
    Type("PAMC,Q,VER,0,");
    Click(IDC_READ);
    EXPECT_FALSE(Line().isEnabled());
    EXPECT_TRUE(Line().accessibleDescription().contains(QStringLiteral("while a Read or Write runs")));
    ASSERT_TRUE(WaitForBoxes(1));
    ASSERT_EQ(LastBox(), QStringLiteral("Successful Reading!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line().isEnabled(); }));
    // The typed query's reply may not be shown at all: a Read's burst starts afresh, and drops what
    // the unit had begun to send before it. The Read's own reply, the last, is never an answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RowsWith(QStringLiteral("SRT reply")).isEmpty(); }));  // after VER
    const QStringList ver = RowsWith(QStringLiteral("VER reply"));
    ASSERT_TRUE(ver.size() == 1 || ver.size() == 2) << ver.join('\n').toStdString();
    EXPECT_FALSE(ver.back().contains(QString::fromUtf8("[answer (应答)]"))) << ver.join('\n').toStdString();

    // After a Read, a typed VSD query's reply shows the Read's box again.
    Line().setFocus();
    Type("ECAIQ,VSD");
    ASSERT_TRUE(WaitForBoxes(2));
    EXPECT_EQ(LastBox(), QStringLiteral("Successful Reading!"));

    // That reply adds to what the Read said: the boxes the other replies filled may still go back.
    SetText(IDC_GROUPID, QStringLiteral("42"));
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(3));
    ASSERT_EQ(LastBox(), QStringLiteral("Successful Writing!!"));

    // After a Write, it judges the read-back again against that Write, with the ship type the VSD
    // reply carries now: unchanged, the Write stands; changed behind the dialog's back, it fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line().isEnabled(); }));
    Line().setFocus();
    Type("ECAIQ,VSD");
    ASSERT_TRUE(WaitForBoxes(4));
    EXPECT_EQ(LastBox(), QStringLiteral("Successful Writing!!"));
    DeviceConfig changed = m_unit->Config();
    changed.shipType = static_cast<uint8_t>(changed.shipType == 70 ? 80 : 70);
    m_unit->SetConfig(changed);
    Type("ECAIQ,VSD");
    ASSERT_TRUE(WaitForBoxes(5));
    EXPECT_EQ(LastBox(), QStringLiteral("Fail Writing!!"));
}

TEST_F(ConsoleTest, ADamagedAnswerToATypedQueryKeepsWhatItStoredFromTheNextWrite) {
    OpenAndConnect();
    Click(IDC_READ);
    ASSERT_TRUE(WaitForBoxes(1));
    ASSERT_EQ(LastBox(), QStringLiteral("Successful Reading!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line().isEnabled(); }));

    // The SSD reply to a typed query comes with a wrong checksum: its name is on the form, and a
    // Write may not send it back as if the unit had said it.
    DeviceConfig renamed = m_unit->Config();
    StoreRecordText(renamed.name, "OTHER NAME");
    m_unit->SetConfig(renamed);
    m_unit->SetFault(SimFault::kBadChecksum);
    Line().setFocus();
    Type("ECAIQ,SSD");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text(IDC_NAME) == QStringLiteral("OTHER NAME"); }));
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(2));
    EXPECT_TRUE(LastBox().startsWith(
        QStringLiteral("Not written: the last Read did not bring these fields whole: dimA, dimB, dimC, dimD, name, callSign.")))
        << LastBox().toStdString();
}

// A sentence that did not go out has no answer: a line of its type that comes is only traffic.
TEST_F(ConsoleTest, ASentenceThatDidNotGoOutHasNoAnswer) {
    OpenAndConnect();
    m_unit->Stop();  // the line hangs up: the next write fails at once
    Type("PAMC,Q,VER,0,");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(LastBox().contains(QStringLiteral("The sentence did not go out")));
    Tools().LineReceived("$PAMC,R,VER,0140,*1D");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RowsWith(QStringLiteral("VER reply")).isEmpty(); }));
    EXPECT_FALSE(RowsWith(QStringLiteral("VER reply")).back().contains(QString::fromUtf8("[answer (应答)]")));
}

}  // namespace
