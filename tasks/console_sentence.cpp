#include "tasks/console_sentence.h"

#include "protocol/cycle_timing.h"
#include "protocol/framing.h"
#include "protocol/wire_text.h"
#include "text/cp936.h"
#include "text/escaped_text.h"

namespace {

ConsoleSentence Refused(std::string why) {
    ConsoleSentence s;
    s.refusal = std::move(why);
    return s;
}

// The first character of `utf8` (valid UTF-8) that code page 936 cannot carry, shown safely.
std::string FirstNotInCp936(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view one = utf8.substr(i, n);
        if (!Utf8ToCp936(one)) return EscapeControls(one);
        i += n;
    }
    return {};
}

// Characters 3 to 5: the formatter of a standard sentence ("$ECAIQ" -> "AIQ"), empty for a
// proprietary one or a line too short to have one.
std::string_view Formatter(std::string_view line) {
    if (line.size() < 6 || line[0] != '$' || line[1] == 'P') return {};
    const char after = CharAt(line, 6);
    if (after != ',' && after != '*' && after != '\0' && after != '\r') return {};
    return line.substr(3, 3);
}

bool IsPamc(std::string_view line) { return line.substr(0, 6) == "$PAMC,"; }

ConsoleRisk RiskOf(std::string_view body) {
    if (body[0] == '!') return ConsoleRisk::kConfigures;
    if (IsPamc(body)) return FieldText(body, 1) == "Q" ? ConsoleRisk::kQuery : ConsoleRisk::kConfigures;
    if (body.size() >= 2 && body[1] == 'P') return ConsoleRisk::kProprietary;
    const std::string_view f = Formatter(body);
    if (f == "AIQ") return ConsoleRisk::kQuery;
    for (const std::string_view changes : {"SSD", "VSD", "ABM", "BBM", "AIR"}) {
        if (f == changes) return ConsoleRisk::kConfigures;
    }
    return ConsoleRisk::kPlain;
}

}  // namespace

ConsoleSentence CompleteSentence(std::string_view utf8) {
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            return Refused(UnsendableName(c) + " cannot be sent");
        }
    }
    if (FirstInvalidUtf8(utf8) != std::string_view::npos) return Refused("the text is not UTF-8: " + EscapeControls(utf8));
    const std::optional<std::string> cp936 = Utf8ToCp936(utf8);
    if (!cp936) return Refused("'" + FirstNotInCp936(utf8) + "' cannot be sent: code page 936 has no such character");

    std::string text = *cp936;
    if (text.empty() || (text[0] != '$' && text[0] != '!')) text.insert(0, 1, '$');
    const size_t star = text.rfind('*');
    const std::string body = text.substr(0, star);
    if (body.size() < 2) return Refused("nothing to send");
    const std::string line = Framed(body, "\n");
    const size_t chars = line.size() - 1;
    if (chars > kMaxSentenceChars) {
        return Refused("too long: " + std::to_string(chars) + " characters before the line end, at most " +
                       std::to_string(kMaxSentenceChars));
    }
    if (star != std::string::npos && star + 1 < text.size()) {
        if (LineChecksum(text) != ChecksumState::kGood) {
            const std::string_view right = std::string_view(line).substr(body.size() + 1, 2);
            return Refused("wrong checksum *" + EscapeControls(text.substr(star + 1)) + ": the sentence's checksum is *" +
                           std::string(right));
        }
    }
    ConsoleSentence s;
    s.line = line;
    s.risk = RiskOf(body);
    return s;
}

bool AnswersSentence(std::string_view sent, std::string_view received) {
    sent = WithoutLineEnd(sent);
    received = WithoutLineEnd(received);
    if (sent.empty() || received.empty() || sent[0] != '$' || received[0] != '$') return false;
    if (IsPamc(sent)) {
        const std::string_view type = FieldText(sent, 2);
        return !type.empty() && IsPamc(received) && FieldText(received, 1) == "R" && FieldText(received, 2) == type;
    }
    if (sent.size() >= 2 && sent[1] == 'P') {
        const std::string_view first = FieldText(sent, 0);
        return received.size() >= 2 && received[1] == 'P' && FieldText(received, 0) == first;
    }
    const std::string_view f = Formatter(sent);
    if (f.empty()) return false;
    const std::string_view asked = f == "AIQ" ? FieldText(sent, 1) : f;
    return asked.size() == 3 && Formatter(received) == asked;
}

void ConsoleAnswers::RetireEnded(Clock::time_point at) {
    while (m_firstOpen < m_sent.size() && m_sent[m_firstOpen].until < at) ++m_firstOpen;
    if (m_keep == Keep::kOpenOnly && m_firstOpen > 0) {
        m_sent.erase(m_sent.begin(), m_sent.begin() + static_cast<std::ptrdiff_t>(m_firstOpen));
        m_base += m_firstOpen;
        m_firstOpen = 0;
    }
}

size_t ConsoleAnswers::Sent(std::string_view line, Clock::time_point at) {
    std::lock_guard lock(m_mutex);
    RetireEnded(at);
    m_sent.push_back({std::string(line), at + cycle_timing::kCycleTimeout, false});
    return m_base + m_sent.size() - 1;
}

std::optional<size_t> ConsoleAnswers::Answer(std::string_view received, Clock::time_point at) {
    if (received.empty() || received[0] != '$') return std::nullopt;
    std::lock_guard lock(m_mutex);
    for (size_t i = m_sent.size(); i-- > m_firstOpen;) {
        Entry& e = m_sent[i];
        if (at <= e.until && AnswersSentence(e.line, received)) {
            e.answered = true;
            return m_base + i;
        }
    }
    return std::nullopt;
}

bool ConsoleAnswers::Answered(size_t index) const {
    std::lock_guard lock(m_mutex);
    return index >= m_base && index - m_base < m_sent.size() && m_sent[index - m_base].answered;
}

size_t ConsoleAnswers::Held() const {
    std::lock_guard lock(m_mutex);
    return m_sent.size();
}

void ConsoleAnswers::NotSent(size_t index) {
    std::lock_guard lock(m_mutex);
    if (index >= m_base && index - m_base < m_sent.size()) m_sent[index - m_base].until = Clock::time_point::min();
}

void ConsoleAnswers::EndWindow() {
    std::lock_guard lock(m_mutex);
    m_firstOpen = m_sent.size();
}
