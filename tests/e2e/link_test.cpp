// The link around a cycle: disconnects, a unit that vanishes, typed device paths, and closing
// the dialog while the receive side is busy.
#include <QAccessible>
#include <QLineEdit>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "e2e_fixture.h"
#include "support/port_server.h"
#include "support/scratch_dir.h"
#include "support/ser2net_server.h"

namespace {

using LinkTest = EndToEndTest;

TEST_F(LinkTest, ADisconnectDuringACycleEndsItWithTheTimeOutAndConnectWorksAgain) {
    m_unit->SetFault(SimFault::kSilent);
    Connect();
    Click(IDC_READ);
    Click(IDC_CONNECT);
    EXPECT_EQ(Text(IDC_CONNECT), QString::fromUtf8("NOT Connected(未连接)"));
    EXPECT_FALSE(m_dlg->HasPort());
    Ticks(cycle_timing::kQuietTicks + 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(LastBox(), kReadTimeoutBox);

    m_unit->SetFault(SimFault::kSilent, false);
    Connect();
    ReadUnit();
}

// A screen reader hears the connection's state in words, with the port, as it changes.
TEST_F(LinkTest, TheConnectButtonsDescriptionSaysTheConnectionState) {
    const auto description = [this] {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(IDC_CONNECT));
        return button != nullptr ? button->text(QAccessible::Description) : QString();
    };
    EXPECT_TRUE(description().startsWith(QStringLiteral("Not connected"))) << description().toStdString();
    Connect();
    EXPECT_EQ(description(), QStringLiteral("Connected to COM1 (%1); press to disconnect (已连接，按下断开)")
                                 .arg(QString::fromStdString(m_unit->TerminalPath())));
    Click(IDC_CONNECT);
    EXPECT_EQ(Text(IDC_CONNECT), QString::fromUtf8("NOT Connected(未连接)"));
    EXPECT_TRUE(description().startsWith(QStringLiteral("Not connected"))) << description().toStdString();
}

TEST_F(LinkTest, AUnitThatVanishesMidReplyEndsTheCycleAndAnotherUnitCanBeConnected) {
    m_unit->SetFault(SimFault::kVanish);
    Connect();
    Click(IDC_READ);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_unit->Vanished(); }, 10000));
    Ticks(cycle_timing::kQuietTicks + 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(LastBox(), kReadTimeoutBox);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_dlg->IsConnected(); }, 10000)) << "the dialog lets go of the dead line";
    m_unit = std::make_unique<SimUnit>();
    ASSERT_TRUE(m_unit->Start());
    setenv("VELMOR_COM1", m_unit->TerminalPath().c_str(), 1);
    Connect();
    ReadUnit();
}

TEST_F(LinkTest, APathTypedIntoThePortBoxOpensThatDevice) {
    m_dlg->m_comboPort->lineEdit()->setText(QString::fromStdString(m_unit->TerminalPath()));
    Connect();
    ReadUnit();
}

// A relative path is taken as the command line takes it: made absolute as it is typed, so the
// port stays the same device once the folder is left, and shown as typed.
TEST_F(LinkTest, ARelativePathTypedIntoThePortBoxOpensThatDevice) {
    ScratchDir dir("velmor-e2e-relative");
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_EQ(::symlink(m_unit->TerminalPath().c_str(), (dir.Path() / "unit").c_str()), 0);
    struct Folder {
        std::filesystem::path before = std::filesystem::current_path();
        ~Folder() { std::filesystem::current_path(before); }
    } folder;
    std::filesystem::current_path(dir.Path());
    m_dlg->m_comboPort->lineEdit()->setText(QStringLiteral("./unit"));
    Connect();
    std::filesystem::current_path(folder.before);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(IDC_CONNECT));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Description).toStdString(),
              "Connected to ./unit (" + (dir.Path() / "unit").string() + "); press to disconnect (已连接，按下断开)");
    ReadUnit();
}

