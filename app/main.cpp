#include <QApplication>

#include "cvelmor_app.h"

// The one application object, as the start-up code expects it.
static CvelmorApp theApp;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    theApp.InitInstance();
    return 0;
}
