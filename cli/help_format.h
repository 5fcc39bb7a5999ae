// velmor-cli's help layout on CLI11: the usage lines first (each command's synopsis, or all of
// them for the tool), then the description, the options, the commands and the footer.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

// As wide as the rest of the help.
inline constexpr size_t kHelpWidth = 100;

// `text`, one paragraph without line feeds, broken at spaces into lines of at most kHelpWidth characters (a longer word stands alone),
// for a help text made of parts.
std::string WrappedHelp(std::string_view text);

class HelpFormatter : public CLI::Formatter {
public:
    // The usage text printed for `app`: one or more lines without "usage: ".
    void SetSynopsis(const CLI::App* app, std::string synopsis) { m_synopsis[app] = std::move(synopsis); }
    // The one line that stands for a command in the tool's list of commands.
    void SetSummary(const CLI::App* app, std::string summary) { m_summary[app] = std::move(summary); }

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option_opts(const CLI::Option* opt) const override;
    std::string make_option_name(const CLI::Option* opt, bool is_positional) const override;
    std::string make_subcommand(const CLI::App* sub) const override;

private:
    std::map<const CLI::App*, std::string> m_synopsis;
    std::map<const CLI::App*, std::string> m_summary;
};
