// --report FILE: the fleet's record of a provision run, one CSV line per row that ran, in plan
// order, with every field of the record as the unit held it after the read-back.
//
//   row,port,device,result,fields,mmsi,imo,callSign,name,...,sartNumber,seconds
//   1,COM1,/dev/ttyUSB0,ok,,413000001,0,BX001,HAI XING 1,...,970012345,2.41
//   2,COM2,/dev/ttyUSB1,differs,mmsi;name,413000003,...
//   3,COM3,/dev/ttyUSB2,timeout,,,,,,...,,2.53
//   4,COM4,/dev/ttyUSB3,unconfirmed,mmsi;imo,,,BX004,HAI XING 4,...,2.47
//   5,COM5,/dev/ttyUSB4,unverified,mmsi;imo;...;callSign,,,,,...,,4.55
//
// `fields` names the fields not confirmed as written: read back different (their cells hold what
// the unit said) or not carried whole by the read-back (their cells are empty: unconfirmed, and
// unverified, where nothing was read back). A cell never shows a value the read-back did not
// carry; what an unverified row sent is in the row's JSON ("sent").
//
// The file is written under a temporary name beside FILE and renamed over it at the end, so a
// reader never sees half a report and an old report stays whole until the new one is complete.
// Only a regular file is ever replaced, and never one the command reads or the trace: FILE is
// looked at when the run starts and again just before the rename; if it has become something
// else meanwhile, the report stays under its temporary name.
#pragma once

#include <string>
#include <vector>

#include "cli/output_target.h"
#include "cli/provision/provision_row.h"

// The whole CSV text, rows in the order given.
std::string ProvisionReportCsv(const std::vector<RowOutcome>& rows);

class ProvisionReport {
public:
    ProvisionReport() = default;
    ProvisionReport(const ProvisionReport&) = delete;
    ProvisionReport& operator=(const ProvisionReport&) = delete;
    ~ProvisionReport();  // removes the temporary file unless committed or kept

    // Creates the temporary file now, before any unit is touched, so that a report that cannot
    // be written stops the run before it starts. False with `error` set when FILE is not a
    // regular file, is a file the command reads or the trace, or nothing can be created beside it.
    bool Create(const std::string& path, std::string& error);
    // Writes `text`, flushes it to the disk and renames it over the report. When FILE is no longer
    // what it was at Create (a link, a FIFO, another file put there), the report is kept under its
    // temporary name, and `error` says so and where.
    bool Commit(const std::string& text, std::string& error);

private:
    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
    bool m_existed = false;  // FILE was there at Create: m_existing is what it was
    FileIdentity m_existing;
};
