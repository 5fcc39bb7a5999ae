// The tools beside the form: every tool's button, shortcut and window-menu item, each chosen every
// way it can be, the keyboard's way to the row, the column of panels beside the form, and what
// assistive technology is told.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "form/dialog_units.h"
#include "form/file_prompt.h"
#include "sim/pty_pair.h"
#include "tools/dialog_tools.h"
#include "tools/form_hints.h"
#include "tools/status_panel.h"
#include "tools/survey_tool.h"
#include "tools/traffic_panel.h"
#include "tools/unit_finder.h"
#include "support/dialog_fixture.h"
#include "support/layout_check.h"
#include "support/loopback.h"
#include "support/scratch_dir.h"

namespace {

class ToolsTest : public DialogTest {
protected:
    DialogTools& Tools() const { return *m_dlg->Tools(); }
    QWidget* Focus() const { return QApplication::focusWidget(); }
};

// Every tool, as the technician meets it: its shortcut, whether it has a button in the row beside
// its item in the window menu, and whether it is something on or off.
struct ToolCase {
    Tool tool;
    const char* name;
    QKeySequence key;
    bool button;
    bool toggle;
};

const ToolCase kToolCases[] = {
    {Tool::kFind, "Find", QKeySequence(Qt::CTRL | Qt::Key_F), true, false},
    {Tool::kTraffic, "Traffic", QKeySequence(Qt::CTRL | Qt::Key_T), true, true},
    {Tool::kStatus, "Status", QKeySequence(Qt::CTRL | Qt::Key_I), true, true},
    {Tool::kSave, "Save", QKeySequence(Qt::CTRL | Qt::Key_S), true, false},
    {Tool::kOpen, "Open", QKeySequence(Qt::CTRL | Qt::Key_O), true, false},
    {Tool::kShare, "Share", QKeySequence(Qt::CTRL | Qt::Key_E), true, true},
    {Tool::kRecordSession, "Record session", QKeySequence(Qt::CTRL | Qt::Key_R), false, true},
    {Tool::kOpenLog, "Open log", QKeySequence(Qt::CTRL | Qt::Key_L), false, false},
    {Tool::kSurvey, "Survey", QKeySequence(Qt::CTRL | Qt::Key_P), false, false},
};

TEST_F(ToolsTest, EachToolHasAButtonAnItemInTheWindowMenuAShortcutAndAnAccessibleName) {
    const QList<QAction*> menu = m_dlg->GetSystemMenu()->actions();
    // The About item stays last, after its separator, and every tool's item comes before them.
    ASSERT_GE(menu.size(), 2);
    EXPECT_TRUE(menu[menu.size() - 2]->isSeparator());
    EXPECT_EQ(menu.back()->text(), QString::fromUtf8("关于 velmor(&A)..."));
    qsizetype lastItem = -1;
    for (const ToolCase& c : kToolCases) {
        SCOPED_TRACE(c.name);
        QAction* action = Tools().Action(c.tool);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), c.key);
        EXPECT_TRUE(action->toolTip().contains(c.key.toString())) << action->toolTip().toStdString();
        EXPECT_EQ(action->isCheckable(), c.toggle);
        EXPECT_TRUE(m_dlg->actions().contains(action)) << "the shortcut works with the menu closed";
        const qsizetype at = menu.indexOf(action);
        EXPECT_GT(at, lastItem) << "in the table's order";
        EXPECT_LT(at, menu.size() - 2) << "before About's separator";
        lastItem = at;

        QPushButton* button = Tools().Button(c.tool);
        if (!c.button) {
            EXPECT_EQ(button, nullptr) << "an item of the window menu alone";
            continue;
        }
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_TRUE(button->accessibleDescription().contains(c.key.toString()));
        EXPECT_EQ(button->isCheckable(), c.toggle);
        EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus) << "off the form's Tab cycle";
    }
}

