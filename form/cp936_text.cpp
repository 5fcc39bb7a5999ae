/*
 * Converts between Qt strings and code page 936, with UTF-8 as the step between. ToCp936Exact is
 * the strict conversion, and ToCp936 and both Carries tests are built on it.
 */
#include "form/cp936_text.h"

#include "text/cp936.h"
#include "protocol/wire_text.h"

QString FromCp936(std::string_view bytes) {
    const std::string utf8 = Cp936ToUtf8Lossy(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp936(const QString& text) {
    if (auto whole = ToCp936Exact(text)) return *whole;
    // Rare: convert one character (a surrogate pair counts as one) at a time.
    std::string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const auto bytes = ToCp936Exact(text.mid(i, len));
        // An empty conversion counts as a failure too, so each character leaves at least one byte.
        out += bytes && !bytes->empty() ? *bytes : std::string("?");
        i += len - 1;
    }
    return out;
}

std::optional<std::string> ToCp936Exact(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp936(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

bool Cp936Carries(const QString& text) { return ToCp936Exact(text).has_value(); }

bool FieldTextCarries(const QString& text) {
    const std::optional<std::string> bytes = ToCp936Exact(text);
    return bytes && !FirstUnsendableByte(*bytes);
}

size_t Cp936Prefix(std::string_view bytes, size_t max) {
    size_t end = 0;
    while (end < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[end]);
        // A lead byte with a byte after it is taken as a pair. For B0 A1 B0 A1 and a max of 3, end
        // stops at 2; a lead byte at the very end counts as one.
        const size_t width = lead >= 0x81 && lead <= 0xFE && end + 1 < bytes.size() ? 2 : 1;
        if (end + width > max) break;
        end += width;
    }
    return end;
}
