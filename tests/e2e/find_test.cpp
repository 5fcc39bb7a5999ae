// Find against several simulated units and pseudo-terminals, each mapped to a COM entry.
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "link/port_presence.h"
#include "link/serial_port.h"
#include "support/cli_process.h"
#include "support/holding_process.h"
#include "tasks/find_candidates.h"
#include "tools/unit_finder.h"
#include "support/serial_scan_lock.h"
#include "tools_e2e_fixture.h"

namespace {

class FindTest : public ToolsEndToEndTest {
protected:
    // Find opens every serial node of the machine, and one test puts a node of its own there.
    SerialScanLock m_scanLock;

    void SetUp() override {
        ToolsEndToEndTest::SetUp();
        m_previousChoice = SetUnitChoiceHook([this](QWidget*, const std::vector<FindOutcome>& units) {
            m_choices.push_back(units);
            return m_pick;
        });
    }
    void TearDown() override {
        SetUnitChoiceHook(std::move(m_previousChoice));
        for (int n : m_mapped) unsetenv(("VELMOR_COM" + std::to_string(n)).c_str());
        ToolsEndToEndTest::TearDown();
    }

    // Another simulated unit, mapped to COM n.
    SimUnit& UnitOn(int n, uint32_t mmsi) {
        auto unit = std::make_unique<SimUnit>();
        EXPECT_TRUE(unit->Start()) << unit->LastError();
        DeviceConfig config = DefaultSimConfig();
        config.mmsi = mmsi;
        unit->SetConfig(config);
        Map(n, unit->TerminalPath());
        m_others.push_back(std::move(unit));
        return *m_others.back();
    }
    void Map(int n, const std::string& device) {
        setenv(("VELMOR_COM" + std::to_string(n)).c_str(), device.c_str(), 1);
        m_mapped.push_back(n);
    }

    // Presses Ctrl+F and waits until Find has shown its result.
    void Find() {
        QSignalSpy finished(Tools().Finder(), &UnitFinder::finished);
        QTest::keyClick(m_dlg->GetDlgItem(IDC_MMSI), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(finished.wait(15'000) || finished.count() > 0);
    }
    const FindOutcome* OutcomeFor(const std::string& device) const {
        for (const FindOutcome& o : Tools().Finder()->LastOutcomes()) {
            if (o.candidate.device == device) return &o;
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<SimUnit>> m_others;
    std::vector<int> m_mapped;
    std::vector<std::vector<FindOutcome>> m_choices;
    int m_pick = -1;

private:
    UnitChoiceHook m_previousChoice;
};

// COM1 silent, COM3 a unit, COM5 held by another program: Find selects COM3, and the held port
// hears nothing.
TEST_F(FindTest, SelectsThePortWhoseUnitAnswered) {
    m_unit->SetFault(SimFault::kSilent);
    UnitOn(3, 413000003);
    SimUnit& held = UnitOn(5, 413000005);
    CxSerialPort other(held.TerminalPath());
    ASSERT_TRUE(other.Open());

    Find();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(m_choices.empty());
    EXPECT_EQ(m_dlg->GetPortSelection(), 2);
    EXPECT_EQ(Text(IDC_PORT), QStringLiteral("COM3"));

    const FindOutcome* silent = OutcomeFor(m_unit->TerminalPath());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->status, QStringLiteral("silent"));
    EXPECT_EQ(silent->candidate.com, 1);
    const FindOutcome* busy = OutcomeFor(held.TerminalPath());
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->status, QStringLiteral("busy"));
    EXPECT_TRUE(held.ReceivedBytes().empty()) << "a port another program holds is never written to";
    EXPECT_TRUE(Tools().Button(Tool::kFind)->isEnabled());

    // The port found is the one that connects to the unit.
    Connect();
    ReadUnit();
    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("413000003"));
}

TEST_F(FindTest, SeveralUnitsAnsweringTheUserPicks) {
    UnitOn(3, 413000003);
    m_pick = 1;
    Find();
    ASSERT_EQ(m_choices.size(), 1u);
    ASSERT_EQ(m_choices[0].size(), 2u);
    EXPECT_EQ(m_choices[0][0].candidate.com, 1);
    EXPECT_TRUE(m_choices[0][0].detail.contains(QStringLiteral("MMSI 412345678")));
    EXPECT_EQ(m_choices[0][1].candidate.com, 3);
    EXPECT_TRUE(m_choices[0][1].detail.contains(QStringLiteral("MMSI 413000003, SEA STAR, version 0140")));
    EXPECT_EQ(m_dlg->GetPortSelection(), 2);

    m_pick = -1;  // cancelled: the selection stays
    m_dlg->m_comboPort->setCurrentIndex(6);
    Find();
    EXPECT_EQ(m_dlg->GetPortSelection(), 6);
}

// None answering: one box names every device tried and why; the selection stays as it was.
TEST_F(FindTest, NoneAnsweringSaysWhichDevicesWereTriedAndWhy) {
    m_unit->SetFault(SimFault::kSilent);
    SimUnit& held = UnitOn(5, 413000005);
    CxSerialPort other(held.TerminalPath());
    ASSERT_TRUE(other.Open());
    m_dlg->m_comboPort->setCurrentIndex(1);

    Find();
    ASSERT_EQ(m_boxes.size(), 1u);
    const QString box = m_boxes[0].text;
    EXPECT_TRUE(box.startsWith(QString::fromUtf8("No unit answered (未找到设备)."))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("COM1 (%1) — silent: ").arg(QString::fromStdString(m_unit->TerminalPath()))))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("COM5 (%1) — busy: ").arg(QString::fromStdString(held.TerminalPath()))))
        << box.toStdString();
    EXPECT_EQ(m_dlg->GetPortSelection(), 1);
}

