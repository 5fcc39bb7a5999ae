// The table of velmor-cli's commands (cli/command_table.h): add one line here for a new command.
// Its order is the help's.
#include "cli/command_table.h"

#include "cli/commands/commands.h"

namespace {

constexpr CliCommandRow kCommands[] = {
    {"ports", "list COM1..COM20 and the device each one stands for", "velmor-cli ports [--json]",
     Attach<AddPortsOptions, RunPorts>},
    {"read", "ask the unit for its configuration and print it",
     "velmor-cli read  --port PORT [--json] [--explain] [--complete] [--timeout-ms N] [--share[=[ADDR:]PORT]]",
     Attach<AddReadOptions, RunRead>},
    {"write", "change fields, send them, read them back and compare",
     "velmor-cli write --port PORT [--json] [--strict] [--from FILE] [--set FIELD=VALUE]..."
     " [--verify-on-air[=SECONDS]] [--share[=[ADDR:]PORT]]",
     Attach<AddWriteOptions, RunWrite>},
    {"find", "probe serial devices at once and show which has a unit",
     "velmor-cli find  [--port PORT]... [--json] [--timeout-ms N]", Attach<AddFindOptions, RunFind>},
    {"provision", "write many units at once from a CSV plan",
     "velmor-cli provision PLAN [--from TEMPLATE] [--json] [--report FILE] [--prompt] [--strict]\n"
     "                     [--timeout-ms N] [--verify-on-air[=SECONDS]] [--trace[=FILE]]",
     Attach<AddProvisionOptions, RunProvisionArguments>},
    {"monitor", "listen to the unit's own traffic (sends nothing) and sum it up",
     "velmor-cli monitor --port PORT [--seconds N] [--json] [--messages] [--expect-mmsi N] [--share[=[ADDR:]PORT]]\n"
     "velmor-cli monitor --replay FILE [--speed N|max] [--json] [--messages] [--expect-mmsi N] [--share[=[ADDR:]PORT]]",
     Attach<AddMonitorOptions, RunMonitor>},
    {"send", "send sentences typed by hand and print what the unit answers",
     "velmor-cli send  --port PORT SENTENCE... [--listen-ms N] [--expect PREFIX] [--configure] [--json]"
     " [--share[=[ADDR:]PORT]]",
     Attach<AddSendOptions, RunSend>},
    {"survey", "the annual test: judge the installation item by item and write its report",
     "velmor-cli survey --port PORT [--seconds N] [--write-check] [--maker TEXT] [--model TEXT] [--report FILE.pdf] [--json]",
     Attach<AddSurveyOptions, RunSurvey>},
};

}  // namespace

std::span<const CliCommandRow> CliCommands() { return kCommands; }
