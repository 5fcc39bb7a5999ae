/*
 * Builds the exit status paragraph of the help texts. Both forms take their rows in the order of
 * kExitStatuses and pass them to one function that joins and wraps them.
 */
#include "cli/exit_status.h"

#include <algorithm>
#include <vector>

#include "cli/help_format.h"

namespace {

std::string Listed(const std::vector<ExitStatusMeaning>& meanings) {
    std::string text = "Exit status:";
    for (size_t i = 0; i < meanings.size(); ++i) {
        text += " " + std::to_string(meanings[i].status) + " " + std::string(meanings[i].meaning);
        text += i + 1 == meanings.size() ? "." : ";";
    }
    return WrappedHelp(text);
}

}  // namespace

std::string ExitStatusHelp(std::initializer_list<ExitStatusMeaning> own) {
    std::vector<ExitStatusMeaning> meanings;
    for (const ExitStatusMeaning& row : kExitStatuses) {
        const auto same = [&](const ExitStatusMeaning& m) { return m.status == row.status; };
        const auto named = std::find_if(own.begin(), own.end(), same);
        const auto common = std::find_if(kExitStatusesOfEveryCommand.begin(), kExitStatusesOfEveryCommand.end(), same);
        if (named == own.end() && common == kExitStatusesOfEveryCommand.end()) continue;
        // Empty words count as none given, so the next source is asked: kExitInterrupted, unnamed
        // in `own` and empty in the common rows, ends up with the table's "interrupted (Ctrl+C)".
        std::string_view meaning = named != own.end() ? named->meaning : std::string_view();
        if (meaning.empty() && common != kExitStatusesOfEveryCommand.end()) meaning = common->meaning;
        if (meaning.empty()) meaning = row.meaning;
        meanings.push_back({row.status, meaning});
    }
    return Listed(meanings);
}

std::string ExitStatusHelp() {
    return Listed({kExitStatuses.begin(), kExitStatuses.end()});
}
