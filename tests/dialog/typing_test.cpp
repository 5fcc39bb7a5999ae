// What the keyboard, the input method and the clipboard may put into the boxes.
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>

#include "support/dialog_fixture.h"

namespace {

class TypingTest : public DialogTest {
protected:
    // Clicks each character of `keys` into the box, as typing does.
    QString Type(int id, const char* keys) {
        FormEdit* edit = Edit(id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(keys));
        return edit->text();
    }
    // Commits `text` through the input method, as a Chinese input method does.
    QString Commit(int id, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(Edit(id), &event);
        return Text(id);
    }
    QString Paste(int id, const QString& clip) {
        QGuiApplication::clipboard()->setText(clip);
        Edit(id)->setFocus();
        Edit(id)->selectAll();
        QTest::keyClick(Edit(id), Qt::Key_V, Qt::ControlModifier);
        return Text(id);
    }
};

TEST_F(TypingTest, KeyboardFilters) {
    struct Case {
        int id;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {IDC_NAME, "ship one", "SHIP ONE"},             // upper case
        {IDC_CALLSIGN, "bx4ab", "BX4AB"},               // upper case
        {IDC_MMSI, "41a2b", "412"},                     // digits only: letters refused
        {IDC_DIM_A, "-12", "12"},                       // digits only: no sign either
        {IDC_CALLSIGN, "abcdefgh", "ABCDEFG"},          // the 8th byte is refused
        {IDC_NAME, "abcdefghijklmnopqrstu", "ABCDEFGHIJKLMNOPQRST"},  // the 21st byte is refused
        {IDC_VERSION, "1.2", "12"},                     // digits only, and never read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(Type(c.id, c.keys), QString::fromUtf8(c.shown));
    }
}

// Alt with a letter is a menu key: it types nothing, whatever the box.
TEST_F(TypingTest, AltLettersTypeNothing) {
    for (int id : {IDC_NAME, IDC_MMSI}) {
        SCOPED_TRACE(id);
        SetText(id, QStringLiteral("7"));
        QTest::keyClick(Edit(id), Qt::Key_A, Qt::AltModifier);
        QTest::keyClick(Edit(id), Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(Text(id), QStringLiteral("7"));
    }
}

// A Chinese character counts two bytes; characters without a code page 936 form are refused.
TEST_F(TypingTest, InputMethodTextCountsInCodePage936) {
    SetText(IDC_NAME, QString());
    EXPECT_EQ(Commit(IDC_NAME, QString::fromUtf8("远洋")), QString::fromUtf8("远洋"));
    EXPECT_EQ(Commit(IDC_NAME, QString::fromUtf8("😀")), QString::fromUtf8("远洋"));
    EXPECT_EQ(Commit(IDC_NAME, QStringLiteral("abcdefghijklmno")), QString::fromUtf8("远洋ABCDEFGHIJKLMNO"));  // 19
    EXPECT_EQ(Commit(IDC_NAME, QString::fromUtf8("号")), QString::fromUtf8("远洋ABCDEFGHIJKLMNO"));    // would be 21
    EXPECT_EQ(Commit(IDC_NAME, QStringLiteral("p")), QString::fromUtf8("远洋ABCDEFGHIJKLMNOP"));      // 20
    EXPECT_EQ(Commit(IDC_MMSI, QString::fromUtf8("１２")), QStringLiteral("0"));  // full-width digits refused
}

TEST_F(TypingTest, PasteIsNotDigitFilteredButKeepsLimitsAndCase) {
    EXPECT_EQ(Paste(IDC_MMSI, QStringLiteral("12AB")), QStringLiteral("12AB"));
    EXPECT_EQ(Paste(IDC_NAME, QStringLiteral("first line\r\nsecond")), QStringLiteral("FIRST LINE"));
    EXPECT_EQ(Paste(IDC_CALLSIGN, QString::fromUtf8("呼号呼号")), QString::fromUtf8("呼号呼"));  // 6 of 7 bytes
    EXPECT_EQ(Paste(IDC_CALLSIGN, QString::fromUtf8("a😀b")), QStringLiteral("AB"));
}

// The name and the call sign go into a sentence as they are, so what would end their field there
// is refused as a character without a code page 936 form is: typed, committed or pasted.
TEST_F(TypingTest, TextBoxesRefuseWhatWouldEndTheirFieldInTheSentence) {
    for (int id : {IDC_NAME, IDC_CALLSIGN}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Type(id, "a,*$!\\^~1"), QStringLiteral("A1"));
        EXPECT_EQ(Commit(id, QStringLiteral("b^")), QStringLiteral("A1"));
        EXPECT_EQ(Paste(id, QStringLiteral("a,9*9\\$!^~b")), QStringLiteral("A99B"));
        EXPECT_EQ(Paste(id, QString::fromUtf8("乗，～")), QString::fromUtf8("乗，～"));  // code page 936 punctuation goes
    }
    EXPECT_EQ(Paste(IDC_MMSI, QStringLiteral("1,2")), QStringLiteral("1,2")) << "a number box is read up to its digits";
}

TEST_F(TypingTest, TextSetByTheProgramIsNotFiltered) {
    ASSERT_TRUE(m_dlg->SetDlgItemText(IDC_CALLSIGN, "abcdefghij"));
    EXPECT_EQ(Text(IDC_CALLSIGN), QStringLiteral("abcdefghij"));
    ASSERT_TRUE(m_dlg->SetDlgItemText(IDC_MMSI, "12AB"));
    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("12AB"));
}

}  // namespace
