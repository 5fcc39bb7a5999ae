// SIGTERM, SIGHUP and SIGINT inside one process: the self-pipe hands each to the user-interface
// thread once, a second of the same kind ends the process at once, and the shutdown it starts
// ends the dialog as its close box does, with a result box open and the port connected.
#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "app/signal_ending.h"
#include "dialog/cvelmor_dlg.h"
#include "form/message_box.h"
#include "link/port_lock.h"
#include "res/resource.h"
#include "sim/sim_unit.h"
#include "support/unit_fixture.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

TEST(SignalEndingTest, EachSignalReachesTheWindowOnceWithItsStatus) {
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        SignalEnding ending;
        ASSERT_TRUE(ending.Install());
        EXPECT_EQ(SignalEnding::ExitStatus(), 0);
        QSignalSpy spy(&ending, &SignalEnding::ending);
        ASSERT_EQ(::raise(c.signal), 0);
        // The handler ran on this thread, and only wrote to the pipe: nothing is handled yet.
        EXPECT_EQ(spy.count(), 0);
        ASSERT_TRUE(spy.wait(10000));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.signal);
        EXPECT_EQ(SignalEnding::ExitStatus(), c.status);
        // Another kind during the shutdown neither ends the process nor starts a second shutdown,
        // and the status stays the first signal's.
        const int other = c.signal == SIGTERM ? SIGINT : SIGTERM;
        ASSERT_EQ(::raise(other), 0);  // its byte is in the pipe when raise() returns
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(SignalEnding::ExitStatus(), c.status);
    }
}

TEST(SignalEndingDeathTest, ASecondSignalOfTheSameKindEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SignalEnding ending;
            ending.Install();
            ::raise(SIGHUP);  // the first: into the pipe, nobody has handled it yet
            ::raise(SIGHUP);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGHUP), "");
}

// A connected dialog with the Read's result box open, really open (no hook answers it), when the
// signal comes.
// Real boxes for one test, and everything as it was afterwards, however the test ends.
struct RealBoxes {
    RealBoxes() : previous(SetMessageBoxHook({})) {}
    ~RealBoxes() {
        ShowMessageBoxesAgain();
        ::unsetenv("VELMOR_COM1");
        SetMessageBoxHook(previous);
    }
    MessageBoxHook previous;
};

TEST(SignalEndingTest, TheShutdownAnswersTheOpenBoxAndReleasesThePort) {
    const RealBoxes realBoxes;
    SimUnit unit;
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    ::setenv("VELMOR_COM1", unit.TerminalPath().c_str(), 1);
    const std::string lock = LockFilePath(unit.TerminalPath());
    {
        SignalEnding ending;
        ASSERT_TRUE(ending.Install());
        CvelmorDlg dlg;
        QObject::connect(&ending, &SignalEnding::ending, &dlg, [&dlg] { EndAsTheCloseBoxDoes(dlg); });
        int answered = -1;
        int dialogResult = -2;
        QTimer::singleShot(0, &dlg, [&] {
            qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_CONNECT))->click();
            ASSERT_TRUE(dlg.IsConnected());
            ASSERT_TRUE(Exists(lock)) << lock;
            ASSERT_FALSE(ExclusiveFlagCleared(unit.TerminalPath()));
            // The box comes from the receive thread, which waits in it.
            QTimer::singleShot(0, &dlg, [&] { dlg.OnReadClicked(); });
            auto* watch = new QTimer(&dlg);
            QObject::connect(watch, &QTimer::timeout, &dlg, [&, watch] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr || !box->isVisible()) return;
                watch->stop();
                EXPECT_EQ(box->text(), QStringLiteral("Successful Reading!"));
                QObject::connect(box, &QMessageBox::finished, &dlg, [&answered](int r) { answered = r; });
                ::raise(SIGTERM);
            });
            watch->start(20);
        });
        QTimer::singleShot(30000, &dlg, [&dlg] { static_cast<QDialog&>(dlg).done(99); });  // a hung shutdown fails, never hangs
        dialogResult = dlg.DoModal();
        EXPECT_EQ(dialogResult, QDialog::Rejected) << "ended as the close box ends it";
        EXPECT_EQ(answered, QMessageBox::Ok);
        EXPECT_EQ(SignalEnding::ExitStatus(), 143);
        EXPECT_TRUE(dlg.IsStopping());
        EXPECT_FALSE(dlg.IsReceiveThreadRunning());
        EXPECT_FALSE(dlg.HasPort());
        EXPECT_TRUE(ExclusiveFlagCleared(unit.TerminalPath()));
        EXPECT_FALSE(Exists(lock)) << lock;
        // Later boxes do not hold the end up either.
        EXPECT_EQ(ShowMessageBox(&dlg, QStringLiteral("late"), MsgIcon::None), IDOK);
    }
}

}  // namespace