// Every way to choose each tool runs it: its shortcut and its item in the window menu, and for a
// tool with a button a click and assistive technology's action on the button. A toggle turns on and
// back off, its button and its item in step with it; a command runs once each time. Connected over
// a bare pseudo-terminal: Share runs only while connected, and Find leaves the dialog's own port
// alone, so with no other device it has none to wait for.
class ChoosingToolsTest : public ToolsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Open());
        setenv("VELMOR_COM1", m_pty.TerminalPath().c_str(), 1);
        setenv("VELMOR_SHARE", ("127.0.0.1:" + std::to_string(FreeLoopbackPort())).c_str(), 1);
        m_previousPrompt = SetFilePromptHook([this](QWidget*, const FilePromptCall& call) {
            m_prompts.push_back(call.caption);
            // A session is recorded to a scratch file; every other chooser is cancelled.
            return call.caption == QString::fromUtf8("Record session (记录会话)") ? m_sessionFile : QString();
        });
        // No device but the one connected here, which Find leaves alone: it ends at once.
        m_previousScan = SetSerialScanHook([] { return SerialDeviceScan{.ok = true, .error = {}, .devices = {}}; });
        ToolsTest::SetUp();
        m_finds = std::make_unique<QSignalSpy>(Tools().Finder(), &UnitFinder::finished);
        m_surveys = std::make_unique<QSignalSpy>(Tools().Surveyor(), &SurveyTool::opened);
    }
    void TearDown() override {
        m_finds.reset();
        m_surveys.reset();
        ToolsTest::TearDown();
        SetFilePromptHook(std::move(m_previousPrompt));
        SetSerialScanHook(std::move(m_previousScan));
        unsetenv("VELMOR_SHARE");
        unsetenv("VELMOR_COM1");
    }

    void SetConnected(bool connected) {
        if (m_dlg->IsConnected() != connected) qobject_cast<QAbstractButton*>(m_dlg->GetDlgItem(IDC_CONNECT))->click();
        ASSERT_EQ(m_dlg->IsConnected(), connected);
    }
    qsizetype Prompts(const char* caption) const { return std::count(m_prompts.begin(), m_prompts.end(), QString::fromUtf8(caption)); }

    // What the tool has done, seen from outside it: for a toggle whether it is on, for a command how
    // often it has run.
    qsizetype Done(Tool tool) const {
        switch (tool) {
            case Tool::kFind: return m_finds->count();
            case Tool::kTraffic: return Tools().Traffic()->isVisible();
            case Tool::kStatus: return Tools().Status()->isVisible();
            case Tool::kSave: return Prompts("Save configuration (保存配置)");
            case Tool::kOpen: return Prompts("Open configuration (打开配置)");
            case Tool::kShare: return Tools().Share().Running();
            case Tool::kRecordSession: return Tools().Session().Recording();
            case Tool::kOpenLog: return Prompts("Open log (打开日志)");
            case Tool::kSurvey: return m_surveys->count();
        }
        return -1;
    }

    PtyPair m_pty;
    ScratchDir m_dir{"velmor-tools"};
    QString m_sessionFile = QString::fromStdString((m_dir.Path() / "session.txt").string());
    std::vector<QString> m_prompts;
    std::unique_ptr<QSignalSpy> m_finds;
    std::unique_ptr<QSignalSpy> m_surveys;

private:
    FilePromptHook m_previousPrompt;
    SerialScanHook m_previousScan;
};