// Find's 2.5 s show that it is working: a busy cursor and "Finding...(查找中)" on its button, while
// the window goes on answering (the probe runs off its thread). Then all is as before.
TEST_F(FindTest, ShowsThatItIsWorkingWhileTheWindowStillAnswers) {
    m_unit->SetFault(SimFault::kSilent);  // Find waits out its whole time-out
    QPushButton* find = Tools().Button(Tool::kFind);
    const QString caption = find->text();
    QSignalSpy finished(Tools().Finder(), &UnitFinder::finished);
    QTest::keyClick(m_dlg->GetDlgItem(IDC_MMSI), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Tools().Finder()->Busy());
    EXPECT_EQ(find->text(), QString::fromUtf8("Finding...(查找中)"));
    EXPECT_FALSE(find->isEnabled());
    EXPECT_EQ(m_dlg->cursor().shape(), Qt::BusyCursor);
    bool answered = false;
    QTimer::singleShot(0, m_dlg.get(), [&answered] { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 5000)) << "the window answers while Find works";
    QTest::keyClicks(m_dlg->GetDlgItem(IDC_NAME), QStringLiteral("SEA"));
    EXPECT_EQ(Text(IDC_NAME), QStringLiteral("SEA"));
    EXPECT_TRUE(Tools().Finder()->Busy()) << "the window answered while Find was still working";

    ASSERT_TRUE(finished.wait(15'000) || finished.count() > 0);
    EXPECT_EQ(find->text(), caption);
    EXPECT_TRUE(find->isEnabled());
    EXPECT_EQ(m_dlg->cursor().shape(), Qt::ArrowCursor) << "the cursor is the window's own again";
}

// A program that opens the port without any lock (a terminal program, say) is seen by its open
// descriptor: the port is reported busy with the program's name and hears nothing.
TEST_F(FindTest, APortOpenInAnotherProcessWithoutALockIsLeftAlone) {
    m_unit->SetFault(SimFault::kSilent);
    SimUnit& held = UnitOn(4, 413000004);
    // "sleep" with the port as its standard input: open, unlocked, never read.
    SleepingHolder holder(held.TerminalPath());
    ASSERT_TRUE(holder.Ready());
    const pid_t pid = holder.Pid();

    Find();
    holder.Stop();
    const FindOutcome* busy = OutcomeFor(held.TerminalPath());
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->status, QStringLiteral("busy"));
    EXPECT_TRUE(busy->detail.contains(QStringLiteral("open in sleep (pid %1)").arg(pid)))
        << busy->detail.toStdString();
    EXPECT_TRUE(held.ReceivedBytes().empty());
    ASSERT_EQ(m_boxes.size(), 1u) << "no unit answered";
    EXPECT_TRUE(m_boxes[0].text.contains(QStringLiteral("COM4 (")));
}

// The dialog's own connected port is left alone: it is not probed, and said so.
TEST_F(FindTest, TheConnectedPortIsNotProbed) {
    Connect();
    UnitOn(3, 413000003);
    const size_t linesBefore = m_unit->ReceivedLines().size();
    Find();
    QTest::qWait(200);
    EXPECT_EQ(m_unit->ReceivedLines().size(), linesBefore);
    const FindOutcome* own = OutcomeFor(m_unit->TerminalPath());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->status, QStringLiteral("connected here"));
    EXPECT_EQ(m_dlg->GetPortSelection(), 2);
    EXPECT_EQ(Text(IDC_CONNECT), QString::fromUtf8("Connected(已连接)"));
}

// A unit whose SSD reply arrived damaged is still found, with only what it said whole.
TEST_F(FindTest, AUnitThatAnsweredInPartShowsOnlyWhatCameWhole) {
    m_unit->SetFault(SimFault::kBadChecksum);
    Find();
    const FindOutcome* found = OutcomeFor(m_unit->TerminalPath());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->status, QStringLiteral("unit"));
    EXPECT_EQ(found->detail, QString::fromUtf8("answered in part (部分应答), missing SSD: MMSI 412345678, version 0140"));
}

