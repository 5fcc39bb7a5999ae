/*
 * Holds the help texts as constant strings and picks one by command. Nothing is formatted or
 * computed here: HelpText returns a pointer to a literal, which lives as long as the program and
 * must not be freed. The defaults, bounds and exit statuses are typed into the text, so a change
 * to the behaviour they describe has to be carried over by hand.
 */
#include "usage.h"

namespace {

// Adjacent literals join into one string, so each line needs its own \n. The exit statuses are the
// union of what the commands return, and the read and write texts repeat their share of them.
constexpr const char* kToolHelp =
    "usage: velmor-cli ports [--json]\n"
    "       velmor-cli read  --port PORT [--json] [--timeout-ms N]\n"
    "       velmor-cli write --port PORT [--json] [--from FILE] [--set FIELD=VALUE]...\n"
    "       velmor-cli --version | --help | COMMAND --help\n"
    "\n"
    "Reads and writes the configuration of an AIS unit on a serial port (38400 baud, 8N1).\n"
    "\n"
    "  ports   list COM1..COM20 and the device each one stands for\n"
    "  read    ask the unit for its configuration and print it\n"
    "  write   change fields, send them, read them back and compare\n"
    "\n"
    "PORT is COM1..COM20 (VELMOR_COM<n> in the environment overrides entry n) or a device path\n"
    "such as /dev/ttyUSB0.\n"
    "\n"
    "Exit status: 0 done; 1 the port did not open; 2 no answer in time; 3 the read-back differs;\n"
    "64 usage error; 65 a value out of bounds or not a number.\n";

constexpr const char* kPortsHelp =
    "usage: velmor-cli ports [--json]\n"
    "\n"
    "Prints one line per port, COMn, a tab and its device path, for n from 1 to 20.\n"
    "VELMOR_COM<n> in the environment overrides entry n.\n"
    "\n"
    "  --json   an array of {\"port\": \"COMn\", \"device\": PATH, \"present\": true|false}\n";

// Lists only the statuses a read can end with: 3 and 65 concern comparing and setting values,
// which belong to write.
constexpr const char* kReadHelp =
    "usage: velmor-cli read --port PORT [--json] [--timeout-ms N]\n"
    "\n"
    "Sends the query burst and prints the unit's configuration, one 'field: value' line per field\n"
    "in record order. Texts are decoded from code page 936 (GBK) to UTF-8.\n"
    "\n"
    "  --port PORT      COM1..COM20 or a device path\n"
    "  --json           one JSON object keyed by field name\n"
    "  --timeout-ms N   how long to wait for the VSD reply that ends the read (default 2500)\n"
    "\n"
    "Exit status: 0 read; 1 the port did not open; 2 no VSD reply in time; 64 usage error.\n";

// The time-out applies to each VSD reply, not to the whole run: with the default, the waits named
// here can add up to 2500 + 2000 + 2500 = 7000 ms. The text limits count GBK bytes, not
// characters: a Chinese character takes two, so 20 bytes hold 10 of them, while ASCII letters take
// one each.
constexpr const char* kWriteHelp =
    "usage: velmor-cli write --port PORT [--json] [--from FILE] [--set FIELD=VALUE]...\n"
    "\n"
    "Reads the unit, applies FILE and then each --set in order, sends the seven configuration\n"
    "sentences, waits 2000 ms, reads back and compares. Voyage data is sent back as read.\n"
    "\n"
    "  --port PORT        COM1..COM20 or a device path\n"
    "  --json             print {\"result\": \"ok\"|\"differs\", \"fields\": [...], \"device\": {...}}\n"
    "  --from FILE        a JSON object such as the output of 'read --json'; only the writable\n"
    "                     fields are taken, other keys are ignored\n"
    "  --set FIELD=VALUE  one writable field, repeatable\n"
    "  --timeout-ms N     how long to wait for each VSD reply (default 2500)\n"
    "\n"
    "Writable fields and their bounds:\n"
    "  mmsi, imo, sartNumber   0..999999999\n"
    "  dimA, dimB, dimC, dimD  0..511\n"
    "  shipType                0..255\n"
    "  groupId                 0..99999\n"
    "  txSwitch, tdmaMode      0 or 1\n"
    "  name                    at most 20 bytes in GBK (10 Chinese characters)\n"
    "  callSign                at most 7 bytes in GBK\n"
    "\n"
    "Nothing is sent when a value is refused. Differing fields are named on standard error.\n"
    "Exit status: 0 written and read back; 1 the port did not open; 2 no VSD reply in time;\n"
    "3 the read-back differs; 64 usage error; 65 a value out of bounds or not a number.\n";

}  // namespace

const char* HelpText(CliCommand command) {
    switch (command) {
        case CliCommand::kPorts: return kPortsHelp;
        case CliCommand::kRead: return kReadHelp;
        case CliCommand::kWrite: return kWriteHelp;
        // Leaves the switch for the whole tool's text below, which also answers a value that
        // matches no case, so the result is never null.
        case CliCommand::kNone: break;
    }
    return kToolHelp;
}
