// The application: runs the main dialog modally once, and the process ends when it closes.
#pragma once

class CvelmorDlg;

class CvelmorApp {
public:
    CvelmorApp() = default;
    virtual ~CvelmorApp() = default;

    // Always false: there is no message loop after the dialog.
    virtual bool InitInstance();

    // What the application answers for the dialog: the About item and F1.
    static void ConnectShell(CvelmorDlg& dlg);
};
