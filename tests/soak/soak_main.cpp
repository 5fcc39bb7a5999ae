// velmor_soak: the real dialog (offscreen) against the simulated unit for many Read and Write
// cycles in a row, with the unit's faults rotating, and one table at the end: every cycle by the
// verdict it should get and the one it got, the cycles that hung, and the process's resident
// memory, threads and open descriptors after the warm-up and at the end.
//
//   velmor_soak [CYCLES]      (default 1000; exit 0 only with no wrong verdict and no hang)
#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "dialog/commands.h"
#include "dialog/cvelmor_dlg.h"
#include "form/message_box.h"
#include "res/resource.h"
#include "sim/sim_unit.h"

namespace {

const QString kReadOk = QStringLiteral("Successful Reading!");
const QString kWriteOk = QStringLiteral("Successful Writing!!");
const QString kWriteFail = QStringLiteral("Fail Writing!!");
const QString kReadTimeout = QString::fromUtf8("Read Fail!Timeout!（读取失败！超时！）");
const QString kNone = QStringLiteral("(none)");

struct Usage {
    long rssKb = 0;
    long threads = 0;
    long fds = 0;
};

Usage Measure() {
    Usage u;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) u.rssKb = std::strtol(line.c_str() + 6, nullptr, 10);
        if (line.rfind("Threads:", 0) == 0) u.threads = std::strtol(line.c_str() + 8, nullptr, 10);
    }
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(dir)) u.fds += e->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
        --u.fds;  // the directory's own descriptor
    }
    return u;
}

// One cycle's plan: the faults the unit has, and what the tool must end with.
struct Plan {
    const char* faults;
    uint32_t bits;
    bool write;
    bool refuse;  // a Write of the transmit switch that the unit keeps: must fail
    bool vanish;  // the unit goes away mid-reply, then a new one is connected
    bool toggleLink;  // disconnect and connect again first, with the unit's traffic flowing
};

Plan PlanFor(int cycle) {
    constexpr uint32_t kBusy = static_cast<uint32_t>(SimFault::kBusy);
    static const Plan kRotation[] = {
        {"busy", kBusy, false, false, false, false},
        {"busy", kBusy, true, false, false, false},
        {"noise", static_cast<uint32_t>(SimFault::kNoise), false, false, false, false},
        {"split", static_cast<uint32_t>(SimFault::kSplitReply), true, false, false, false},
        {"slow", static_cast<uint32_t>(SimFault::kSlow), false, false, false, false},
        {"busy+cut", kBusy | static_cast<uint32_t>(SimFault::kCut), true, false, false, false},
        {"cut+refuse-tx", static_cast<uint32_t>(SimFault::kCut) | static_cast<uint32_t>(SimFault::kRefuseTx), true, true,
         false, false},
        {"busy, relinked", kBusy, false, false, false, true},
        {"none", 0, true, false, false, false},
        {"busy+noise", kBusy | static_cast<uint32_t>(SimFault::kNoise), false, false, false, false},
    };
    if (cycle % 100 == 99) return {"vanish", static_cast<uint32_t>(SimFault::kVanish), false, false, true, false};
    return kRotation[cycle % std::size(kRotation)];
}

class Soak {
public:
    bool Start() {
        SetMessageBoxHook([this](QWidget*, const MessageBoxCall& call) {
            m_boxes.push_back(call.text);
            return IDOK;
        });
        if (!NewUnit()) return false;
        m_dlg = std::make_unique<CvelmorDlg>();
        m_dlg->show();
        if (!QTest::qWaitForWindowExposed(m_dlg.get())) return false;
        return Toggle(IDC_CONNECT);
    }

    // Runs one cycle and says which verdict came (kNone when nothing came in time: a hang).
    QString Run(const Plan& plan, int cycle) {
        for (uint32_t bit = 1; bit != 0; bit <<= 1) m_unit->SetFault(static_cast<SimFault>(bit), (plan.bits & bit) != 0);
        if (plan.toggleLink) {
            Toggle(IDC_CONNECT);
            QTest::qWait(50);
            Toggle(IDC_CONNECT);
        }
        m_boxes.clear();
        if (plan.write) {
            // A refusing unit is asked to change its transmit switch: the read-back must show it kept it.
            if (plan.refuse) Click(m_dlg->IsDlgButtonChecked(IDC_TX_OFF) == 1 ? IDC_TX_ON : IDC_TX_OFF);
            SetText(IDC_GROUPID, QString::number(cycle % 1000));
            Click(IDC_WRITE);
        } else {
            Click(IDC_READ);
        }
        const bool ended = QTest::qWaitFor([&] { return !m_boxes.isEmpty(); }, 15000);
        QTest::qWait(300);  // a technician reads the box; a second verdict for this cycle shows here
        QString got = ended ? m_boxes.join(" + ") : kNone;
        if (plan.vanish) Reconnect();
        return got;
    }

