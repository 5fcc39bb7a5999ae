/*
 * Converts byte strings between GBK and UTF-8 through iconv. The two strict functions accept a
 * result only if a single pass used up the whole input, while the lossy one starts a new pass
 * after each byte that would not convert. Every pass has its own descriptor, so no conversion
 * state carries over.
 */
#include "text/cp936.h"

#include <iconv.h>

#include <cerrno>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; stops at the first byte that does not convert and returns how
    // many input bytes were used.
    size_t Run(std::string_view in, std::string& out) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return 0;
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[256];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // Appended before the error check, so what was converted ahead of a bad byte is kept.
            out.append(buf, static_cast<size_t>(dst - buf));
            // E2BIG only means that buf is full; the next round goes on from where src stopped.
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) break;
        }
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        return in.size() - srcLeft;
    }

private:
    iconv_t m_cd;
};

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    Converter c(to, from);
    std::string out;
    // A character cut off at the end also leaves bytes unused, and so gives nullopt.
    if (c.Run(in, out) != in.size()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> Cp936ToUtf8(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk); }

std::optional<std::string> Utf8ToCp936(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8); }

std::string Cp936ToUtf8Lossy(std::string_view gbk) {
    std::string out;
    while (!gbk.empty()) {
        Converter c("UTF-8", "GBK");
        const size_t used = c.Run(gbk, out);
        gbk.remove_prefix(used);
        if (!gbk.empty()) {
            out += "\xEF\xBF\xBD";
            // Dropping one byte guarantees progress even when Run used none: "A\xFFB" becomes A,
            // U+FFFD, B.
            gbk.remove_prefix(1);
        }
    }
    return out;
}