#ifdef VELMOR_CLI_PATH
// One line of velmor-cli find's text output: port, device, status.
struct CliLine {
    std::string port, device, status, rest;
};

std::vector<CliLine> CliLines(const std::string& out) {
    std::vector<CliLine> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        CliLine l;
        std::istringstream fields(line);
        std::getline(fields, l.port, '\t');
        std::getline(fields, l.device, '\t');
        std::getline(fields, l.status, '\t');
        std::getline(fields, l.rest);
        lines.push_back(std::move(l));
    }
    return lines;
}

// The dialog's Find and velmor-cli find try the same devices, from the one list, and say the same
// of each: a unit, a silent one, one that a program holds open without any lock (busy in both,
// never written to), a link to a unit already mapped (tried once), an entry with no device.
TEST_F(FindTest, TheDialogAndVelmorCliFindTryTheSameDevicesAndSayTheSame) {
    m_unit->SetFault(SimFault::kSilent);
    SimUnit& unit = UnitOn(3, 413000003);
    SimUnit& held = UnitOn(4, 413000004);
    SleepingHolder holder(held.TerminalPath());
    ASSERT_TRUE(holder.Ready());
    const std::string link = PathIn("unit3").toStdString();
    ASSERT_EQ(::symlink(unit.TerminalPath().c_str(), link.c_str()), 0);
    Map(6, link);
    Map(8, "/nonexistent/ttyVELMOR");
    // A USB serial node that udev does not list (as where no udev runs): both must try it.
    SimUnit& unlisted = UnitOn(10, 413000010);
    unsetenv("VELMOR_COM10");
    unlisted.SetFault(SimFault::kSilent);
    std::string node;
    for (int n = 90; n < 100 && node.empty(); ++n) {
        const std::string path = "/dev/ttyACM" + std::to_string(n);
        if (::symlink(unlisted.TerminalPath().c_str(), path.c_str()) == 0) node = path;
    }
    struct Remove {
        std::string path;
        ~Remove() {
            if (!path.empty()) ::unlink(path.c_str());
        }
    } removeAfterwards{node};

    Find();
    const std::vector<FindOutcome> dialog = Tools().Finder()->LastOutcomes();
    const CliRun cli = RunCli({"find"});  // this process's environment: the same COM map
    ASSERT_EQ(cli.status, 0) << cli.err;
    const std::vector<CliLine> lines = CliLines(cli.out);

    // Both are the one list, in the same order: units first, then as the candidates come.
    std::vector<FindCandidate> candidates = FindCandidates(ListSerialDevices());
    ASSERT_EQ(dialog.size(), candidates.size());
    ASSERT_EQ(lines.size(), dialog.size()) << cli.out;
    for (size_t i = 0; i < dialog.size(); ++i) {
        SCOPED_TRACE(dialog[i].candidate.device);
        EXPECT_EQ(lines[i].device, dialog[i].candidate.device);
        EXPECT_EQ(lines[i].port, dialog[i].candidate.com > 0 ? "COM" + std::to_string(dialog[i].candidate.com) : "-");
        // The machine's own serial nodes are shared with every test that runs at the same time
        // and may find one busy in between; what this test sets up must read the same in both.
        if (!dialog[i].candidate.device.starts_with("/dev/ttyS")) {
            EXPECT_EQ(QString::fromStdString(lines[i].status), dialog[i].status);
        }
        const auto inList = std::find_if(candidates.begin(), candidates.end(),
                                         [&](const FindCandidate& c) { return c.device == dialog[i].candidate.device; });
        ASSERT_NE(inList, candidates.end());
        EXPECT_EQ(inList->com, dialog[i].candidate.com);
    }

    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].port, "COM3");
    EXPECT_EQ(lines[0].status, "unit");
    const std::string holderName = "open in sleep (pid " + std::to_string(holder.Pid()) + ")";
    for (const CliLine& l : lines) {
        EXPECT_NE(l.device, link) << "one device, tried once";
        EXPECT_NE(l.device, "/nonexistent/ttyVELMOR");
        if (l.device == held.TerminalPath()) {
            EXPECT_EQ(l.status, "busy");
            EXPECT_NE(l.rest.find(holderName), std::string::npos) << l.rest;
        }
    }
    const FindOutcome* busy = OutcomeFor(held.TerminalPath());
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->status, QStringLiteral("busy"));
    EXPECT_TRUE(busy->detail.contains(QString::fromStdString(holderName))) << busy->detail.toStdString();
    EXPECT_EQ(held.ReceivedBytes(), "") << "a port another program holds is never written to";
    if (!node.empty()) {  // only root can make one
        const FindOutcome* tried = OutcomeFor(node);
        ASSERT_NE(tried, nullptr) << node;
        EXPECT_EQ(tried->status, QStringLiteral("silent"));
    }
}
#endif

}  // namespace
