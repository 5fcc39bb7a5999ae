// The provisioning plan's CSV, read strictly (RFC 4180) into a header and rows of text cells.
// What the cells mean is the caller's business; this only says how the file is cut.
//
//   # bench 2, Tuesday             a comment: '#' first on a line, outside quotes
//   port,mmsi,name                 the header: the first line that is not a comment
//   COM1,412000001,"SEA STAR"      row 1
//   /dev/ttyUSB1,,"HAI ""2"", XI"  row 2: an empty cell, doubled quotes, a comma in quotes
//
// UTF-8 (a leading byte-order mark is skipped), CRLF or LF, line feeds allowed inside quotes.
// Empty lines carry nothing and are skipped; every other line is one row, and every row has as
// many cells as the header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PlanCsvRow {
    int row = 0;   // 1 for the first row after the header; comments and empty lines do not count
    int line = 0;  // the line of the file the row starts on, from 1
    std::vector<std::string> cells;
};

struct PlanCsvError {
    int line = 0;  // where the fault is, from 1
    std::string message;
};

struct PlanCsv {
    std::vector<std::string> header;
    int headerLine = 0;
    std::vector<PlanCsvRow> rows;
    // Every fault found, in file order. The reading goes on at the next line after most faults,
    // so one run names them all; an unterminated quote takes the rest of the file with it.
    std::vector<PlanCsvError> errors;

    bool ok() const { return errors.empty(); }
};

PlanCsv ParsePlanCsv(std::string_view text);
