/*
 * Feeds CSV texts to ParsePlanCsv and compares the header, rows and errors that come back. Each
 * test is a table of cases that passes through Check, which prints the whole parse result through
 * Shown when something differs. The first table holds texts that must parse without an error, the
 * second texts with faults. A fault inside a data row costs only that row, and the sound rows
 * after it are still returned with their own numbers. A fault in the header, or bytes that are not
 * UTF-8, leave neither header nor rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/provision/plan_csv.h"

namespace {

using Cells = std::vector<std::string>;

struct ExpectedRow {
    int row;
    int line;
    Cells cells;
};

struct ExpectedError {
    int line;
    const char* message;  // contained in the error's message
};

struct CsvCase {
    const char* label;
    std::string text;
    Cells header;
    std::vector<ExpectedRow> rows;
    std::vector<ExpectedError> errors;
};

// The brackets make empty cells and spaces at the edges visible in a failure message.
std::string Shown(const PlanCsv& csv) {
    std::string out = "header:";
    for (const auto& h : csv.header) out += " [" + h + "]";
    for (const auto& r : csv.rows) {
        out += "\nrow " + std::to_string(r.row) + " line " + std::to_string(r.line) + ":";
        for (const auto& c : r.cells) out += " [" + c + "]";
    }
    for (const auto& e : csv.errors) out += "\nerror line " + std::to_string(e.line) + ": " + e.message;
    return out;
}

// An ASSERT leaves only this function, so a failed case does not keep the caller's loop from
// checking the next ones.
void Check(const CsvCase& c) {
    SCOPED_TRACE(c.label);
    const PlanCsv csv = ParsePlanCsv(c.text);
    EXPECT_EQ(csv.header, c.header) << Shown(csv);
    // The sizes must match before the loop below, which indexes both vectors by the expected
    // count.
    ASSERT_EQ(csv.rows.size(), c.rows.size()) << Shown(csv);
    for (size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(csv.rows[i].row, c.rows[i].row) << Shown(csv);
        EXPECT_EQ(csv.rows[i].line, c.rows[i].line) << Shown(csv);
        EXPECT_EQ(csv.rows[i].cells, c.rows[i].cells) << Shown(csv);
    }
    ASSERT_EQ(csv.errors.size(), c.errors.size()) << Shown(csv);
    for (size_t i = 0; i < c.errors.size(); ++i) {
        EXPECT_EQ(csv.errors[i].line, c.errors[i].line) << Shown(csv);
        EXPECT_NE(csv.errors[i].message.find(c.errors[i].message), std::string::npos) << Shown(csv);
    }
    // ok() depends on the errors alone: it must be false even when other rows of the same text
    // were read.
    EXPECT_EQ(csv.ok(), c.errors.empty());
}

TEST(PlanCsv, WellFormedPlans) {
    const CsvCase cases[] = {
        {"line feeds", "port,mmsi\nCOM1,412000001\nCOM2,412000002\n", {"port", "mmsi"},
         {{1, 2, {"COM1", "412000001"}}, {2, 3, {"COM2", "412000002"}}}, {}},
        {"CRLF", "port,mmsi\r\nCOM1,412000001\r\nCOM2,412000002\r\n", {"port", "mmsi"},
         {{1, 2, {"COM1", "412000001"}}, {2, 3, {"COM2", "412000002"}}}, {}},
        {"no line end after the last row", "port,mmsi\nCOM1,1", {"port", "mmsi"}, {{1, 2, {"COM1", "1"}}}, {}},
        {"empty lines, trailing and between", "port\n\nCOM1\n\r\n\nCOM2\n\n", {"port"},
         {{1, 3, {"COM1"}}, {2, 6, {"COM2"}}}, {}},
        {"byte-order mark", "\xEF\xBB\xBFport,name\nCOM1,X\n", {"port", "name"}, {{1, 2, {"COM1", "X"}}}, {}},
        {"comments before the header and between rows", "# bench 2\n#\nport,name\n# next unit\nCOM1,\"#1\"\n#COM2,x\n",
         {"port", "name"}, {{1, 5, {"COM1", "#1"}}}, {}},
        {"quotes doubled, commas and line feeds in quotes",
         "port,name\nCOM1,\"HAI \"\"2\"\", XI\"\nCOM2,\"A\nB\"\nCOM3,x\n", {"port", "name"},
         {{1, 2, {"COM1", "HAI \"2\", XI"}}, {2, 3, {"COM2", "A\nB"}}, {3, 5, {"COM3", "x"}}}, {}},
        {"CRLF inside quotes is text", "port,name\r\nCOM1,\"A\r\nB\"\r\nCOM2,y\r\n", {"port", "name"},
         {{1, 2, {"COM1", "A\r\nB"}}, {2, 4, {"COM2", "y"}}}, {}},
        {"empty cells, quoted and not", "port,mmsi,name\nCOM1,,\n,,\"\"\n\"\",\"\",x\n", {"port", "mmsi", "name"},
         {{1, 2, {"COM1", "", ""}}, {2, 3, {"", "", ""}}, {3, 4, {"", "", "x"}}}, {}},
        {"spaces belong to the cell", "port,name\n COM1 , SEA STAR \n", {"port", "name"},
         {{1, 2, {" COM1 ", " SEA STAR "}}}, {}},
        {"UTF-8 text", "port,name\nCOM1,海星 1\n/dev/ttyUSB1,\"渔,2\"\n", {"port", "name"},
         {{1, 2, {"COM1", "海星 1"}}, {2, 3, {"/dev/ttyUSB1", "渔,2"}}}, {}},
        {"header only", "port,mmsi\n", {"port", "mmsi"}, {}, {}},
    };
    for (const auto& c : cases) Check(c);
}

TEST(PlanCsv, FaultsNamedWithTheirLines) {
    const CsvCase cases[] = {
        {"unterminated quote takes the rest", "port,name\nCOM1,\"SEA\nCOM2,x\n", {"port", "name"}, {},
         {{2, "never closed"}}},
        {"quote inside an unquoted cell", "port,name\nCOM1,SE\"A\nCOM2,x\n", {"port", "name"}, {{2, 3, {"COM2", "x"}}},
         {{2, "a quote inside a cell"}}},
        {"text after a closing quote", "port,name\nCOM1,\"SEA\" STAR\nCOM2,x\n", {"port", "name"},
         {{2, 3, {"COM2", "x"}}}, {{2, "text after a closing quote"}}},
        {"fault after a quoted line feed is on the later line", "port,name\nCOM1,\"A\nB\"x\nCOM2,y\n",
         {"port", "name"}, {{2, 4, {"COM2", "y"}}}, {{3, "text after a closing quote"}}},
        {"too few and too many cells", "port,name\nCOM1\nCOM2,x,y\nCOM3,z\n", {"port", "name"},
         {{3, 4, {"COM3", "z"}}},
         {{2, "row 1 has 1 cell; the header has 2 cells"}, {3, "row 2 has 3 cells; the header has 2 cells"}}},
        {"a trailing comma is one more cell", "port,name\nCOM1,x,\n", {"port", "name"}, {},
         {{2, "row 1 has 3 cells"}}},
        {"lone carriage return", "port,name\nCOM1,x\rCOM2,y\n", {"port", "name"}, {},
         {{2, "carriage return without a line feed"}}},
        {"a fault in the header stops the reading", "port,na\"me\nCOM1,x\n", {}, {}, {{1, "a quote inside a cell"}}},
        {"empty file", "", {}, {}, {{1, "no header row"}}},
        {"only comments and empty lines", "# nothing yet\n\n", {}, {}, {{3, "no header row"}}},
        {"code page 936 instead of UTF-8", "port,name\nCOM1,x\nCOM2,\xBA\xA3\xD0\xC7\n", {}, {}, {{3, "not UTF-8"}}},
        {"overlong UTF-8", "port,name\nCOM1,\xC0\xAF\n", {}, {}, {{2, "not UTF-8"}}},
        {"UTF-8 cut short at the end", "port,name\nCOM1,\xE6\xB5", {}, {}, {{2, "not UTF-8"}}},
        {"UTF-16 surrogate", "port,name\nCOM1,\xED\xA0\x80\n", {}, {}, {{2, "not UTF-8"}}},
    };
    for (const auto& c : cases) Check(c);
}

}  // namespace