TEST_F(ChoosingToolsTest, EveryWayToChooseEachToolRunsIt) {
    enum class Way { kShortcut, kMenuItem, kClick, kAccessibleAction };
    for (const ToolCase& c : kToolCases) {
        SCOPED_TRACE(c.name);
        SetConnected(c.tool != Tool::kOpenLog);  // a log plays with no unit attached
        QPushButton* button = Tools().Button(c.tool);
        QAction* item = Tools().Action(c.tool);
        ASSERT_TRUE(item->isEnabled());
        std::vector<Way> ways = {Way::kShortcut, Way::kMenuItem};
        if (c.button) ways.insert(ways.end(), {Way::kClick, Way::kAccessibleAction});
        for (const Way way : ways) {
            SCOPED_TRACE(static_cast<int>(way));
            const qsizetype before = Done(c.tool);
            switch (way) {
                case Way::kShortcut: QTest::keySequence(Edit(IDC_MMSI), c.key); break;
                case Way::kMenuItem: item->trigger(); break;
                case Way::kClick: button->click(); break;
                case Way::kAccessibleAction: {
                    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(button)->actionInterface();
                    ASSERT_NE(actions, nullptr);
                    const QString name = c.toggle ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction();
                    ASSERT_TRUE(actions->actionNames().contains(name));
                    actions->doAction(name);
                    break;
                }
            }
            // A press on a button is animated: its click comes a moment later.
            const qsizetype want = c.toggle ? (before == 0 ? 1 : 0) : before + 1;
            EXPECT_TRUE(QTest::qWaitFor([&] { return Done(c.tool) == want; }, 5000)) << "done " << Done(c.tool) << ", want " << want;
            if (c.toggle) {
                EXPECT_EQ(item->isChecked(), Done(c.tool) == 1);
                if (button != nullptr) {
                    EXPECT_EQ(button->isChecked(), Done(c.tool) == 1);
                }
            }
        }
        if (c.toggle) {
            EXPECT_EQ(Done(c.tool), 0) << "an even number of choices leaves it off";
        }
    }
}

// Share, which has nothing to share before Connect, is off and cannot be chosen until then, and
// off again at each disconnect; every other tool can be chosen at any time.
TEST_F(ChoosingToolsTest, OnlyShareWaitsForAConnection) {
    for (const bool connected : {false, true, false}) {
        SetConnected(connected);
        for (const ToolCase& c : kToolCases) {
            SCOPED_TRACE(c.name);
            const bool enabled = c.tool != Tool::kShare || connected;
            EXPECT_EQ(Tools().Action(c.tool)->isEnabled(), enabled);
            if (c.button) {
                EXPECT_EQ(Tools().Button(c.tool)->isEnabled(), enabled);
            }
        }
        if (connected) Tools().Button(Tool::kShare)->click();
        EXPECT_EQ(Tools().Share().Running(), connected);
    }
    EXPECT_FALSE(Tools().Button(Tool::kShare)->isChecked());
    EXPECT_FALSE(Tools().Action(Tool::kShare)->isChecked());
}

// A Share that cannot start says why in a box and shows itself off, whichever way it was chosen.
TEST_F(ChoosingToolsTest, AShareThatCannotStartIsShownOff) {
    setenv("VELMOR_SHARE", "nowhere:10110", 1);
    SetConnected(true);
    QPushButton* button = Tools().Button(Tool::kShare);
    QAction* item = Tools().Action(Tool::kShare);
    item->trigger();
    button->click();
    ASSERT_EQ(m_boxes.size(), 2u);
    for (const MessageBoxCall& box : m_boxes) {
        EXPECT_TRUE(box.text.startsWith(QString::fromUtf8("Share not started (未开始共享): VELMOR_SHARE: "))) << box.text.toStdString();
    }
    EXPECT_FALSE(Tools().Share().Running());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(item->isChecked());
}

// The row sits in the free end of the Read and Write row: inside the window, clear of every
// control of the form.
TEST_F(ToolsTest, TheRowOverlapsNoControlOfTheForm) {
    for (const ToolCase& c : kToolCases) {
        if (!c.button) continue;
        const QRect r = Tools().Button(c.tool)->geometry();
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(m_dlg->rect().contains(r));
        for (QWidget* control : m_dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (ControlIdOf(control) == 0 || control->inherits("QGroupBox")) continue;
            EXPECT_FALSE(r.intersects(control->geometry())) << control->objectName().toStdString();
        }
    }
}

