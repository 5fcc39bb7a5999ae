// Renders the dialogs as a user sees them, for the README (run by hand, on a virtual display as
// large as a laptop's, so that the column beside the form has its natural width):
//   xvfb-run -a -s '-screen 0 1366x768x24' env QT_QPA_PLATFORM=xcb dialog_screenshots OUTPUT_DIR
// writes OUTPUT_DIR/dialog.png and about.png (as first shown), dialog-read.png (after a Read of
// the simulated unit), dialog-traffic.png (a Read with the Traffic panel open and a sentence
// typed into its line, answered) and
// dialog-hints.png (hints beside the boxes).
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "app/about_dlg.h"
#include "dialog/cvelmor_dlg.h"
#include "tools/dialog_tools.h"
#include "form/form_controls.h"
#include "form/message_box.h"
#include "res/resource.h"
#include "tools/console_line.h"
#include "tools/traffic_panel.h"
#include "sim/sim_unit.h"

namespace {

bool Save(QWidget& window, const QString& path) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QTest::qWait(200);  // the first paint of a window the window system just mapped
    return window.grab().save(path);
}

void Click(CvelmorDlg& dlg, int id) { qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click(); }

// The dialog connected to the simulated unit, after a successful Read.
bool ReadSimulatedUnit(CvelmorDlg& dlg, int& boxes) {
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) return false;
    Click(dlg, IDC_CONNECT);
    const int before = boxes;
    Click(dlg, IDC_READ);
    return QTest::qWaitFor([&] { return boxes > before; }, 10'000);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_screenshots OUTPUT_DIR\n");
        return 64;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    {
        CvelmorDlg dlg;
        CAboutDlg about(&dlg);
        ok = Save(dlg, out.filePath(QStringLiteral("dialog.png"))) && Save(about, out.filePath(QStringLiteral("about.png")));
    }

    // The result boxes are answered at once: the pictures show the dialog, not a box over it.
    int boxes = 0;
    SetMessageBoxHook([&boxes](QWidget*, const MessageBoxCall&) {
        ++boxes;
        return IDOK;
    });
    SimUnit unit;
    if (ok && unit.Start()) {
        setenv("VELMOR_COM1", unit.TerminalPath().c_str(), 1);
        {
            CvelmorDlg dlg;
            dlg.Tools()->ShowTraffic(true);
            ok = ReadSimulatedUnit(dlg, boxes);
            // A sentence typed into the panel's line, and its answer marked.
            ConsoleLine& line = *dlg.Tools()->Traffic()->Console();
            QTest::keyClicks(&line, QStringLiteral("PAMC,Q,SRT,0,"));
            QTest::keyClick(&line, Qt::Key_Return);
            ok = ok && QTest::qWaitFor([&] {
                dlg.Tools()->Traffic()->DrainNow();
                const TrafficModel& model = dlg.Tools()->Traffic()->Model();
                return model.rowCount() > 0 &&
                       model.index(model.rowCount() - 1).data().toString().contains(QString::fromUtf8("应答"));
            });
            QTest::keyClicks(&line, QStringLiteral("PAMC,Q,VER,0,"));
            line.setFocus();
            ok = ok && Save(dlg, out.filePath(QStringLiteral("dialog-traffic.png")));
        }
        {
            CvelmorDlg dlg;
            ok = ok && ReadSimulatedUnit(dlg, boxes);
            ok = ok && Save(dlg, out.filePath(QStringLiteral("dialog-read.png")));
            // A few values that cannot be right, as a technician might type them.
            SetControlText(dlg.GetDlgItem(IDC_MMSI), QStringLiteral("41234567"));
            SetControlText(dlg.GetDlgItem(IDC_DIM_C), QStringLiteral("70"));
            SetControlText(dlg.GetDlgItem(IDC_CALLSIGN), QStringLiteral("BX-1a"));
            dlg.GetDlgItem(IDC_DIM_C)->setFocus();
            ok = ok && Save(dlg, out.filePath(QStringLiteral("dialog-hints.png")));
        }
    } else {
        ok = false;
    }
    if (!ok) std::fprintf(stderr, "dialog_screenshots: cannot render into %s\n", argv[1]);
    return ok ? 0 : 1;
}
