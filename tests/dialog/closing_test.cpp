// Enter, Escape and the close box.
#include <QPushButton>
#include <QSignalSpy>

#include "support/dialog_fixture.h"

namespace {

using ClosingTest = DialogTest;

TEST_F(ClosingTest, EnterWithAValidFormRunsTheExchangeAndCloses) {
    SetText(IDC_MMSI, QStringLiteral("413000001"));
    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_Return);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
    // The typed number has reached the member, which shows that the form was read before the
    // dialog closed.
    EXPECT_EQ(m_dlg->m_nMMSI, 413000001);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(m_dlg->IsStopping());  // the receive thread has ended with the dialog
}

TEST_F(ClosingTest, EnterWithAnInvalidFormOnlyShowsThePrompt) {
    SetText(IDC_NAME, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // The keypad's Enter is a key code of its own, Key_Enter rather than Key_Return, and must act
    // the same way. It is pressed in the IMO box, so the focus found on the name box below was
    // moved there by the failed exchange.
    QTest::keyClick(Edit(IDC_IMO), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(m_dlg->isVisible());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QString::fromUtf8("输入的字符请不要多于 20 个。"));
    EXPECT_EQ(FocusId(), IDC_NAME);
}

TEST_F(ClosingTest, EnterInThePortListRunsTheExchangeToo) {
    // An empty MMSI makes the exchange fail, so the prompt shows that Enter started one.
    SetText(IDC_MMSI, QString());
    m_dlg->GetDlgItem(IDC_PORT)->setFocus();
    // The key goes to the widget that really holds the focus, which need not be the control
    // setFocus was called on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(m_dlg->isVisible());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(FocusId(), IDC_MMSI);
}

// A radio button is no push button: Enter there is the dialog's OK, with the choice the arrows made.
TEST_F(ClosingTest, EnterOnARadioButtonRunsTheExchangeAndCloses) {
    m_dlg->GetDlgItem(IDC_TX_ON)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_EQ(FocusId(), IDC_TX_OFF);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg->m_nTxSwitch, 1);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ClosingTest, EnterOnAPushButtonClicksIt) {
    auto* read = qobject_cast<QPushButton*>(m_dlg->GetDlgItem(IDC_READ));
    QSignalSpy clicked(read, &QPushButton::clicked);
    SetText(IDC_MMSI, QString());  // invalid, but no exchange runs
    read->setFocus();
    QTest::keyClick(read, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(m_dlg->isVisible());
    // Read ran (disconnected), and no validation prompt came before it.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("Serial is not connect!"));
}

TEST_F(ClosingTest, EscapeAndTheCloseBoxCloseWithoutAnExchange) {
    // This text would bring up a prompt if either way of closing ran the exchange.
    SetText(IDC_MMSI, QString());
    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_Escape);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);

    m_dlg->show();
    m_dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
    // Overwrites the Rejected left by Escape, so the check after close cannot pass on the old
    // result.
    m_dlg->setResult(-1);
    m_dlg->close();
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
