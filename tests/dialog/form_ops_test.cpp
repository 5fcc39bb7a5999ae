// The form operations that the commands and the receive thread use.
#include <QLineEdit>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <thread>

#include "dialog/commands.h"
#include "support/dialog_fixture.h"

namespace {

using FormOpsTest = DialogTest;

TEST_F(FormOpsTest, GetDlgItemTextNeverSplitsADoubleByteCharacter) {
    struct Case {
        const char* text;
        int n;
        const char* copied;
    };
    const Case cases[] = {
        {"ABCDEF", 4, "ABC"},
        {"ABCDEF", 7, "ABCDEF"},
        {"ABCDEF", 1, ""},
        {"中文", 5, "\xD6\xD0\xCE\xC4"},
        {"中文", 4, "\xD6\xD0"},  // three bytes would end inside the second character
        {"中文", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " n=" << c.n);
        SetText(IDC_NAME, QString::fromUtf8(c.text));
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        const int copied = m_dlg->GetDlgItemText(IDC_NAME, buffer, c.n);
        EXPECT_EQ(copied, static_cast<int>(std::strlen(c.copied)));
        EXPECT_STREQ(buffer, c.copied);
        EXPECT_EQ(buffer[c.n], 'x');  // nothing written past n
    }
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(m_dlg->GetDlgItemText(IDC_NAME, buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(m_dlg->GetDlgItemText(9999, buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(FormOpsTest, SetDlgItemTextTakesCodePage936Bytes) {
    ASSERT_TRUE(m_dlg->SetDlgItemText(IDC_NAME, "\xD4\xB6\xD1\xF3"));
    EXPECT_EQ(Text(IDC_NAME), QString::fromUtf8("远洋"));
    ASSERT_TRUE(m_dlg->SetDlgItemText(IDC_NAME, std::string_view("A\xFF" "B", 3)));  // not code page 936
    EXPECT_EQ(Text(IDC_NAME), QString::fromUtf8("A\xEF\xBF\xBD" "B"));
    ASSERT_TRUE(m_dlg->SetDlgItemText(IDC_CONNECT, "Connected(\xD2\xD1\xC1\xAC\xBD\xD3)"));
    EXPECT_EQ(ControlText(m_dlg->GetDlgItem(IDC_CONNECT)), QString::fromUtf8("Connected(已连接)"));
    EXPECT_FALSE(m_dlg->SetDlgItemText(9999, "x"));
}

// Turning one radio button on or off leaves the other alone; a click turns the other off, and
// the two groups are independent.
TEST_F(FormOpsTest, RadioButtonsByIdAndByClick) {
    m_dlg->CheckDlgButton(IDC_TX_OFF, 1);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_ON), 1);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_OFF), 1);
    m_dlg->CheckDlgButton(IDC_TX_ON, 0);
    m_dlg->CheckDlgButton(IDC_TX_OFF, 0);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_ON) + m_dlg->IsDlgButtonChecked(IDC_TX_OFF), 0);

    QTest::mouseClick(m_dlg->GetDlgItem(IDC_TX_OFF), Qt::LeftButton);
    QTest::mouseClick(m_dlg->GetDlgItem(IDC_TX_OFF), Qt::LeftButton);  // stays on
    QTest::mouseClick(m_dlg->GetDlgItem(IDC_CSTDMA), Qt::LeftButton);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_ON), 0);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_OFF), 1);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_SOTDMA), 0);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_CSTDMA), 1);
    QTest::mouseClick(m_dlg->GetDlgItem(IDC_TX_ON), Qt::LeftButton);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_OFF), 0);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_CSTDMA), 1);
}

// From another thread each update runs on the user-interface thread, in order, and the caller
// returns only when it is done.
TEST_F(FormOpsTest, UpdatesFromAnotherThreadRunInOrderOnTheUiThread) {
    QStringList seen;
    QObject::connect(Edit(IDC_GROUPID), &QLineEdit::textChanged, m_dlg.get(), [&seen](const QString& text) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        seen << text;
    });
    std::atomic<bool> finished{false};
    std::vector<std::string> readBack;
    std::thread worker([&] {
        for (const char* text : {"001", "002", "003"}) {
            m_dlg->SetDlgItemText(IDC_GROUPID, text);
            char buffer[8];
            m_dlg->GetDlgItemText(IDC_GROUPID, buffer, sizeof buffer);
            readBack.emplace_back(buffer);
        }
        m_dlg->CheckDlgButton(IDC_TX_ON, 0);
        m_dlg->CheckDlgButton(IDC_TX_OFF, 1);
        finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 10000));
    worker.join();
    EXPECT_EQ(seen, QStringList({"001", "002", "003"}));
    EXPECT_EQ(readBack, (std::vector<std::string>{"001", "002", "003"}));
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_ON), 0);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_OFF), 1);
}

