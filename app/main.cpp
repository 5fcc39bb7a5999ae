#include <QApplication>

#include "app/cvelmor_app.h"
#include "app/signal_ending.h"
#include "process/standard_descriptors.h"

// The one application object, as the start-up code expects it.
static CvelmorApp theApp;

int main(int argc, char** argv) {
    // Before anything is opened: a serial port must never take the number of a closed standard
    // output, where the port's diagnostic lines go.
    if (!OpenStandardDescriptors()) return 1;
    QApplication app(argc, argv);
    theApp.InitInstance();
    // Ended by SIGTERM, SIGHUP or SIGINT: 128 + the signal, as velmor-cli says it.
    return SignalEnding::ExitStatus();
}
