// Renders the dialog with its Status panel open, for the documentation (run by hand, on a
// virtual display):
//   xvfb-run -a -s '-screen 0 1366x768x24' env QT_QPA_PLATFORM=xcb status_screenshot docs/status-panel.png
//   status_screenshot --all docs/window-1366x768.png     (on a display with a window manager)
// With --all the window stays where the window manager puts it, as a user would have it.
// The simulated unit is on the air; the dialog connects, reads it, and shows what it transmits.
// With --all every panel is open (hints, Traffic, Status) and the picture is the whole screen,
// frame included; it fails (status 2) when the window's frame does not fit the screen or a
// control is clipped or overlaps another.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialog/cvelmor_dlg.h"
#include "tools/dialog_tools.h"
#include "form/message_box.h"
#include "res/resource.h"
#include "tools/status_panel.h"
#include "sim/sim_unit.h"
#include "support/layout_check.h"
#include "tools/form_hints.h"
#include "form/form_controls.h"

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool all = argc == 3 && std::strcmp(argv[1], "--all") == 0;
    if (argc != 2 && !all) {
        std::fprintf(stderr, "usage: status_screenshot [--all] OUTPUT.png\n");
        return 64;
    }
    const char* output = argv[argc - 1];
    int boxes = 0;
    SetMessageBoxHook([&boxes](QWidget*, const MessageBoxCall&) {
        ++boxes;
        return IDOK;
    });
    // With --all, stations of every kind farther round, a SART among them, for the plot.
    SimUnit unit({.trafficRate = 20, .trafficSeed = 5, .farStations = all, .sartActive = all, .ownReportPeriod = 1000ms});
    unit.SetFault(SimFault::kBusy);
    if (!unit.Start()) return 1;
    setenv("VELMOR_COM1", unit.TerminalPath().c_str(), 1);

    CvelmorDlg dlg;
    dlg.show();
    bool ok = QTest::qWaitForWindowExposed(&dlg);
    if (all) {
        dlg.Tools()->ShowTraffic(true);
        // A value a technician might mistype: the hints open.
        SetControlText(dlg.GetDlgItem(IDC_IMO), QStringLiteral("9123456"));
        dlg.Tools()->Hints()->Activate();
    }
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
    if (!all) {
        ok = ok && dlg.grab().save(QString::fromLocal8Bit(output));
        if (!ok) std::fprintf(stderr, "status_screenshot: cannot render into %s\n", output);
        return ok ? 0 : 1;
    }
    QScreen* screen = dlg.screen();
    const QRect frame = dlg.frameGeometry();
    const QRect available = screen->availableGeometry();
    std::printf("screen %dx%d (available %dx%d at %.2fx), window %dx%d, frame %dx%d at %d,%d\n", screen->geometry().width(),
                screen->geometry().height(), available.width(), available.height(), screen->devicePixelRatio(), dlg.width(),
                dlg.height(), frame.width(), frame.height(), frame.x(), frame.y());
    ok = ok && screen->grabWindow(0).save(QString::fromLocal8Bit(output));
    if (!ok) {
        std::fprintf(stderr, "status_screenshot: cannot render into %s\n", output);
        return 1;
    }
    int status = 0;
    if (!available.contains(frame)) {
        std::printf("the window does not fit the screen\n");
        status = 2;
    }
    for (const std::string& problem : LayoutProblems(dlg)) {
        std::printf("%s\n", problem.c_str());
        status = 2;
    }
    return status;
}
