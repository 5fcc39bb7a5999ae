#include "cli/provision/plan_csv.h"


#include "text/escaped_text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Cells(size_t n) { return std::to_string(n) + (n == 1 ? " cell" : " cells"); }

int LineAt(std::string_view text, size_t pos) {
    int line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    PlanCsv Read() {
        while (m_pos < m_text.size() && !m_stopped) {
            if (At('#')) {
                SkipLine();
            } else if (AtLineEnd()) {
                EndLine();
            } else {
                Record();
            }
        }
        if (m_result.header.empty() && m_result.errors.empty()) {
            m_result.errors.push_back({m_line, "no header row: the plan needs one naming its columns"});
        }
        return std::move(m_result);
    }

private:
    bool At(char c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }
    bool AtLineEnd() const { return At('\n') || m_text.substr(m_pos, 2) == "\r\n"; }
    bool AtFieldEnd() const { return m_pos >= m_text.size() || At(',') || AtLineEnd(); }

    // Past the line end that the reader stands on.
    void EndLine() {
        m_pos += At('\r') ? 2 : 1;
        ++m_line;
    }

    // Past the next line feed, or to the end: where reading starts again after a comment or a fault.
    void SkipLine() {
        const size_t feed = m_text.find('\n', m_pos);
        m_pos = feed == std::string_view::npos ? m_text.size() : feed;
        if (m_pos < m_text.size()) EndLine();
    }

    void Fail(int line, std::string message) { m_result.errors.push_back({line, std::move(message)}); }

    void Record() {
        const int startLine = m_line;
        std::vector<std::string> cells;
        for (;;) {
            std::string cell;
            if (!(At('"') ? Quoted(cell) : Unquoted(cell))) return;
            cells.push_back(std::move(cell));
            if (At(',')) {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size()) EndLine();
            break;
        }
        if (m_result.headerLine == 0) {
            m_result.header = std::move(cells);
            m_result.headerLine = startLine;
            return;
        }
        const int number = ++m_rowCount;
        if (cells.size() != m_result.header.size()) {
            Fail(startLine, "row " + std::to_string(number) + " has " + Cells(cells.size()) + "; the header has " +
                                Cells(m_result.header.size()));
            return;
        }
        m_result.rows.push_back({number, startLine, std::move(cells)});
    }

    //   ab,c      up to the comma or the line end; a quote or a lone carriage return is a fault
    bool Unquoted(std::string& cell) {
        while (!AtFieldEnd()) {
            const char c = m_text[m_pos];
            if (c == '"' || c == '\r') {
                Fail(m_line, c == '"' ? "a quote inside a cell that does not start with one (write the cell in quotes "
                                        "and double the quote)"
                                      : "a carriage return without a line feed");
                return Abandon();
            }
            cell += c;
            ++m_pos;
        }
        return true;
    }

    //   "a ""b"", c"   a doubled quote is one quote; commas and line feeds are text
    bool Quoted(std::string& cell) {
        const int openLine = m_line;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size()) {
                Fail(openLine, "a quote opened here is never closed");
                m_stopped = true;
                return false;
            }
            const char c = m_text[m_pos++];
            if (c == '"') {
                if (!At('"')) break;
                ++m_pos;
            } else if (c == '\n') {
                ++m_line;
            }
            cell += c;
        }
        if (!AtFieldEnd()) {
            Fail(m_line, "text after a closing quote (a quote inside a quoted cell is written twice)");
            return Abandon();
        }
        return true;
    }

    // A record with a fault is dropped whole, and reading goes on at the next line. When the
    // faulty record was meant to be the header, the rows cannot be matched to anything: stop.
    bool Abandon() {
        if (m_result.headerLine == 0) {
            m_stopped = true;
        } else {
            ++m_rowCount;
            SkipLine();
        }
        return false;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
    int m_rowCount = 0;
    bool m_stopped = false;
    PlanCsv m_result;
};

}  // namespace

PlanCsv ParsePlanCsv(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (const size_t bad = FirstInvalidUtf8(text); bad != std::string_view::npos) {
        PlanCsv result;
        result.errors.push_back({LineAt(text, bad), "not UTF-8 (save the plan as UTF-8 text)"});
        return result;
    }
    return Reader(text).Read();
}
