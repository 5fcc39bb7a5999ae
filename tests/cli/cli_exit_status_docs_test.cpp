// The exit statuses have one table, cli/exit_status.h. The help is made from it; the README's table
// and the manual page's EXIT STATUS are written by hand, and must list the same statuses.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "support/output_lines.h"
#include "support/unit_fixture.h"

namespace {

std::string SourceFile(const std::string& path) {
    std::ifstream in(std::string(VELMOR_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<int> Numbers(const std::string& text) {
    std::set<int> out;
    static const std::regex kNumber(R"(\b[0-9]+\b)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kNumber); it != std::sregex_iterator(); ++it) {
        out.insert(std::stoi(it->str()));
    }
    return out;
}

std::set<int> TableStatuses() {
    std::set<int> out;
    for (const ExitStatusMeaning& row : kExitStatuses) out.insert(row.status);
    return out;
}

// The first cell of each row of the table headed "| Status | Meaning |": "| 130, 143 | ..." gives both.
std::set<int> ReadmeStatuses() {
    std::set<int> out;
    const std::vector<std::string> lines = OutputLines(SourceFile("README.md"));
    size_t i = 0;
    while (i < lines.size() && !lines[i].starts_with("| Status | Meaning |")) ++i;
    for (i += 2; i < lines.size() && lines[i].starts_with("|"); ++i) {
        const std::set<int> cell = Numbers(lines[i].substr(1, lines[i].find('|', 1) - 1));
        out.insert(cell.begin(), cell.end());
    }
    return out;
}

// Every number in the section .SH EXIT STATUS: each is a status.
std::set<int> ManStatuses() {
    std::string section;
    bool in = false;
    for (const std::string& line : OutputLines(SourceFile("docs/man/velmor-cli.1"))) {
        if (line.starts_with(".SH")) in = line == ".SH EXIT STATUS";
        if (in) section += line + "\n";
    }
    return Numbers(section);
}

// The numbers of the paragraph that starts "Exit status:", up to its full stop.
std::set<int> HelpStatuses(const std::string& help) {
    const size_t start = help.find("Exit status:");
    if (start == std::string::npos) return {};
    const size_t end = help.find(".\n", start);
    return Numbers(help.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

TEST(CliExitStatusDocs, TheReadmeAndTheManualPageListEveryStatusOfTheTableAndNoOther) {
    ASSERT_FALSE(SourceFile("README.md").empty());
    EXPECT_EQ(ReadmeStatuses(), TableStatuses());
    EXPECT_EQ(ManStatuses(), TableStatuses());
}

TEST(CliExitStatusDocs, TheHelpListsTheTableAndEachCommandWhatEveryCommandCanReturn) {
    const CliRun tool = RunCli({"--help"});
    EXPECT_EQ(HelpStatuses(tool.out), TableStatuses()) << tool.out;

    const std::set<int> table = TableStatuses();
    for (const std::string command : {"ports", "read", "write", "find", "monitor", "provision"}) {
        SCOPED_TRACE(command);
        const CliRun run = RunCli({command, "--help"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::set<int> listed = HelpStatuses(run.out);
        for (const int status : listed)
            EXPECT_TRUE(table.contains(status)) << status << " is not a status\n" << run.out;
        for (const ExitStatusMeaning& common : kExitStatusesOfEveryCommand) {
            EXPECT_TRUE(listed.contains(common.status)) << common.status << "\n" << run.out;
        }
    }
    // Only provision starts threads of its own that it cannot do without.
    EXPECT_TRUE(HelpStatuses(RunCli({"provision", "--help"}).out).contains(kExitNoThread));
    EXPECT_FALSE(HelpStatuses(RunCli({"read", "--help"}).out).contains(kExitNoThread));
}

}  // namespace