TEST_F(FormOpsTest, MessageBoxFromAnotherThreadIsShownOnTheUiThread) {
    SetMessageBoxHook([this](QWidget* owner, const MessageBoxCall& call) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_EQ(owner, m_dlg.get());
        m_boxes.push_back(call);
        return IDOK;
    });
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = m_dlg->MessageBox(QStringLiteral("Successful Reading!")); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() != 0; }, 10000));
    worker.join();
    EXPECT_EQ(answer.load(), IDOK);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("Successful Reading!"));
    EXPECT_EQ(m_boxes[0].icon, MsgIcon::None);

    m_dlg->AfxMessageBox(QStringLiteral("Open Failure!!\n"), MsgIcon::None);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].icon, MsgIcon::Exclamation);
}

// The user-interface thread never runs the posted update here; stopping the receive side must
// still release the waiting caller, so that closing cannot deadlock.
TEST_F(FormOpsTest, StoppingReleasesACallerWaitingForTheUiThread) {
    std::atomic<bool> returned{false};
    std::atomic<bool> set{true};
    const int waitedBefore = m_dlg->UiCallsThatWaited();
    std::thread worker([&] {
        set = m_dlg->SetDlgItemText(IDC_MMSI, "123");
        returned = true;
    });
    // The event loop does not run here, so once counted the caller is blocked in its wait.
    while (m_dlg->UiCallsThatWaited() == waitedBefore) std::this_thread::yield();
    EXPECT_FALSE(returned.load());
    m_dlg->Shutdown();
    worker.join();  // hangs here if the wait is not released
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(set.load()) << "the caller learns that its update was not made";
    QCoreApplication::processEvents();
    EXPECT_NE(Text(IDC_MMSI), QStringLiteral("123")) << "an update whose caller was released never runs later";

    // Once the dialog has ended, a call returns at once without running.
    std::thread([&] { set = m_dlg->SetDlgItemText(IDC_MMSI, "456"); }).join();
    EXPECT_FALSE(set.load());
    QCoreApplication::processEvents();
    EXPECT_NE(Text(IDC_MMSI), QStringLiteral("456"));
}

// Calls that other threads post while this thread is busy run once it is free, every one of them
// (none dropped or merged) and in the order they were posted.
TEST_F(FormOpsTest, CallsPostedWhileTheUiThreadIsBusyAllRunInPostingOrder) {
    QStringList seen;
    QObject::connect(Edit(IDC_GROUPID), &QLineEdit::textChanged, m_dlg.get(), [&seen](const QString& text) { seen << text; });
    const int waitedBefore = m_dlg->UiCallsThatWaited();
    std::atomic<int> done{0};
    std::vector<std::thread> callers;
    const QStringList texts = {"001", "002", "003", "004"};
    for (const QString& text : texts) {
        callers.emplace_back([this, &done, bytes = text.toStdString()] {
            if (m_dlg->SetDlgItemText(IDC_GROUPID, bytes)) ++done;
        });
        // The event loop does not run here: each caller blocks with its call queued behind the
        // last one's before the next caller starts.
        const int waited = waitedBefore + static_cast<int>(callers.size());
        while (m_dlg->UiCallsThatWaited() != waited) std::this_thread::yield();
    }
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load() == texts.size(); }, 10000));
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(seen, texts);
}

// A result box holds the receive thread until the user closes it; the dialog's end releases it
// sooner, with the box still open, so closing never waits for the user.
TEST_F(FormOpsTest, TheDialogsEndReleasesACallerWhoseBoxIsStillOpen) {
    std::atomic<bool> returned{false};
    std::atomic<int> answer{-1};
    bool releasedWhileOpen = false;
    SetMessageBoxHook([&](QWidget*, const MessageBoxCall&) {
        EXPECT_FALSE(returned.load()) << "the caller waits while its box is open";
        m_dlg->reject();
        releasedWhileOpen = QTest::qWaitFor([&] { return returned.load(); }, 10000);
        return IDOK;
    });
    std::thread caller([&] {
        answer = m_dlg->MessageBox(QStringLiteral("Successful Reading!"));
        returned = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 20000));
    caller.join();
    EXPECT_TRUE(releasedWhileOpen);
    EXPECT_EQ(answer.load(), 0) << "a caller released by the dialog's end has no answer from the box";
    EXPECT_FALSE(m_dlg->isVisible());
}

TEST_F(FormOpsTest, TimersTickByIdAndRestart) {
    // The ticks are the cycles' own too: counters left high by an earlier test (or an earlier
    // run of this one) would have the fifth tick's time-out stop a timer before it is counted.
    g_nReadTicks = 0;
    g_nWriteTicks = 0;
    QSignalSpy ticks(m_dlg.get(), &CvelmorDlg::timerElapsed);
    m_dlg->SetTimer(1, 60000);
    m_dlg->SetTimer(1, 5);  // restarts with the new period
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, 10000));
    m_dlg->KillTimer(1);
    ticks.clear();
    m_dlg->SetTimer(2, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 10000));
    m_dlg->KillTimer(2);
    for (const QList<QVariant>& tick : ticks) EXPECT_EQ(tick.at(0).toInt(), 2);
}

}  // namespace
