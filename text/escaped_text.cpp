/*
 * Turns bytes into text with \xNN escapes, turns such text back into bytes, and checks UTF-8. One
 * decoder decides what a valid character is: Walk uses it to sort the text into shown and escaped
 * pieces, Escape writes those pieces out, and HasControls stops at the first escaped one.
 * FirstInvalidUtf8 loops over the decoder itself, because controls are valid characters to it.
 * Unescaping only searches for backslashes and does not look at UTF-8 at all.
 */
#include "text/escaped_text.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 character at the start of `text` (overlong forms, surrogates
// and values past U+10FFFF are not valid), and its value; 0 when there is none.
size_t Utf8Character(std::string_view text, uint32_t& value) {
    // Reads the first byte unchecked, so `text` must not be empty; both callers loop only while
    // bytes remain.
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    // 0x80..0xBF are trail bytes, and 0xC0 and 0xC1 could only start overlong forms, so none of
    // them can lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto trail = static_cast<unsigned char>(text[i]);
        if ((trail & 0xC0u) != 0x80u) return 0;
        // Each trail byte adds six bits: E6 B5 B7 goes 0x6, 0x1B5, 0x6D77.
        value = (value << 6) | (trail & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 9F BF gives 0x7FF, below the 0x800 that
    // three bytes must reach, and F4 90 80 80 gives 0x110000.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// Takes a decoded value, not a byte: C2 9B is the control U+009B, while a 9B inside a longer
// character is no control.
bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Calls shown(bytes) for each valid character that is no control and escaped(bytes) for each
// one that is (or a byte that is no character), in order; stops early when a call returns false.
template <class Shown, class Escaped>
void Walk(std::string_view text, Shown shown, Escaped escaped) {
    size_t i = 0;
    while (i < text.size()) {
        uint32_t value = 0;
        const size_t length = Utf8Character(text.substr(i), value);
        // An invalid lead costs one byte only, so a valid character right after it is still found.
        const std::string_view piece = text.substr(i, length == 0 ? 1 : length);
        // The length is tested first, because a failed decode may leave a partial number in
        // `value`.
        if (!(length == 0 || IsControl(value) ? escaped(piece) : shown(piece))) return;
        i += piece.size();
    }
}

}  // namespace

void AppendEscapedByte(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

void AppendShown(std::string& out, std::string_view piece) {
    for (const char c : piece) {
        if (c == '\\') {
            AppendEscapedByte(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
}

void AppendAsciiShown(std::string& out, unsigned char byte) {
    if (byte >= 0x20 && byte <= 0x7E && byte != '\\') {
        out += static_cast<char>(byte);
    } else {
        AppendEscapedByte(out, byte);
    }
}

std::string EscapeEveryByte(std::string_view bytes) {
    std::string out;
    // Each byte becomes exactly four characters.
    out.reserve(bytes.size() * 4);
    for (const char c : bytes) AppendEscapedByte(out, static_cast<unsigned char>(c));
    return out;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool UnescapeBytesInto(std::string_view escaped, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < escaped.size()) {
        const size_t slash = escaped.find('\\', i);
        if (slash == std::string_view::npos) {
            out.append(escaped.substr(i));
            break;
        }
        out.append(escaped.substr(i, slash - i));
        // The last hex digit must lie inside the text: "\x41" has size 4 and passes, "\x4" has
        // size 3 and fails.
        if (slash + 3 >= escaped.size() || escaped[slash + 1] != 'x') return false;
        const int high = HexValue(escaped[slash + 2]);
        const int low = HexValue(escaped[slash + 3]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>((high << 4) | low);
        // Goes on behind the escape, so a decoded backslash is not read again: "\x5Cx41" gives the
        // four characters "\x41".
        i = slash + 4;
    }
    return true;
}

std::optional<std::string> UnescapeBytes(std::string_view escaped) {
    std::string out;
    // On failure `out` may hold the part decoded so far; it is dropped here.
    if (!UnescapeBytesInto(escaped, out)) return std::nullopt;
    return out;
}

namespace {

enum class Backslash : bool { kEscaped, kKept };

// The one escaping walk: characters that are no controls as they are (a backslash escaped, or
// kept where the text holds escapes made earlier), everything else byte by byte as \xNN.
std::string Escape(std::string_view text, Backslash backslash) {
    std::string out;
    out.reserve(text.size());
    Walk(
        text,
        [&](std::string_view piece) {
            if (backslash == Backslash::kEscaped) {
                AppendShown(out, piece);
            } else {
                out += piece;
            }
            return true;
        },
        [&](std::string_view piece) {
            // A C1 control arrives as a piece of two bytes, hence the loop.
            for (const char c : piece) AppendEscapedByte(out, static_cast<unsigned char>(c));
            return true;
        });
    return out;
}

}  // namespace

std::string EscapeControls(std::string_view text) { return Escape(text, Backslash::kEscaped); }

std::string EscapeControlsKeepingEscapes(std::string_view text) { return Escape(text, Backslash::kKept); }

bool HasControls(std::string_view text) {
    bool found = false;
    Walk(
        text, [](std::string_view) { return true; },
        [&](std::string_view) {
            found = true;
            // One hit settles the answer, so the walk ends here.
            return false;
        });
    return found;
}

size_t FirstInvalidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        uint32_t value = 0;
        const size_t length = Utf8Character(text.substr(i), value);
        if (length == 0) return i;
        i += length;
    }
    return std::string_view::npos;
}