TEST_F(ToolsTest, PanelsOpenInAColumnBesideTheFormWhichStaysAsItIs) {
    const QSize before = m_dlg->size();
    const QRect mmsi = m_dlg->GetDlgItem(IDC_MMSI)->geometry();
    const QRect write = m_dlg->GetDlgItem(IDC_WRITE)->geometry();

    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(Tools().Traffic()->isVisible());
    EXPECT_TRUE(Tools().Button(Tool::kTraffic)->isChecked());
    EXPECT_EQ(m_dlg->height(), before.height()) << "only sideways: a laptop's screen has no height to spare";
    EXPECT_GT(m_dlg->width(), before.width());
    EXPECT_GE(Tools().Traffic()->mapTo(m_dlg.get(), QPoint(0, 0)).x(), before.width()) << "beside the form";
    EXPECT_EQ(m_dlg->GetDlgItem(IDC_MMSI)->geometry(), mmsi);
    EXPECT_EQ(m_dlg->GetDlgItem(IDC_WRITE)->geometry(), write);

    // Status opens as a second tab, in front; Traffic stays open behind it.
    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Tools().PanelTabs()->count(), 2);
    EXPECT_EQ(Tools().PanelTabs()->currentWidget(), Tools().Status());
    EXPECT_TRUE(Tools().Button(Tool::kTraffic)->isChecked());
    EXPECT_EQ(m_dlg->height(), before.height());
    // The keyboard goes from tab to tab.
    Tools().Status()->Vessels()->setFocus();
    QTest::keyClick(Tools().Status()->Vessels(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Tools().PanelTabs()->currentWidget(), Tools().Traffic());

    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(Tools().Traffic()->isVisible());
    EXPECT_FALSE(Tools().Status()->isVisible());
    EXPECT_EQ(m_dlg->size(), before);
}

// Everything open at once: the window is no taller than the form, no wider than the form and
// the column's natural width, and nothing in it is clipped, squeezed or on top of another. The
// offscreen screen is narrow, so the column is at its narrowest here: the hardest case.
TEST_F(ToolsTest, WithEveryPanelOpenNothingIsClippedAndTheWindowKeepsTheFormsHeight) {
    const QSize before = m_dlg->size();
    Tools().ShowTraffic(true);
    Tools().ShowStatus(true);
    Tools().Hints()->Activate();
    QApplication::processEvents();
    EXPECT_EQ(m_dlg->height(), before.height());
    const DialogBaseUnits base = BaseUnitsOf(m_dlg->font());
    EXPECT_LE(m_dlg->width(), before.width() + UnitsToPixelsX(base, 330 + 7));
    for (const std::string& problem : LayoutProblems(*m_dlg)) ADD_FAILURE() << problem;
    // Each panel in turn in front.
    Tools().PanelTabs()->setCurrentWidget(Tools().Traffic());
    QApplication::processEvents();
    for (const std::string& problem : LayoutProblems(*m_dlg)) ADD_FAILURE() << problem;
}

// Each heading stays with what it names, whatever else the column holds: the hints alone, then
// with a panel under them.
TEST_F(ToolsTest, TheHintsHeadingSitsOnItsList) {
    Tools().Hints()->Activate();
    QApplication::processEvents();
    ASSERT_TRUE(Tools().Hints()->Title()->isVisible());
    for (const std::string& problem : LayoutProblems(*m_dlg)) ADD_FAILURE() << problem;
    Tools().ShowTraffic(true);
    QApplication::processEvents();
    for (const std::string& problem : LayoutProblems(*m_dlg)) ADD_FAILURE() << problem;
}

