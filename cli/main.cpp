// velmor-cli: read and write an AIS unit's configuration from the shell.
#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/usage.h"
#include "serial/serial_port.h"

int main(int argc, char** argv) {
    CliArguments args;
    if (std::optional<CliFailure> f = ParseArguments(argc, argv, args)) {
        std::fprintf(stderr, "velmor-cli: %s\n", f->message.c_str());
        return f->status;
    }
    if (args.help) {
        std::fputs(HelpText(args.command), stdout);
        return kExitOk;
    }
    if (args.version) {
        std::puts(VELMOR_VERSION);
        return kExitOk;
    }
    // Standard output carries the record (or JSON): the port's own notes go with the errors.
    CxSerialPort::SetDiagnosticStream(stderr);
    switch (args.command) {
        case CliCommand::kPorts: return RunPorts(args);
        case CliCommand::kRead: return RunRead(args);
        case CliCommand::kWrite: return RunWrite(args);
        case CliCommand::kNone: break;
    }
    return kExitUsage;
}
