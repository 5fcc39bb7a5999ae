// The Traffic panel's line on its own: what Enter does, and the history Up and Down go through.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "tools/console_line.h"

namespace {

TEST(ConsoleLine, EnterIsConsumedAndTheHistoryKeepsTheLastHundredDistinctSentences) {
    QWidget parent;
    ConsoleLine line(&parent);
    QSignalSpy submitted(&line, &ConsoleLine::submitted);
    line.setText(QStringLiteral("PAMC,Q,VER,"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(&line, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "Enter would go on to the dialog";
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted[0][0].toString(), QStringLiteral("PAMC,Q,VER,"));

    for (int i = 0; i < 105; ++i) line.Remember(QStringLiteral("S%1").arg(i));
    line.Remember(QStringLiteral("S50"));  // again: moves to the end, once
    line.Remember(QString());              // nothing sent, nothing kept
    ASSERT_EQ(line.History().size(), ConsoleLine::kHistory);
    EXPECT_EQ(line.History().front(), QStringLiteral("S5"));
    EXPECT_EQ(line.History().back(), QStringLiteral("S50"));
    EXPECT_EQ(std::count(line.History().begin(), line.History().end(), QStringLiteral("S50")), 1);

    line.setText(QStringLiteral("half typed"));
    QTest::keyClick(&line, Qt::Key_Up);
    EXPECT_EQ(line.text(), QStringLiteral("S50"));
    QTest::keyClick(&line, Qt::Key_Up);
    EXPECT_EQ(line.text(), QStringLiteral("S104"));
    for (int i = 0; i < 200; ++i) QTest::keyClick(&line, Qt::Key_Up);
    EXPECT_EQ(line.text(), QStringLiteral("S5")) << "the oldest kept, and no further";
    for (int i = 0; i < 200; ++i) QTest::keyClick(&line, Qt::Key_Down);
    EXPECT_EQ(line.text(), QStringLiteral("half typed")) << "back to what was being typed";
}

}  // namespace
