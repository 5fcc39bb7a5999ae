// The tools beside the form: the tool row, its shortcuts and window-menu items, the keyboard's way
// to the row, the column of panels beside the form, and what assistive technology is told.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <map>

#include "form/dialog_units.h"
#include "tools/dialog_tools.h"
#include "tools/form_hints.h"
#include "tools/status_panel.h"
#include "tools/traffic_panel.h"
#include "support/dialog_fixture.h"
#include "support/layout_check.h"

namespace {

class ToolsTest : public DialogTest {
protected:
    DialogTools& Tools() const { return *m_dlg->Tools(); }
    QWidget* Focus() const { return QApplication::focusWidget(); }
};

constexpr Tool kAllTools[] = {Tool::kFind, Tool::kTraffic, Tool::kSave, Tool::kOpen};

TEST_F(ToolsTest, EachToolHasAButtonAnItemInTheWindowMenuAShortcutAndAnAccessibleName) {
    const QList<QAction*> menu = m_dlg->GetSystemMenu()->actions();
    const std::map<Tool, QKeySequence> keys = {{Tool::kFind, QKeySequence(Qt::CTRL | Qt::Key_F)},
                                               {Tool::kTraffic, QKeySequence(Qt::CTRL | Qt::Key_T)},
                                               {Tool::kSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
                                               {Tool::kOpen, QKeySequence(Qt::CTRL | Qt::Key_O)}};
    for (Tool tool : kAllTools) {
        QPushButton* button = Tools().Button(tool);
        QAction* action = Tools().Action(tool);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(action, nullptr);
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_TRUE(button->accessibleDescription().contains(keys.at(tool).toString()));
        EXPECT_EQ(action->shortcut(), keys.at(tool));
        EXPECT_TRUE(menu.contains(action));
        EXPECT_TRUE(m_dlg->actions().contains(action)) << "the shortcut works with the menu closed";
    }
    // The About item stays last, after its separator.
    EXPECT_TRUE(menu[menu.size() - 2]->isSeparator());
    EXPECT_EQ(menu.back()->text(), QString::fromUtf8("关于 velmor(&A)..."));
}

// The row sits in the free end of the Read and Write row: inside the window, clear of every
// control of the form.
TEST_F(ToolsTest, TheRowOverlapsNoControlOfTheForm) {
    for (Tool tool : kAllTools) {
        const QRect r = Tools().Button(tool)->geometry();
        SCOPED_TRACE(Tools().Button(tool)->text().toStdString());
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