// A network port's URL typed into the box: the dialog connects through ser2net, the window goes
// on drawing meanwhile, and a Read works as on a local port. Nothing listening is an open failure
// that says so.
TEST_F(LinkTest, AUrlTypedIntoThePortBoxConnectsThroughSer2net) {
    if (!Ser2netInstalled()) GTEST_SKIP() << "ser2net is not installed (./velmor.sh test installs it)";
    ScratchDir dir("velmor-e2e-ser2net");
    Ser2netServer server({m_unit->TerminalPath()}, dir.Path().string());
    ASSERT_TRUE(server.Ready()) << server.Output();
    m_dlg->m_comboPort->lineEdit()->setText(QString::fromStdString(server.Rfc2217Url(0)));
    Connect();
    ReadUnit();
    Click(IDC_CONNECT);

    m_dlg->m_comboPort->lineEdit()->setText(QStringLiteral("socket://127.0.0.1:%1").arg(FreeLoopbackPort()));
    Click(IDC_CONNECT);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_TRUE(m_boxes[1].text.startsWith(QStringLiteral("Open Failure!!\n"))) << m_boxes[1].text.toStdString();
    EXPECT_TRUE(m_boxes[1].text.contains(QStringLiteral("refused the connection"))) << m_boxes[1].text.toStdString();
    EXPECT_FALSE(m_dlg->HasPort());
}

// A server that never answers: Connect waits for it off the window's thread, so the window's
// timers go on firing (it goes on drawing) until the open's time-out says so in a box; and
// closing the dialog meanwhile ends the wait at once, with no box.
TEST_F(LinkTest, ASilentServerNeitherFreezesTheWindowNorHoldsItsClosing) {
    PortServer server(PortServer::Mode::kSilent);
    m_dlg->m_comboPort->lineEdit()->setText(QString::fromStdString(server.Url()));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    Click(IDC_CONNECT);
    EXPECT_GE(ticks, 10) << "the event loop ran while the server kept the open waiting";
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains(QStringLiteral("did not answer"))) << m_boxes[0].text.toStdString();
    EXPECT_FALSE(m_dlg->HasPort());

    QTimer::singleShot(200, m_dlg.get(), [this] { m_dlg->reject(); });
    const auto start = std::chrono::steady_clock::now();
    Click(IDC_CONNECT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, cycle_timing::kNetworkOpenTimeout) << "ended by the closing";
    EXPECT_EQ(m_boxes.size(), 1u) << "no box for a dialog that was closed";
    EXPECT_FALSE(m_dlg->HasPort());
}

TEST_F(LinkTest, TextThatNamesNoEntryFailsToOpen) {
    m_dlg->m_comboPort->lineEdit()->setText(QStringLiteral("bogus"));
    Click(IDC_CONNECT);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QStringLiteral("Open Failure!!\n"));
    EXPECT_EQ(m_boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(Text(IDC_CONNECT), QString::fromUtf8("NOT Connect(未连接)"));
    EXPECT_FALSE(m_dlg->HasPort());
}

// A port that another program holds (here a live lock names it) does not connect, and the box
// says who holds it; the unit hears nothing.
TEST_F(LinkTest, AHeldPortIsRefusedAndTheBoxSaysWhoHoldsIt) {
    ASSERT_EQ(::access("/var/lock", W_OK), 0) << "the lock folder must be writable for this test";
    std::string name = m_unit->TerminalPath().substr(std::string("/dev/").size());
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string lock = "/var/lock/LCK.." + name;
    std::ofstream(lock) << "         1\n";  // init: a process that exists
    Click(IDC_CONNECT);
    std::remove(lock.c_str());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.startsWith(QStringLiteral("Open Failure!!\n"))) << m_boxes[0].text.toStdString();
    EXPECT_TRUE(m_boxes[0].text.contains(QStringLiteral("(pid 1) in %1").arg(QString::fromStdString(lock))))
        << m_boxes[0].text.toStdString();
    EXPECT_EQ(Text(IDC_CONNECT), QString::fromUtf8("NOT Connect(未连接)"));
    EXPECT_EQ(m_unit->ReceivedBytes(), "");
}

TEST_F(LinkTest, ClosingTheDialogInTheMiddleOfACycleNeitherHangsNorCrashes) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Connect();
        Click(IDC_READ);
        QTest::qWait(20 * round);  // land at different points of the reply burst
        m_dlg.reset();             // returns only once the receive thread has ended
        m_dlg = std::make_unique<CvelmorDlg>();
        m_dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    }
}

}  // namespace
