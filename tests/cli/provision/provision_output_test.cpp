// The help of `provision` lists the result column's phrases and the JSON's result words from the
// lists the output takes them from; these tests hold the output to that help.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/provision/provision_output.h"

namespace {

// The fourth tab-separated column of a result line.
std::string ResultColumn(const std::string& line) {
    std::vector<std::string> columns;
    // Only the first line of the text is split, so later lines cannot add columns. getline gives
    // nothing after a final tab, so an empty fifth column would not be counted.
    std::istringstream in(line.substr(0, line.find('\n')));
    for (std::string column; std::getline(in, column, '\t');) columns.push_back(column);
    // A wrong column count comes back as a message that holds the whole line, so the failing test
    // shows what was printed.
    return columns.size() == 5 ? columns[3] : "(not five columns: " + line + ")";
}

std::set<std::string> Split(const std::string& text, const std::string& separator) {
    std::set<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t next = text.find(separator, at);
        // After the last separator next is npos and the count is huge; substr cuts it at the end
        // of the text. Text without a separator gives one piece, and repeated pieces merge in the
        // set.
        out.insert(text.substr(at, next - at));
        if (next == std::string::npos) return out;
        at = next + separator.size();
    }
}

TEST(ProvisionOutput, TheHelpListsEveryPhraseOfTheResultColumnAndNoOther) {
    PlanRow row;
    row.row = 1;
    row.port = "COM1";
    const auto outcome = [&](RowResult result, auto&& fill) {
        RowOutcome o;
        o.row = &row;
        o.result = result;
        fill(o);
        return o;
    };
    const auto nothing = [](RowOutcome&) {};
    const struct {
        RowOutcome outcome;
        std::string filledIn;     // what the row put at the end of its phrase
        std::string placeholder;  // what the help names it
    } cases[] = {
        {outcome(RowResult::kOk, nothing), "", ""},
        {outcome(RowResult::kDiffers, [](RowOutcome& o) { o.differing = FieldBit(kFieldImo); }), "imo", "FIELDS"},
        {outcome(RowResult::kUnconfirmed, [](RowOutcome& o) { o.unconfirmed = FieldBit(kFieldName); }), "name",
         "FIELDS"},
        {outcome(RowResult::kUnverified, nothing), "", ""},
        {outcome(RowResult::kUnverified, [](RowOutcome& o) { o.stopped = true; }), "", ""},
        {outcome(RowResult::kUnverified, [](RowOutcome& o) { o.stalled = true; }), "", ""},
        {outcome(RowResult::kIncomplete, [](RowOutcome& o) { o.missing = "no SSD reply"; }), "no SSD reply", "REPLIES"},
        {outcome(RowResult::kTimeout, nothing), "", ""},
        {outcome(RowResult::kOpenFailed, [](RowOutcome& o) { o.reason = "the port is busy"; }), "the port is busy",
         "REASON"},
        {outcome(RowResult::kNotHeard,
                 [](RowOutcome& o) {
                     o.onAir = OnAirCheck{412000001, false, false, 30.0};
                 }),
         "", ""},
        {outcome(RowResult::kNotHeard,
                 [](RowOutcome& o) {
                     o.onAir = OnAirCheck{412000001, false, true, 1.5};
                 }),
         "1.5 s", "N s"},
    };
    std::set<std::string> shown;
    std::set<RowResult> covered;
    for (const auto& c : cases) {
        std::string phrase = ResultColumn(ResultTextLine(c.outcome));
        SCOPED_TRACE(phrase);
        ASSERT_TRUE(phrase.ends_with(c.filledIn));
        phrase.replace(phrase.size() - c.filledIn.size(), c.filledIn.size(), c.placeholder);
        shown.insert(phrase);
        covered.insert(c.outcome.result);
    }
    EXPECT_EQ(covered.size(), kRowResultWords.size()) << "a result without a case here";
    EXPECT_EQ(Split(ResultPhrasesHelp(), "; "), shown);
}

TEST(ProvisionOutput, EveryResultHasItsOwnWordAndTheHelpListsThemAll) {
    std::set<std::string> words;
    // The loop relies on the results being numbered from 0 without gaps and on kUnverified being
    // the last.
    for (uint8_t r = 0; r <= static_cast<uint8_t>(RowResult::kUnverified); ++r) {
        const std::string word(ResultWord(static_cast<RowResult>(r)));
        EXPECT_FALSE(word.empty()) << int{r};
        words.insert("\"" + word + "\"");
    }
    // Two results sharing a word would merge in the set and leave it one short.
    EXPECT_EQ(words.size(), static_cast<size_t>(RowResult::kUnverified) + 1);
    EXPECT_EQ(Split(ResultWordsHelp(), "|"), words);
}

}  // namespace
