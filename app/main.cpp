#include <QApplication>

#include "app/cvelmor_app.h"
#include "process/standard_descriptors.h"

// The one application object, as the start-up code expects it.
static CvelmorApp theApp;

int main(int argc, char** argv) {
    // Before anything is opened: a serial port must never take the number of a closed standard
    // output, where the port's diagnostic lines go.
    if (!OpenStandardDescriptors()) return 1;
    QApplication app(argc, argv);
    theApp.InitInstance();
    return 0;
}
