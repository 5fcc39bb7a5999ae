// Hints beside the boxes: a marker next to each box with a hint, the hint as the box's accessible
// description, every hint as text in the column beside the form; never a box, never a refusal.
#include <QLabel>
#include <QListWidget>

#include "tools/dialog_tools.h"
#include "tools/form_hints.h"
#include "support/dialog_fixture.h"

namespace {

// Drives the hints through the real dialog: a test changes a box, by simulated keys or by setting
// its text, then reads the hints back from the marker, the box's accessible description and the
// list. The checks follow the change without a wait, so the hints have to be up to date by the
// time the change returns. Most tests also check that m_boxes stayed empty, since a hint must not
// interrupt the user.
class HintsTest : public DialogTest {
protected:
    FormHints& Hints() const { return *m_dlg->Tools()->Hints(); }
    QLabel* Marker(int id) const { return Hints().Marker(id); }
    QStringList ListTexts() const {
        QStringList texts;
        for (int i = 0; i < Hints().List()->count(); ++i) texts << Hints().List()->item(i)->text();
        return texts;
    }
    // Reads the hint records, not their wording. False means either no hint for the field or only
    // milder ones, so a test that needs a hint to be there has to check the marker or the text as
    // well.
    bool Warned(std::string_view field) const {
        for (const FieldHint& h : Hints().Hints()) {
            if (h.field == field && h.severity == HintSeverity::kWarning) return true;
        }
        return false;
    }
    // Selecting everything first makes the first key replace the old content; otherwise 12345
    // would be added to the 0 the box starts with.
    void Type(int id, const char* keys) {
        Edit(id)->setFocus();
        Edit(id)->selectAll();
        QTest::keyClicks(Edit(id), QString::fromUtf8(keys));
    }
};

TEST_F(HintsTest, NoneBeforeTheFormHoldsAnything) {
    EXPECT_FALSE(Hints().Active());
    EXPECT_FALSE(Hints().List()->isVisible());
    EXPECT_FALSE(Marker(IDC_MMSI)->isVisible()) << "the start's 0 is nobody's MMSI yet";
}

TEST_F(HintsTest, TypingAnImplausibleMmsiShowsAWarningBesideTheBoxAndInTheColumnBesideTheForm) {
    // Taken before typing, because the column that opens with the first hint widens the window;
    // widthBefore then marks where the form ends.
    const int heightBefore = m_dlg->height();
    const int widthBefore = m_dlg->width();
    Type(IDC_MMSI, "12345");

    QLabel* marker = Marker(IDC_MMSI);
    ASSERT_TRUE(marker->isVisible());
    const QRect box = m_dlg->GetDlgItem(IDC_MMSI)->geometry();
    // QRect::right() is left + width - 1, so a marker that touches the box is 1 pixel away; up to
    // 8 passes.
    EXPECT_LE(std::abs(marker->geometry().left() - box.right()), 8) << "right beside its box";
    EXPECT_TRUE(marker->toolTip().contains(QStringLiteral("12345 has 5 digits; an MMSI has nine")));
    EXPECT_TRUE(marker->toolTip().contains(QString::fromUtf8("MMSI 应为 9 位数字")));
    EXPECT_EQ(Edit(IDC_MMSI)->accessibleDescription(), marker->toolTip());

    ASSERT_TRUE(Hints().List()->isVisible());
    EXPECT_TRUE(ListTexts().contains(QString::fromUtf8(
        "MMSI Number: 12345 has 5 digits; an MMSI has nine — MMSI 应为 9 位数字，12345 有 5 位")));
    EXPECT_EQ(m_dlg->height(), heightBefore);
    // The list's own x is relative to its parent, so it is mapped to the dialog before it is
    // compared with the form's old width.
    EXPECT_GE(Hints().List()->mapTo(m_dlg.get(), QPoint(0, 0)).x(), widthBefore) << "beside the form";

    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("12345")) << "never refused";
    EXPECT_TRUE(m_boxes.empty()) << "never a box";
    EXPECT_EQ(FocusId(), IDC_MMSI) << "never takes the focus";

    Type(IDC_MMSI, "412345670");
    EXPECT_FALSE(Warned("mmsi"));
    EXPECT_TRUE(marker->isVisible()) << "a plausible MMSI still says what it is";
    EXPECT_TRUE(marker->toolTip().contains(QStringLiteral("ship station")));
}

// What each box's value makes the hints say, the form otherwise as at start.
TEST_F(HintsTest, FollowEachBox) {
    struct Case {
        int id;
        const char* text;
        const char* field;
        bool warning;
        const char* says;
    };
    // The IMO pair differs only in the check digit: 9×7 + 0×6 + 7×5 + 4×4 + 7×3 + 2×2 = 139, so
    // the last digit must be 9. A null "says" leaves only the warning flag checked.
    const Case cases[] = {
        {IDC_IMO, "9074729", "imo", false, nullptr},
        {IDC_IMO, "9074728", "imo", true, "check digit should be 9"},
        {IDC_SART, "970123456", "sartNumber", false, "AIS-SART"},
        {IDC_SART, "412345678", "sartNumber", true, "starting with 970"},
        {IDC_SHIPTYPE, "70", "shipType", false, nullptr},
        {IDC_DIM_C, "70", "dimC", true, "cannot be sent"},
        {IDC_NAME, "海星", "name", true, "cannot be sent over the air"},
        {IDC_CALLSIGN, "bx1", "callSign", true, "lower case is sent as upper case"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        SetText(c.id, QString::fromUtf8(c.text));
        EXPECT_EQ(Warned(c.field), c.warning);
        if (c.says != nullptr) {
            EXPECT_TRUE(Edit(c.id)->accessibleDescription().contains(QString::fromUtf8(c.says)));
        }
        // Back to a neutral value, so that the next case meets no leftover hint: empty for the two
        // text boxes, 0 for the numeric ones.
        SetText(c.id, c.id == IDC_NAME || c.id == IDC_CALLSIGN ? QString() : QStringLiteral("0"));
    }
    EXPECT_TRUE(m_boxes.empty());
}

// A box that holds no number says nothing about its value; the exchange speaks for it at Write.
TEST_F(HintsTest, ABoxWithoutANumberHasNoHint) {
    SetText(IDC_MMSI, QString());
    // This second box keeps the hints active, which shows that the MMSI is silent because of its
    // own content and not because all hints are off.
    SetText(IDC_DIM_C, QStringLiteral("70"));
    EXPECT_TRUE(Hints().Active());
    EXPECT_FALSE(Marker(IDC_MMSI)->isVisible());
    EXPECT_TRUE(Marker(IDC_DIM_C)->isVisible());
    for (const FieldHint& h : Hints().Hints()) EXPECT_NE(h.field, "mmsi");
}

TEST_F(HintsTest, ChoosingAHintTakesTheKeyboardToItsBox) {
    SetText(IDC_DIM_C, QStringLiteral("70"));
    QListWidget* list = Hints().List();
    // Found by its label, since its row depends on which other hints are listed.
    QListWidgetItem* dimC = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(QStringLiteral("Distance C"))) dimC = list->item(i);
    }
    ASSERT_NE(dimC, nullptr);
    // The focus has to leave the form first, or finding it on the box afterwards would prove
    // nothing.
    list->setFocus();
    list->setCurrentItem(dimC);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(FocusId(), IDC_DIM_C);
    EXPECT_TRUE(m_boxes.empty()) << "Enter in the list chose the hint, it did not close the dialog";
}

}  // namespace