// The Tab cycle stays the form's; F6 goes round the areas: the form, TX Switch, Mode, the tool row
// (the arrows along it), each open panel, and back to the form.
TEST_F(ToolsTest, F6GoesRoundTheFormTheRadioGroupsTheToolRowAndThePanels) {
    QTest::keyClick(Focus(), Qt::Key_F6);
    EXPECT_EQ(FocusId(), IDC_TX_ON);
    QTest::keyClick(Focus(), Qt::Key_F6);
    EXPECT_EQ(FocusId(), IDC_SOTDMA);
    QTest::keyClick(Focus(), Qt::Key_F6);
    EXPECT_EQ(Focus(), Tools().Button(Tool::kFind));
    QTest::keyClick(Focus(), Qt::Key_Right);
    EXPECT_EQ(Focus(), Tools().Button(Tool::kTraffic));
    QTest::keyClick(Focus(), Qt::Key_Space);  // a focused button is pressed with Space
    EXPECT_TRUE(Tools().Traffic()->isVisible());
    QTest::keyClick(Focus(), Qt::Key_Left);
    QTest::keyClick(Focus(), Qt::Key_Left);
    EXPECT_EQ(Focus(), Tools().Button(Tool::kOpen)) << "the row wraps round";

    QTest::keyClick(Focus(), Qt::Key_F6);
    EXPECT_EQ(Focus(), Tools().Traffic()->View());
    QTest::keyClick(Focus(), Qt::Key_F6);
    EXPECT_EQ(FocusId(), IDC_MMSI);
}

// What a screen reader is told of a control of the form.
QAccessible::State StateOf(CvelmorDlg& dlg, int id) {
    return QAccessible::queryAccessibleInterface(dlg.GetDlgItem(id))->state();
}

// F6 lands on the button of each group that is on, the first when neither is, and changes no choice.
TEST_F(ToolsTest, F6LandsOnTheRadioButtonThatIsOn) {
    struct Case {
        const char* name;
        int txOn, txOff, so, cs;  // the buttons' states before F6
        int txLands, modeLands;
    };
    for (const Case& c : {Case{"the defaults", 1, 0, 1, 0, IDC_TX_ON, IDC_SOTDMA},
                          Case{"the second buttons on", 0, 1, 0, 1, IDC_TX_OFF, IDC_CSTDMA},
                          Case{"neither on", 0, 0, 0, 0, IDC_TX_ON, IDC_SOTDMA}}) {
        SCOPED_TRACE(c.name);
        const std::map<int, int> states = {{IDC_TX_ON, c.txOn}, {IDC_TX_OFF, c.txOff}, {IDC_SOTDMA, c.so}, {IDC_CSTDMA, c.cs}};
        for (const auto& [id, on] : states) m_dlg->CheckDlgButton(id, on);
        Edit(IDC_MMSI)->setFocus();
        for (const int lands : {c.txLands, c.modeLands}) {
            QTest::keyClick(Focus(), Qt::Key_F6);
            for (const auto& [id, on] : states) {
                SCOPED_TRACE(id);
                EXPECT_EQ(StateOf(*m_dlg, id).focused, id == lands);
                EXPECT_EQ(StateOf(*m_dlg, id).checked, on == 1);
            }
        }
    }
}

