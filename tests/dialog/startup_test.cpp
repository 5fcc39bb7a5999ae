// The dialog right after start: the form the template describes, filled by the first exchange.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

#include "form/dialog_units.h"
#include "form/form_template.h"
#include "support/dialog_fixture.h"
#include "link/port_map.h"

namespace {

using StartupTest = DialogTest;

TEST_F(StartupTest, ShowsTheInitialForm) {
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Brintel Quaymate"));
    // These boxes show numbers, so the first exchange fills them with "0" rather than leaving them
    // blank; the next loop covers the boxes that start empty.
    for (int id : {IDC_MMSI, IDC_IMO, IDC_DIM_A, IDC_DIM_B, IDC_DIM_C, IDC_DIM_D, IDC_SHIPTYPE, IDC_GROUPID, IDC_SART}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Text(id), QStringLiteral("0"));
    }
    for (int id : {IDC_NAME, IDC_CALLSIGN, IDC_VERSION}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Text(id), QString());
    }
    // Each radio pair is checked from both sides, so a pair with both buttons on, or neither,
    // fails.
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_ON), 1);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_OFF), 0);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_SOTDMA), 1);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_CSTDMA), 0);
    EXPECT_EQ(ControlText(m_dlg->GetDlgItem(IDC_CONNECT)), QString::fromUtf8("NOT Connect(未连接)"));

    // Fatal on purpose: the lines below dereference this pointer.
    ASSERT_NE(m_dlg->m_comboPort, nullptr);
    EXPECT_EQ(m_dlg->m_comboPort, m_dlg->GetDlgItem(IDC_PORT));
    EXPECT_EQ(m_dlg->m_comboPort->count(), 20);
    EXPECT_EQ(m_dlg->GetPortSelection(), 0);
    EXPECT_EQ(m_dlg->m_comboPort->currentText(), QStringLiteral("COM1"));

    // TabOrderIsTemplateOrder starts from this focus, so moving it shifts the whole expected list
    // there.
    EXPECT_EQ(FocusId(), IDC_MMSI);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(StartupTest, WindowMenuEndsWithTheAboutItemAfterASeparator) {
    const QList<QAction*> items = m_dlg->GetSystemMenu()->actions();
    // Stops the test before items[size - 2] could index below zero on a shorter menu.
    ASSERT_GE(items.size(), 2);
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    EXPECT_EQ(items.back()->text(), QString::fromUtf8("关于 velmor(&A)..."));
}

TEST_F(StartupTest, PortListKeepsNumericOrderAndShowsEntriesWithoutTheLineFeed) {
    struct Case {
        int index;
        const char* shown;
    };
    // Index 1 and index 9 tell the orders apart: sorted as text, COM10 would follow COM1 directly
    // and take index 1 from COM2.
    for (const Case& c : {Case{0, "COM1"}, Case{1, "COM2"}, Case{9, "COM10"}, Case{10, "COM11"}, Case{19, "COM20"}}) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(m_dlg->m_comboPort->itemText(c.index), QString::fromLatin1(c.shown));
        // The entry keeps a trailing line feed that the box must not show, so the two texts differ
        // by exactly that character.
        EXPECT_EQ(m_dlg->GetPortEntryText(c.index), std::string(c.shown) + "\n");
        // List indexes count from 0 and ports from 1: index 9 is COM10, so its tooltip is the path
        // of port 10.
        EXPECT_EQ(m_dlg->m_comboPort->itemData(c.index, Qt::ToolTipRole).toString(),
                  QString::fromStdString(ComDevicePath(c.index + 1)));
    }
}

TEST_F(StartupTest, PortSelectionFollowsTheBoxText) {
    QComboBox* combo = m_dlg->m_comboPort;
    EXPECT_EQ(combo->toolTip(), QString::fromStdString(ComDevicePath(1)));
    combo->setCurrentIndex(9);
    EXPECT_EQ(combo->toolTip(), QString::fromStdString(ComDevicePath(10)));
    EXPECT_EQ(m_dlg->GetPortSelection(), 9);
    // setEditText leaves the combo's current index at 9, so a result of 2 can only come from
    // matching the text, and without regard to case.
    combo->setEditText(QStringLiteral("com3"));  // typed: names entry 2
    EXPECT_EQ(m_dlg->GetPortSelection(), 2);
    // Text that names no entry gives -1, not the last valid selection.
    combo->setEditText(QStringLiteral("COM99"));
    EXPECT_EQ(m_dlg->GetPortSelection(), -1);
}

