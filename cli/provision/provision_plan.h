// A provisioning plan, checked whole before any port is opened: which unit goes on which port,
// and which writable fields each row sets.
//
//   port,mmsi,name,callSign          the header: `port` and writable fields' JSON keys
//   COM1,413000001,HAI XING 1,BX001   row 1: the template first, then these cells
//   COM1,413000002,,                  row 2: an empty cell keeps what the unit holds
//
// Every fault of the plan (and of the template) is collected, each naming its line, row and
// field, so one run tells the user all that must change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/field_edits.h"
#include "cli/session.h"

struct PlanRow {
    int row = 0;           // 1 for the first row after the header
    int line = 0;          // where the row starts in the file
    std::string port;      // as the plan writes it
    PortAddress target;    // the port it names, parsed once
    std::string device;    // the device path or URL it leads to now (through the COM map for COMn)
    std::string portKey;   // the same device however it is named: rows with equal keys share a port
    std::vector<FieldEdit> edits;   // the template's, then the row's cells, in that order
    std::optional<uint32_t> mmsi;   // the MMSI the row writes, when the template or a cell sets one
};

struct ProvisionPlan {
    std::vector<PlanRow> rows;
    std::vector<std::string> warnings;  // implausible values, when not --strict; each names its row
};

struct PlanCheck {
    std::vector<std::string> problems;  // one line each, in file order
    int status = kExitOk;               // 64 when any problem is one of usage, else 65; 0 when none
};

// Checks the plan text (the file's bytes; `name` is how messages name the file) against the
// template's edits. With `strict`, values the hints call implausible are problems too.
PlanCheck CheckPlan(std::string_view text, const std::string& name, const std::vector<FieldEdit>& templateEdits,
                    bool strict, ProvisionPlan& out);

// Reads the plan file and the template (either may fail) and checks them together.
PlanCheck LoadPlan(const std::string& planPath, const std::optional<std::string>& templatePath, bool strict,
                   ProvisionPlan& out);
