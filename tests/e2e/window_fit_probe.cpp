// The dialog as a user first meets it on a desktop, for window_fit_test: shown where the window
// manager puts it (or, with --right, then moved against the screen's right edge), connected to
// the simulated unit, read, and every panel opened. Then it says on standard error
//   ready window=<X window id> width=<W> height=<H>
// (its inside, in the screen's pixels, once grown) and stays open, for the test to measure its
// frame with the X server's tools, until it is killed.
#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialog/cvelmor_dlg.h"
#include "form/message_box.h"
#include "res/resource.h"
#include "sim/sim_unit.h"
#include "tools/dialog_tools.h"
#include "tools/form_hints.h"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "window_fit_probe: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool right = argc == 2 && std::strcmp(argv[1], "--right") == 0;
    int boxes = 0;
    SetMessageBoxHook([&boxes](QWidget*, const MessageBoxCall&) {
        ++boxes;
        return IDOK;
    });
    SimUnit unit;
    if (!unit.Start()) return Fail("the simulated unit did not start");
    setenv("VELMOR_COM1", unit.TerminalPath().c_str(), 1);

    CvelmorDlg dlg;
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) return Fail("the window was never shown");
    // Qt learns the frame from the window manager a little after the window is shown.
    if (!QTest::qWaitFor([&] { return dlg.frameGeometry().size() != dlg.size(); }, 5000)) return Fail("no frame");
    if (right) {
        const QRect area = dlg.screen()->availableGeometry();
        const QRect frame = dlg.frameGeometry();
        dlg.move(area.x() + area.width() - frame.width(), frame.y());
        // A scaled screen may round the frame's place by a pixel.
        if (!QTest::qWaitFor([&] { return std::abs(dlg.frameGeometry().right() - area.right()) <= 1; }, 5000)) {
            return Fail("the window manager did not move the window to the right edge");
        }
    }
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_CONNECT))->click();
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_READ))->click();
    if (!QTest::qWaitFor([&] { return boxes > 0; }, 10'000)) return Fail("the Read never ended");
    dlg.Tools()->ShowTraffic(true);
    dlg.Tools()->ShowStatus(true);
    dlg.Tools()->Hints()->Activate();
    QApplication::processEvents();
    const double ratio = dlg.devicePixelRatioF();
    std::fprintf(stderr, "ready window=%llu width=%ld height=%ld\n", static_cast<unsigned long long>(dlg.winId()),
                 std::lround(dlg.width() * ratio), std::lround(dlg.height() * ratio));
    std::fflush(stderr);
    return QApplication::exec();
}
