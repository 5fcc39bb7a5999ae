/*
 * Creates the main dialog on the stack, wires its About request and F1, then runs it.
 * ConnectShell() has to come before DoModal(), which returns only once the dialog has closed.
 */
#include "app/cvelmor_app.h"

#include <QCoreApplication>
#include <QShortcut>

#include "app/about_dlg.h"
#include "dialog/cvelmor_dlg.h"
#include "app/help.h"
#include "velmor_version.h"

void CvelmorApp::ConnectShell(CvelmorDlg& dlg) {
    QObject::connect(&dlg, &CvelmorDlg::aboutBoxRequested, &dlg, [&dlg] {
        CAboutDlg about(&dlg);
        about.exec();
    });
    // Owned by the dialog, which deletes it.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &dlg);
    QObject::connect(help, &QShortcut::activated, &dlg, [&dlg] { ShowHelp(&dlg); });
}

bool CvelmorApp::InitInstance() {
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));
    CvelmorDlg dlg;
    ConnectShell(dlg);
    dlg.DoModal();
    return false;
}