    static QString Expected(const Plan& plan) {
        if (plan.vanish) return kReadTimeout;
        if (!plan.write) return kReadOk;
        return plan.refuse ? kWriteFail : kWriteOk;
    }

private:
    bool NewUnit() {
        SimOptions options;
        options.keepLog = false;
        options.slowDelay = std::chrono::milliseconds(120);
        options.splitPause = std::chrono::milliseconds(60);
        options.trafficRate = 30;
        m_unit = std::make_unique<SimUnit>(options);
        if (!m_unit->Start()) return false;
        setenv("VELMOR_COM1", m_unit->TerminalPath().c_str(), 1);
        return true;
    }
    void Reconnect() {
        // The dialog lets go of the vanished unit's port by itself; one still held goes here.
        if (!QTest::qWaitFor([&] { return !m_dlg->IsConnected(); }, 5000)) Toggle(IDC_CONNECT);
        NewUnit();
        Toggle(IDC_CONNECT);
    }
    bool Toggle(int id) {
        Click(id);
        return true;
    }
    void Click(int id) {
        if (auto* button = qobject_cast<QAbstractButton*>(m_dlg->GetDlgItem(id))) button->click();
    }
    void SetText(int id, const QString& text) { m_dlg->SetDlgItemText(id, text.toStdString()); }

    std::unique_ptr<SimUnit> m_unit;
    std::unique_ptr<CvelmorDlg> m_dlg;
    QStringList m_boxes;
};

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (cycles < 1) {
        std::fprintf(stderr, "usage: velmor_soak [CYCLES]\n");
        return 64;
    }
    QApplication app(argc, argv);
    CxSerialPort::SetDiagnosticStream(std::fopen("/dev/null", "w"));
    Soak soak;
    if (!soak.Start()) {
        std::fprintf(stderr, "velmor_soak: the simulated unit or the dialog did not start\n");
        return 1;
    }

    std::map<std::pair<std::string, std::string>, int> table;  // (expected, got) -> cycles
    int wrong = 0, hangs = 0;
    const int warmUp = std::min(cycles / 5, 50);
    Usage afterWarmUp = Measure();
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const Plan plan = PlanFor(cycle);
        const QString want = Soak::Expected(plan);
        const QString got = soak.Run(plan, cycle);
        ++table[{want.toStdString(), got.toStdString()}];
        if (got == kNone) {
            ++hangs;
        } else if (got != want) {
            ++wrong;
            std::fprintf(stderr, "cycle %d (%s): wanted \"%s\", got \"%s\"\n", cycle, plan.faults,
                         want.toStdString().c_str(), got.toStdString().c_str());
        }
        if (cycle + 1 == warmUp) afterWarmUp = Measure();
    }
    const Usage atEnd = Measure();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("| expected | actual | cycles |\n|---|---|---|\n");
    for (const auto& [key, count] : table) std::printf("| %s | %s | %d |\n", key.first.c_str(), key.second.c_str(), count);
    std::printf("\n| cycles | wrong results | hangs | seconds |\n|---|---|---|---|\n| %d | %d | %d | %.0f |\n", cycles,
                wrong, hangs, seconds);
    std::printf("\n| after | resident memory (KiB) | threads | open descriptors |\n|---|---|---|---|\n");
    std::printf("| warm-up (%d cycles) | %ld | %ld | %ld |\n", warmUp, afterWarmUp.rssKb, afterWarmUp.threads, afterWarmUp.fds);
    std::printf("| end (%d cycles) | %ld | %ld | %ld |\n", cycles, atEnd.rssKb, atEnd.threads, atEnd.fds);
    const bool flat = atEnd.threads <= afterWarmUp.threads && atEnd.fds <= afterWarmUp.fds;
    if (!flat) std::printf("\nthreads or descriptors grew after the warm-up\n");
    return wrong == 0 && hangs == 0 && flat ? 0 : 1;
}
