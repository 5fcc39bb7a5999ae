#include "replay/traffic_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "text/cp936.h"
#include "text/escaped_text.h"

namespace {

// The buffer holds this much beyond the longest line, so a full-sized read still fits behind an
// unfinished line.
constexpr size_t kReadChunk = 64 * 1024;
constexpr std::string_view kTruncatedMark = " [longer than this; the rest not kept]";

// Plain comparisons, so a byte of 0x80 or more, negative where char is signed, is simply no digit;
// std::isdigit would need a cast first.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Leading digits as a number, at most 18 of them; how many were read (0: none, or too many).
size_t ReadDigits(std::string_view text, int64_t& value) {
    size_t i = 0;
    value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // Eighteen digits always fit an int64_t, nineteen may not. A 19th digit makes the whole
        // number unreadable rather than cut, and `value` then holds a leftover that must not be
        // used.
        if (i == 18) return 0;
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    return i;
}

bool IsSentenceStart(std::string_view text) {
    // "!AIVDM," or "$GPGGA,": a start mark and a few letters of address at least.
    return text.size() >= 6 && (text[0] == '!' || text[0] == '$');
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day is the last day of its year and shifts no
    // month after it. January and February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too: January of year 0 becomes year -1, which is in era -1,
    // not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days from 1 March to the date; the fraction yields the uneven month lengths. For 17
    // December: (153 * 9 + 2) / 5 = 275, plus 16 is 291.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2023-12-17: 5 * 146097 + 8691 - 719468 = 19708.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reads exactly `n` digits at `at`, with no sign or space allowed. On failure `value` keeps what
// it had, which the optional minutes of a zone offset rely on.
bool Fixed(std::string_view text, size_t at, size_t n, int64_t& value) {
    if (at + n > text.size()) return false;
    int64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!IsDigit(text[at + i])) return false;
        v = v * 10 + (text[at + i] - '0');
    }
    value = v;
    return true;
}

