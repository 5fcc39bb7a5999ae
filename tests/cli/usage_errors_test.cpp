// The wording of a refused line, in process, for what velmor-cli's own options never meet: a value
// that passes every check and still does not convert.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/usage_errors.h"

namespace {

constexpr std::array<CliCommandRow, 1> kGo{{{"go", "go somewhere", "velmor-cli go [--steps N] [--pace N]", nullptr}}};

std::string Refusal(const std::vector<std::string>& args) {
    int steps = 0;
    int pace = 0;
    CLI::App tool("test", "velmor-cli");
    CLI::App* go = tool.add_subcommand("go", "go somewhere");
    go->add_option("--steps", steps);  // no check: only the conversion refuses a word
    go->add_option("--pace", pace);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        tool.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return UsageMessage(e, tool, args, kGo);
    }
    return "parsed";
}

TEST(CliUsageWords, AValueThatDoesNotConvertNamesItsOption) {
    EXPECT_EQ(Refusal({"go", "--pace", "2", "--steps", "many"}), "--steps: 'many' is not a value it takes (try velmor-cli go --help)");
    EXPECT_EQ(Refusal({"go", "--steps", "3", "--pace", "fast"}), "--pace: 'fast' is not a value it takes (try velmor-cli go --help)");
    EXPECT_EQ(Refusal({"go", "--steps", "3"}), "parsed");
}

}  // namespace
