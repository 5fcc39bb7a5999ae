// Renders the dialog with its Status panel open, for the documentation (run by hand, on a
// virtual display):
//   xvfb-run -a status_screenshot docs/status-panel.png
// The simulated unit is on the air; the dialog connects, reads it, and shows what it transmits.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "dialog/cvelmor_dlg.h"
#include "tools/dialog_tools.h"
#include "form/message_box.h"
#include "res/resource.h"
#include "tools/status_panel.h"
#include "sim/sim_unit.h"

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: status_screenshot OUTPUT.png\n");
        return 64;
    }
    int boxes = 0;
    SetMessageBoxHook([&boxes](QWidget*, const MessageBoxCall&) {
        ++boxes;
        return IDOK;
    });
    SimUnit unit({.trafficRate = 20, .trafficSeed = 5, .ownReportPeriod = 1000ms});
    unit.SetFault(SimFault::kBusy);
    if (!unit.Start()) return 1;
    setenv("VELMOR_COM1", unit.TerminalPath().c_str(), 1);

    CvelmorDlg dlg;
    dlg.show();
    bool ok = QTest::qWaitForWindowExposed(&dlg);
    dlg.Tools()->ShowStatus(true);
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_CONNECT))->click();
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_READ))->click();
    ok = ok && QTest::qWaitFor([&] { return boxes > 0; }, 10'000);
    // The own static report comes a second after the unit starts; give the ships time to be heard.
    StatusPanel* panel = dlg.Tools()->Status();
    ok = ok && QTest::qWaitFor([&] { return panel->NameMarkLabel()->text().contains(QStringLiteral("same")); }, 10'000);
    QTest::qWait(4000);
    panel->Refresh();
    QTest::qWait(200);
    ok = ok && dlg.grab().save(QString::fromLocal8Bit(argv[1]));
    if (!ok) std::fprintf(stderr, "status_screenshot: cannot render into %s\n", argv[1]);
    return ok ? 0 : 1;
}