// Tab visits the tab stops in template order; radio buttons, labels and group boxes are skipped.
TEST_F(StartupTest, TabOrderIsTemplateOrder) {
    // Focus starts on IDC_MMSI, so the list begins with the stop after it and ends with IDC_MMSI:
    // 16 Tabs go once round and prove that the order wraps.
    const std::vector<int> expected = {IDC_READ, IDC_WRITE,  IDC_CALLSIGN, IDC_IMO,   IDC_NAME,    IDC_SHIPTYPE,
                                       IDC_DIM_A, IDC_DIM_B, IDC_DIM_C,    IDC_DIM_D, IDC_CONNECT, IDC_PORT,
                                       IDC_GROUPID, IDC_VERSION, IDC_SART, IDC_MMSI};
    std::vector<int> visited;
    for (size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(FocusId());
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(StartupTest, ControlsCarryTheirIdsNamesAndLabels) {
    for (const ControlSpec& row : kMainDialogTemplate.controls) {
        // IDC_STATIC is shared by controls that need no id of their own, so looking one up by it
        // could not single out this row.
        if (row.id == IDC_STATIC) continue;
        SCOPED_TRACE(row.name);
        QWidget* control = m_dlg->GetDlgItem(row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->objectName(), QString::fromUtf8(row.name));
        // The reverse lookup: the widget must lead back to the id that found it.
        EXPECT_EQ(ControlIdOf(control), row.id);
    }
    struct Named {
        int id;
        const char* label;
    };
    // Labels are compared exactly, uneven spaces around the brackets included.
    for (const Named& n : {Named{IDC_MMSI, "MMSI Number (MMSI 编号)"}, Named{IDC_SART, "SART Number (SART 编号)"},
                           Named{IDC_GROUPID, "Tracking Group ID(网位仪组编号)"}, Named{IDC_DIM_D, "Distance D (距离D)"},
                           Named{IDC_VERSION, "Version( 版本号)"}, Named{IDC_PORT, "Serial port"}}) {
        SCOPED_TRACE(n.label);
        EXPECT_EQ(m_dlg->GetDlgItem(n.id)->accessibleName(), QString::fromUtf8(n.label));
    }
}

// Places and sizes follow the dialog font's base units; the picture keeps its bitmap's size.
TEST_F(StartupTest, GeometryComesFromDialogUnits) {
    const DialogBaseUnits base = BaseUnitsOf(m_dlg->font());
    // With a zero base unit, expected and actual sizes could both collapse to 0 and agree without
    // proving anything.
    ASSERT_GT(base.cx, 0);
    ASSERT_GT(base.cy, 0);
    // A horizontal unit is a quarter of cx and a vertical one an eighth of cy. With cx 7 and cy
    // 14, 399 by 349 units become 698 by 611 pixels (698.25 and 610.75 rounded).
    EXPECT_EQ(m_dlg->size(), QSize(MulDiv(399, base.cx, 4), MulDiv(349, base.cy, 8)));
    EXPECT_EQ(m_dlg->GetDlgItem(IDC_MMSI)->geometry(), UnitsToPixels(base, 131, 69, 159, 14));
    EXPECT_EQ(m_dlg->GetDlgItem(IDC_SOTDMA)->geometry(), UnitsToPixels(base, 152, 287, 46, 10));

    const QLabel* picture = nullptr;
    // The picture is recognised by having a pixmap, not by an id; if several labels had one, the
    // last would be kept.
    for (const QLabel* label : m_dlg->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) picture = label;
    }
    ASSERT_NE(picture, nullptr);
    // The size is in plain pixels and stays the same under any font, while the position below
    // scales with the base units.
    EXPECT_EQ(picture->size(), QSize(250, 120));
    EXPECT_EQ(picture->pos(), UnitsToPixels(base, 141, 178, 0, 0).topLeft());
}

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    };
    // In order: 229.25 goes down to 229, 24.5 up to 25, 2.5 to 3, -2.5 to -3 and 2.25 to 2. A zero
    // divisor gives 0 instead of dividing.
    for (const Case& c : {Case{131, 7, 4, 229}, Case{14, 14, 8, 25}, Case{10, 1, 4, 3}, Case{-10, 1, 4, -3},
                          Case{9, 1, 4, 2}, Case{5, 3, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.a << "*" << c.b << "/" << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

}  // namespace
