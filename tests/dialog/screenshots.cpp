// Renders the main dialog and the About box as a user first sees them:
//   dialog_screenshots OUTPUT_DIR   writes OUTPUT_DIR/dialog.png and OUTPUT_DIR/about.png
#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

#include "app/about_dlg.h"
#include "dialog/cvelmor_dlg.h"

namespace {

bool Save(QWidget& window, const QString& path) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QApplication::processEvents();
    return window.grab().save(path);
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
    CvelmorDlg dlg;
    CAboutDlg about(&dlg);
    const bool ok = Save(dlg, out.filePath(QStringLiteral("dialog.png"))) &&
                    Save(about, out.filePath(QStringLiteral("about.png")));
    if (!ok) std::fprintf(stderr, "dialog_screenshots: cannot render into %s\n", argv[1]);
    return ok ? 0 : 1;
}
