#include "app/cvelmor_app.h"

#include <QCoreApplication>
#include <QShortcut>

#include "app/about_dlg.h"
#include "dialog/cvelmor_dlg.h"
#include "app/help.h"
#include "app/signal_ending.h"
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
    // Before the dialog: a signal that comes while it is made waits in the pipe.
    SignalEnding onSignal;
    onSignal.Install();
    CvelmorDlg dlg;
    ConnectShell(dlg);
    QObject::connect(&onSignal, &SignalEnding::ending, &dlg, [&dlg] { EndAsTheCloseBoxDoes(dlg); });
    dlg.DoModal();
    return false;
}