// "2026-12-17T07:41:04.120Z", "2026-12-17 07:41:04", "2026-12-17T07:41:04+08:00" as Unix ms.
std::optional<int64_t> IsoTime(std::string_view text) {
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length is checked before the first direct index, and the order of the conditions keeps
    // it so.
    if (!Fixed(text, 0, 4, y) || text.size() < 19 || text[4] != '-' || !Fixed(text, 5, 2, mo) || text[7] != '-' ||
        !Fixed(text, 8, 2, d) || (text[10] != 'T' && text[10] != ' ') || !Fixed(text, 11, 2, h) || text[13] != ':' ||
        !Fixed(text, 14, 2, mi) || text[16] != ':' || !Fixed(text, 17, 2, s)) {
        return std::nullopt;
    }
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    size_t i = 19;
    int64_t ms = 0;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        // Each digit weighs a tenth of the one before: ".25" gives 200 + 50 = 250 ms. After three
        // digits the scale is 0, so finer digits are read past without effect.
        int64_t scale = 100;
        while (i < text.size() && IsDigit(text[i])) {
            ms += (text[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
    }
    // Stays 0 for 'Z' and also when no zone is given, so a bare time is taken as UTC.
    int64_t offsetMin = 0;
    if (i < text.size() && text[i] == 'Z') {
        ++i;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        int64_t oh = 0, om = 0;
        const int sign = text[i] == '-' ? -1 : 1;
        if (!Fixed(text, i + 1, 2, oh)) return std::nullopt;
        size_t at = i + 3;
        if (at < text.size() && text[at] == ':') ++at;
        // Minutes may be missing or follow without a colon: "+08", "+0800" and "+08:00" all give
        // 480.
        if (Fixed(text, at, 2, om)) at += 2;
        offsetMin = sign * (oh * 60 + om);
        i = at;
    }
    // Anything left over means the text was not just a time.
    if (i != text.size()) return std::nullopt;
    const int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // The offset is taken off, as local time runs ahead of UTC by it: 07:41:04+08:00 is 23:41:04
    // UTC of the day before.
    return ((days * 24 + h) * 60 + mi) * 60'000 + s * 1000 + ms - offsetMin * 60'000;
}

// "1702800000", "1702800000.25" (seconds) or "1702800000250" (ms: 12 digits and more) as Unix ms.
std::optional<int64_t> UnixTime(std::string_view text) {
    int64_t whole = 0;
    const size_t n = ReadDigits(text, whole);
    if (n == 0) return std::nullopt;
    // The digit count picks the unit: 1702800000 has 10 digits and is multiplied by 1000,
    // 1702800000250 has 13 and stays.
    if (n == text.size()) return n >= 12 ? whole : whole * 1000;
    // A fraction makes sense for seconds only, so it is refused after 12 or more digits. What
    // remains is below 10^11, and the multiplication by 1000 cannot overflow.
    if (text[n] != '.' || n >= 12) return std::nullopt;
    int64_t ms = 0, scale = 100;
    for (size_t i = n + 1; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        ms += (text[i] - '0') * scale;
        scale /= 10;
    }
    return whole * 1000 + ms;
}

// The time in a tag block ("\s:r003669945,c:1702800000*5A\"): its c: field, seconds (or ms).
std::optional<int64_t> TagBlockTime(std::string_view block) {
    const size_t star = block.find('*');
    // The checksum goes first, or it would stick to the last field and spoil its number.
    if (star != std::string_view::npos) block = block.substr(0, star);
    while (!block.empty()) {
        const size_t comma = block.find(',');
        const std::string_view field = block.substr(0, comma);
        // The first c: field settles it: if its number can't be read, there is no time, whatever
        // follows.
        if (field.starts_with("c:")) return UnixTime(field.substr(2));
        if (comma == std::string_view::npos) break;
        block.remove_prefix(comma + 1);
    }
    return std::nullopt;
}

std::string_view Trim(std::string_view text, std::string_view chars) {
    while (!text.empty() && chars.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
    while (!text.empty() && chars.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

// What stands before a sentence on a plain line, as a time: digits, an ISO time, either in
// brackets and followed by a separator.
std::optional<int64_t> PrefixTime(std::string_view prefix) {
    // Separators go first so that the brackets stand at the ends: "[2026-12-17 07:41:04] " loses
    // its space, then its brackets.
    prefix = Trim(prefix, " \t,;|:");
    if (prefix.size() >= 2 && prefix.front() == '[' && prefix.back() == ']') prefix = Trim(prefix.substr(1, prefix.size() - 2), " ");
    // Trying Unix time first can't swallow an ISO time: after "2026" comes '-', which UnixTime
    // refuses.
    if (std::optional<int64_t> t = UnixTime(prefix)) return t;
    return IsoTime(prefix);
}

// The sentence ends at its checksum: "*hh" and nothing after it but what a logger added.
std::string_view UpToChecksum(std::string_view text, std::string_view& after) {
    for (size_t star = text.find('*'); star != std::string_view::npos; star = text.find('*', star + 1)) {
        // A star without two hex digits after it is passed over and the search goes on. With no
        // checksum at all, the whole text is returned and `after` is empty.
        if (star + 2 < text.size() && IsHex(text[star + 1]) && IsHex(text[star + 2])) {
            after = text.substr(star + 3);
            return text.substr(0, star + 3);
        }
    }
    after = {};
    return text;
}

TrafficLineRead Plain(std::string_view line, TrafficFileLine& out) {
    size_t start = line.find_first_of("!$");
    if (start == std::string_view::npos) return TrafficLineRead::kSkipped;
    std::string_view prefix = line.substr(0, start);
    std::optional<int64_t> time;
    // A tag block: "\...\!AIVDM": the sentence after it, the time from it.
    if (!prefix.empty() && prefix.back() == '\\') {
        const size_t open = prefix.find('\\');
        if (open + 1 < prefix.size()) {
            time = TagBlockTime(prefix.substr(open + 1, prefix.size() - open - 2));
            prefix = prefix.substr(0, open);
        }
    }
    if (!Trim(prefix, " \t").empty()) {
        const std::optional<int64_t> before = PrefixTime(prefix);
        if (!before) return TrafficLineRead::kSkipped;
        time = time ? time : before;
    }
    std::string_view after;
    const std::string_view sentence = UpToChecksum(Trim(line.substr(start), " \t"), after);
    if (!IsSentenceStart(sentence)) return TrafficLineRead::kSkipped;
    // A time after the sentence ("!AIVDM,...*5C,1702800000"), as some receivers log.
    if (!time) {
        after = Trim(after, " \t,;");
        if (!after.empty()) time = UnixTime(after);
    }
    out.direction = TrafficDirection::kReceived;
    out.hasTime = time.has_value();
    out.ms = time.value_or(0);
    out.bytes.assign(sentence);
    return TrafficLineRead::kLine;
}

// Escaped UTF-8 text, as a saved log shows a line, back to its bytes: \xNN undone, every other
// character back in code page 936.
bool ShownToBytes(std::string_view shown, std::string& out) {
    bool ascii = true;
    for (const char c : shown) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII needs no conversion between code pages, only the escapes undone.
    if (ascii) return UnescapeBytesInto(shown, out);
    std::string unescaped;
    out.clear();
    size_t i = 0;
    while (i < shown.size()) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        if (byte < 0x80) {
            size_t next = i;
            while (next < shown.size() && static_cast<unsigned char>(shown[next]) < 0x80) ++next;
            // The ASCII run is passed whole, since an escape is four characters long and must not
            // be split.
            if (!UnescapeBytesInto(shown.substr(i, next - i), unescaped)) return false;
            out += unescaped;
            i = next;
            continue;
        }
        // The lead byte gives the length of the UTF-8 character: 0xE5 means 3 bytes. A character
        // cut off by the end of the text fails below.
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (i + length > shown.size()) return false;
        const std::optional<std::string> gbk = Utf8ToCp936(shown.substr(i, length));
        if (!gbk) return false;
        out += *gbk;
        i += length;
    }
    return true;
}

// "     845 ms [PORT ]< ! TEXT  MEANING [NOTE]" or "     845 ms     NOTE".
TrafficLineRead SavedLog(std::string_view line, size_t digitsEnd, int64_t ms, TrafficFileLine& out) {
    std::string_view rest = line.substr(digitsEnd + 4);  // past " ms "
    out.hasTime = true;
    out.ms = ms;
    if (rest.starts_with("    ")) {
        out.direction = TrafficDirection::kNote;
        out.bytes.assign(rest.substr(4));
        return TrafficLineRead::kLine;
    }
    const auto direction = [](std::string_view r) {
        return r.size() >= 4 && (r[0] == '<' || r[0] == '>') && r[1] == ' ' &&
               (r[2] == ' ' || r[2] == '!' || r[2] == '?') && r[3] == ' ';
    };
    if (!direction(rest)) {
        // A port's name first, as velmor-cli --trace writes with several ports.
        const size_t space = rest.find(' ');
        if (space == std::string_view::npos || !direction(rest.substr(space + 1))) return TrafficLineRead::kDamaged;
        rest.remove_prefix(space + 1);
    }
    out.direction = rest[0] == '>' ? TrafficDirection::kSent : TrafficDirection::kReceived;
    const char mark = rest[2];
    std::string_view text = rest.substr(4);
    bool damaged = false;
    if (text.ends_with(kTruncatedMark)) {
        text.remove_suffix(kTruncatedMark.size());
        damaged = true;  // the panel kept only the start of it
    }
    if (mark == '?') {
        if (text.ends_with(" [no checksum]")) text.remove_suffix(14);
        const size_t meaning = text.find("  ");
        if (meaning != std::string_view::npos) text = text.substr(0, meaning);
    } else {
        // The note names checksums itself: it goes first.
        if (const size_t note = text.rfind(" [bad checksum "); mark == '!' && note != std::string_view::npos) {
            text = text.substr(0, note);
        }
        std::string_view after;
        const std::string_view sentence = UpToChecksum(text, after);
        // A bad checksum may be no hex at all ("*ZZ"): the text then ends where a meaning starts.
        text = sentence.size() < text.size() ? sentence : text.substr(0, text.find("  "));
    }
    if (!ShownToBytes(text, out.bytes)) return TrafficLineRead::kDamaged;
    return damaged ? TrafficLineRead::kDamaged : TrafficLineRead::kLine;
}

}  // namespace

TrafficLineRead ParseTrafficLine(std::string_view line, TrafficFileLine& out) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') return TrafficLineRead::kNothing;
    const size_t lead = line.find_first_not_of(' ');
    int64_t ms = 0;
    const size_t digits = ReadDigits(line.substr(lead), ms);
    if (digits > 0) {
        const size_t end = lead + digits;
        const std::string_view rest = line.substr(end);
        // A recording's line: "<ms> R|S|N <escaped bytes>".
        if (lead == 0 && rest.size() >= 3 && rest[0] == ' ' && (rest[1] == 'R' || rest[1] == 'S' || rest[1] == 'N') &&
            rest[2] == ' ') {
            out.direction = rest[1] == 'R' ? TrafficDirection::kReceived : rest[1] == 'S' ? TrafficDirection::kSent : TrafficDirection::kNote;
            out.hasTime = true;
            out.ms = ms;
            return UnescapeBytesInto(rest.substr(3), out.bytes) ? TrafficLineRead::kLine : TrafficLineRead::kDamaged;
        }
        if (rest.starts_with(" ms ")) return SavedLog(line, end, ms, out);
    }
    return Plain(line, out);
}

TrafficFileReader::TrafficFileReader() : m_buffer(kReadChunk + kMaxLineBytes + 1) {}

TrafficFileReader::~TrafficFileReader() { Close(); }

void TrafficFileReader::Close() {
    // A descriptor given through Attach belongs to the caller and is only forgotten here.
    if (m_owned && m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_owned = false;
}

bool TrafficFileReader::Open(const std::string& path) {
    Close();
    // Not blocking: a FIFO opened so waits for its writer in WaitReadable, where the cancel is heard.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_problem = std::strerror(errno);
        return false;
    }
    Attach(fd);
    m_owned = true;
    return true;
}

void TrafficFileReader::Attach(int fd) {
    Close();
    m_fd = fd;
    m_eof = false;
    m_stopped = false;
    m_begin = m_end = 0;
    m_problem.clear();
}

bool TrafficFileReader::RawLine(std::string_view& line, bool& tooLong) {
    tooLong = false;
    size_t scanFrom = m_begin;
    while (true) {
        const char* data = m_buffer.data();
        const void* nl = std::memchr(data + scanFrom, '\n', m_end - scanFrom);
        if (nl != nullptr) {
            const size_t at = static_cast<size_t>(static_cast<const char*>(nl) - data);
            line = std::string_view(data + m_begin, at - m_begin);
            m_begin = at + 1;
            if (line.size() > kMaxLineBytes) tooLong = true;
            if (tooLong) line = {};
            return true;
        }
        if (m_end - m_begin > kMaxLineBytes) {
            // Too long: what is held goes, and the rest of the line with it.
            tooLong = true;
            m_begin = m_end = 0;
        }
        if (m_eof) {
            if (m_end == m_begin && !tooLong) return false;
            if (m_end - m_begin > kMaxLineBytes) tooLong = true;
            line = tooLong ? std::string_view() : std::string_view(data + m_begin, m_end - m_begin);
            m_begin = m_end;
            return true;
        }
        if (m_begin > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
        }
        scanFrom = m_end;
        const size_t room = m_buffer.size() - m_end;
        ssize_t n = 0;
        do {
            if (!WaitReadable()) return false;
            n = ::read(m_fd, m_buffer.data() + m_end, room);
        } while (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK));
        if (n < 0) {
            m_problem = std::strerror(errno);
            return false;
        }
        if (n == 0) m_eof = true;
        m_end += static_cast<size_t>(n);
    }
}

bool TrafficFileReader::WaitReadable() {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_cancel, POLLIN, 0}};
    while (true) {
        // Looked at before every read, also of a file that never blocks: the input may have no end.
        const int ready = ::poll(fds, m_cancel >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            m_problem = std::strerror(errno);
            return false;
        }
        if (m_cancel >= 0 && fds[1].revents != 0) {
            m_stopped = true;
            return false;
        }
        return true;
    }
}

