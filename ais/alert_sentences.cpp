/*
 * Reads the unit's ALR and TXT sentences into plain structs. Both parsers take the same path:
 * FindSentence locates the start, CheckedBody verifies the checksum and cuts it off, Split
 * separates the fields, and the field tests and CleanText come last. kNotThis is returned before
 * the checksum is looked at, so a caller can go on to try another kind. `out` is meant to be read
 * only after kOk.
 */
#include "ais/alert_sentences.h"

#include <array>

#include "text/escaped_text.h"
#include "protocol/framing.h"

namespace {

// Trailing blanks go too, so that the sentence ends at its checksum digits.
std::string_view WithoutLineEndOrBlanks(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    return line;
}

// The sentence from `start` up to (not including) its "*", when "*hh" is right.
AlertParse CheckedBody(std::string_view sentence, std::string_view& body) {
    sentence = WithoutLineEndOrBlanks(sentence);
    // Callers pass the line from the sentence's start, so whatever stands before it has no part in
    // the sum. `body` is set only on kOk.
    if (LineChecksum(sentence) != ChecksumState::kGood) return AlertParse::kBadChecksum;
    body = sentence.substr(0, sentence.rfind('*'));
    return AlertParse::kOk;
}

// Where the last "$--XXX," of this kind starts, or npos.
size_t FindSentence(std::string_view line, std::string_view kind) {
    // Steps back over any "$" that begins something else. At p == 0 the loop must end by itself: p
    // - 1 would wrap to npos and the search would start again from the line's end.
    for (size_t p = line.rfind('$'); p != std::string_view::npos; p = p == 0 ? std::string_view::npos : line.rfind('$', p - 1)) {
        if (line.size() >= p + 7 && line.substr(p + 3, 3) == kind && line[p + 6] == ',') return p;
    }
    return std::string_view::npos;
}

// Splits the body at its first `n` commas: fields[0] is the address, fields[n] the rest (the
// text, commas and all). False when there are fewer than n - 1 commas; with n - 1 the last field
// is empty.
template <size_t N>
bool Split(std::string_view body, std::array<std::string_view, N>& fields) {
    size_t at = 0;
    for (size_t i = 0; i + 1 < N; ++i) {
        const size_t comma = body.find(',', at);
        if (comma == std::string_view::npos) {
            // Only the last comma may be missing: "$AITXT,01,01,25" gives fields[3] = "25" and an
            // empty text, while one field fewer is refused.
            if (i + 2 < N) return false;
            fields[i] = body.substr(at);
            fields[i + 1] = {};
            return true;
        }
        fields[i] = body.substr(at, comma - at);
        at = comma + 1;
    }
    fields[N - 1] = body.substr(at);
    return true;
}

bool AllDigits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return !s.empty();
}

// 1 or 2 digits.
bool SmallNumber(std::string_view s, uint8_t& value) {
    // AllDigits refuses an empty field, so s[0] exists below. "07" gives 7, and `value` is
    // untouched on failure.
    if (s.size() > 2 || !AllDigits(s)) return false;
    value = static_cast<uint8_t>(s.size() == 1 ? s[0] - '0' : (s[0] - '0') * 10 + (s[1] - '0'));
    return true;
}

// "^hh" decoded; anything not printable ASCII, and the backslash, as "\xNN"; at most
// kAlertMaxText characters.
std::string CleanText(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size() && out.size() < kAlertMaxText; ++i) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        // "^41" becomes 4 * 16 + 1 = 65, an 'A'. The result is not scanned again, so "^5E41" gives
        // "^41" and no second decoding. A "^" without two hex digits after it stays as it is.
        if (c == '^' && i + 2 < raw.size() && HexDigit(raw[i + 1]) >= 0 && HexDigit(raw[i + 2]) >= 0) {
            c = static_cast<unsigned char>(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2]));
            i += 2;
        }
        AppendAsciiShown(out, c);
    }
    return out;
}

// Printable ASCII only, bounded: anything else makes the field malformed.
bool PlainField(std::string_view s, size_t maxSize) {
    if (s.size() > maxSize) return false;
    for (char c : s) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace

AlertParse ParseAlarmSentence(std::string_view line, AlarmSentence& out) {
    out = {};
    const size_t start = FindSentence(line, "ALR");
    if (start == std::string_view::npos) return AlertParse::kNotThis;
    std::string_view body;
    if (const AlertParse r = CheckedBody(line.substr(start), body); r != AlertParse::kOk) return r;

    // $AIALR,time,id,condition,acknowledged,text
    std::array<std::string_view, 6> f;
    if (!Split(body, f)) return AlertParse::kMalformed;
    // An empty time passes but an empty id does not. The id is kept as text, so OnAirTracker,
    // which compares it as text, treats "026" and "26" as different alarms.
    if (!PlainField(f[1], 12) || f[2].size() > 6 || !AllDigits(f[2])) return AlertParse::kMalformed;
    if (f[3] != "A" && f[3] != "V") return AlertParse::kMalformed;
    if (!f[4].empty() && f[4] != "A" && f[4] != "V") return AlertParse::kMalformed;
    out.time = std::string(f[1]);
    out.id = std::string(f[2]);
    out.active = f[3] == "A";
    // An empty acknowledge field counts as not acknowledged.
    out.acknowledged = f[4] == "A";
    out.text = CleanText(f[5]);
    return AlertParse::kOk;
}

AlertParse ParseTextSentence(std::string_view line, TextSentence& out) {
    out = {};
    const size_t start = FindSentence(line, "TXT");
    if (start == std::string_view::npos) return AlertParse::kNotThis;
    std::string_view body;
    if (const AlertParse r = CheckedBody(line.substr(start), body); r != AlertParse::kOk) return r;

    // $AITXT,total,number,id,text
    std::array<std::string_view, 5> f;
    if (!Split(body, f)) return AlertParse::kMalformed;
    // These write straight into `out`, so a malformed text can leave some numbers set, where a
    // malformed alarm leaves everything empty.
    if (!SmallNumber(f[1], out.total) || !SmallNumber(f[2], out.number)) return AlertParse::kMalformed;
    // OnAirTracker::AddText relies on this range: with total 1 the number can only be 1, and the
    // last part is the one where both are equal.
    if (out.total == 0 || out.number == 0 || out.number > out.total) return AlertParse::kMalformed;
    if (f[3].empty()) {
        out.id = 0;
    } else if (!SmallNumber(f[3], out.id)) {
        return AlertParse::kMalformed;
    }
    out.text = CleanText(f[4]);
    return AlertParse::kOk;
}

SentenceChecksum CheckSentenceChecksum(std::string_view line) {
    // Either start mark will do here, since the formatter doesn't matter; only the last sentence
    // on the line is judged.
    const size_t start = line.find_last_of("$!");
    if (start == std::string_view::npos) return SentenceChecksum::kNoSentence;
    std::string_view body;
    return CheckedBody(line.substr(start), body) == AlertParse::kOk ? SentenceChecksum::kGood : SentenceChecksum::kBad;
}