// In a group the arrows move between the two buttons and turn on the one they reach; Space turns
// on the focused one. Tab goes on to the next tab stop in template order.
TEST_F(ToolsTest, InARadioGroupTheArrowsChooseSpaceTurnsOnAndTabGoesOn) {
    QTest::keyClick(Focus(), Qt::Key_F6);
    ASSERT_EQ(FocusId(), IDC_TX_ON);
    struct Step {
        Qt::Key key;
        int lands;  // focused and on; the other button of the group off
        int other;
    };
    for (const Step& step : {Step{Qt::Key_Right, IDC_TX_OFF, IDC_TX_ON}, Step{Qt::Key_Up, IDC_TX_ON, IDC_TX_OFF},
                             Step{Qt::Key_Left, IDC_TX_OFF, IDC_TX_ON}, Step{Qt::Key_Down, IDC_TX_ON, IDC_TX_OFF}}) {
        SCOPED_TRACE(step.key);
        QTest::keyClick(Focus(), step.key);
        EXPECT_TRUE(StateOf(*m_dlg, step.lands).focused);
        EXPECT_TRUE(StateOf(*m_dlg, step.lands).checked);
        EXPECT_FALSE(StateOf(*m_dlg, step.other).checked);
    }
    EXPECT_TRUE(StateOf(*m_dlg, IDC_SOTDMA).checked) << "the other group is not touched";

    // Space, with the other button on and with neither on.
    for (const int otherOn : {1, 0}) {
        m_dlg->CheckDlgButton(IDC_TX_ON, 0);
        m_dlg->CheckDlgButton(IDC_TX_OFF, otherOn);
        QTest::keyClick(Focus(), Qt::Key_Space);
        EXPECT_TRUE(StateOf(*m_dlg, IDC_TX_ON).checked);
        EXPECT_FALSE(StateOf(*m_dlg, IDC_TX_OFF).checked);
    }

    struct TabCase {
        int from;
        Qt::KeyboardModifiers modifiers;
        int to;
    };
    for (const TabCase& c : {TabCase{IDC_TX_ON, Qt::NoModifier, IDC_GROUPID}, TabCase{IDC_TX_OFF, Qt::NoModifier, IDC_GROUPID},
                             TabCase{IDC_TX_ON, Qt::ShiftModifier, IDC_PORT}, TabCase{IDC_CSTDMA, Qt::NoModifier, IDC_VERSION},
                             TabCase{IDC_SOTDMA, Qt::ShiftModifier, IDC_GROUPID}}) {
        SCOPED_TRACE(c.from);
        m_dlg->GetDlgItem(c.from)->setFocus(Qt::ShortcutFocusReason);
        QTest::keyClick(Focus(), Qt::Key_Tab, c.modifiers);
        EXPECT_EQ(FocusId(), c.to);
    }
}

TEST_F(ToolsTest, RadioButtonsAreAnnouncedAsRadioButtonsOfTheirGroup) {
    struct Case {
        int id;
        const char* name;
        const char* group;
    };
    for (const Case& c : {Case{IDC_TX_ON, "TX_ON (开启发射)", "TX Switch(上报开关)"},
                          Case{IDC_TX_OFF, "TX_OFF (关闭发射)", "TX Switch(上报开关)"},
                          Case{IDC_SOTDMA, "SO-TDMA", "Mode(发射模式)"}, Case{IDC_CSTDMA, "CS-TDMA", "Mode(发射模式)"}}) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(c.id));
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->role(), QAccessible::RadioButton);
        EXPECT_EQ(radio->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(radio->text(QAccessible::Description), QString::fromUtf8(c.group));
        EXPECT_TRUE(radio->state().checkable);
        EXPECT_EQ(radio->state().checked, m_dlg->IsDlgButtonChecked(c.id) == 1);
        // The group's frame labels the button, so the group is said as the focus enters it.
        const auto labels = radio->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->role(), QAccessible::Grouping);
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), QString::fromUtf8(c.group));
    }
}

// Assistive technology's action turns the button on and the other of its group off, as a click.
TEST_F(ToolsTest, TheRadioButtonsActionSelectsItWithinItsGroup) {
    QAccessibleInterface* off = QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(IDC_TX_OFF));
    ASSERT_NE(off->actionInterface(), nullptr);
    ASSERT_TRUE(off->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    off->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_OFF), 1);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_ON), 0);
    EXPECT_TRUE(off->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(IDC_TX_ON))->state().checked);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_SOTDMA), 1) << "the other group is not touched";
}

TEST_F(ToolsTest, EveryNewControlHasAnAccessibleName) {
    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_T, Qt::ControlModifier);
    Tools().Hints()->Activate();
    for (QWidget* w : m_dlg->findChildren<QWidget*>()) {
        // The form's own controls (and their parts) are named by their labels.
        if (!w->isVisible() || ControlIdOf(w) != 0 || ControlIdOf(w->parentWidget()) != 0) continue;
        if ((w->focusPolicy() & Qt::ClickFocus) == 0) continue;  // what the keyboard cannot reach is read with its parent
        if (w->parentWidget() != nullptr && w->parentWidget()->inherits("QAbstractScrollArea")) continue;  // a view's viewport
        SCOPED_TRACE(w->metaObject()->className() + std::string(" ") + w->objectName().toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    }
}

}  // namespace