bool TrafficFileReader::Next(TrafficFileLine& out) {
    if (m_fd < 0) return false;
    std::string_view raw;
    bool tooLong = false;
    while (RawLine(raw, tooLong)) {
        ++m_counts.lines;
        if (tooLong) {
            ++m_counts.damaged;
            continue;
        }
        switch (ParseTrafficLine(raw, out)) {
            case TrafficLineRead::kNothing: continue;
            case TrafficLineRead::kSkipped: ++m_counts.skipped; continue;
            case TrafficLineRead::kDamaged: ++m_counts.damaged; continue;
            case TrafficLineRead::kLine: break;
        }
        // An empty line received says nothing (a trace keeps the bare line ends a unit sends).
        if (out.direction == TrafficDirection::kReceived && out.bytes.find_first_not_of("\r\n") == std::string::npos) continue;
        if (out.hasTime) {
            if (!m_timed) {
                m_timed = true;
            } else if (out.ms > m_lastMs) {
                // A file that starts its clock again and again may add up past any clock: it stays at the end.
                const int64_t step = out.ms - m_lastMs;
                m_playMs = step > INT64_MAX - m_playMs ? INT64_MAX : m_playMs + step;
            }
            m_lastMs = out.ms;
        }
        switch (out.direction) {
            case TrafficDirection::kReceived: ++m_counts.received; break;
            case TrafficDirection::kSent: ++m_counts.sent; break;
            case TrafficDirection::kNote: ++m_counts.notes; break;
        }
        return true;
    }
    return false;
}
