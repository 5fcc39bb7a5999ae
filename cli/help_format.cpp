/*
 * Lays out the help by overriding the pieces that CLI11's Formatter is made of. Synopses and
 * summaries are found by the address of the CLI::App, so they must be set on the same object that
 * is later printed; an app or option without a text of its own gets CLI11's usual wording.
 */
#include "cli/help_format.h"

#include <algorithm>

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    const auto found = m_synopsis.find(app);
    if (found == m_synopsis.end()) return Formatter::make_usage(app, std::move(name));
    // "usage: " before the first line, the others indented under it.
    std::string out = "usage: ";
    for (const char c : found->second) {
        out += c;
        // As many spaces as "usage: " has characters, so the lines align.
        if (c == '\n') out += "       ";
    }
    return out + "\n";
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    std::string out = make_usage(app, std::move(name));
    if (!app->get_description().empty()) out += "\n" + app->get_description() + "\n";
    out += make_groups(app, mode);
    out += make_subcommands(app, mode);
    const std::string footer = make_footer(app);
    if (!footer.empty()) out += "\n" + footer;
    return out;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* opt) const {
    // "--trace[=FILE]": a value that only comes after "=" sits right against the name.
    const std::string& text = opt->get_option_text();
    if (text.starts_with("[=")) return text;
    // CLI11's own wording starts with its space; an option text does not, so it is added here.
    if (!text.empty()) return " " + text;
    return Formatter::make_option_opts(opt);
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    const auto found = m_summary.find(sub);
    if (found == m_summary.end()) return Formatter::make_subcommand(sub);
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_name(), found->second, get_column_width());
    return out.str();
}

std::string HelpFormatter::make_option_name(const CLI::Option* opt, bool is_positional) const {
    // "--trace{-}" declares the flag's value when it is given alone; the help shows "--trace".
    std::string name = Formatter::make_option_name(opt, is_positional);
    const size_t brace = name.find('{');
    // Cuts only when the name also ends in '}', so a brace elsewhere does not shorten it.
    if (brace != std::string::npos && name.back() == '}') name.erase(brace);
    return name;
}

std::string WrappedHelp(std::string_view text) {
    std::string out;
    size_t lineStart = 0;
    size_t at = 0;
    while (at < text.size()) {
        // After the last word find gives npos, which min turns into the text's end; `at` then
        // passes the size and the loop stops.
        const size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        const size_t lineLength = out.size() - lineStart;
        // The 1 is the joining space: 95 characters and a word of 4 make exactly 100 and stay
        // together, a word of 5 starts a new line. An empty line never breaks, so a word that is
        // too long leaves no blank line before it.
        if (lineLength > 0 && lineLength + 1 + word.size() > kHelpWidth) {
            out += '\n';
            lineStart = out.size();
        } else if (lineLength > 0) {
            out += ' ';
        }
        out += word;
        at = space + 1;
    }
    return out;
}
