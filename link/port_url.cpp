#include "link/port_url.h"

#include <charconv>

namespace {

struct SchemeSpelling {
    PortScheme scheme;
    std::string_view prefix;
};
// Prefixes must be in lower case and end in "://": StartsWithNoCase folds only the text it is
// given, and SchemeName cuts off the last three characters.
constexpr SchemeSpelling kSchemes[] = {
    {PortScheme::kRawTcp, "socket://"},
    {PortScheme::kRfc2217, "rfc2217://"},
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Letters, digits, '-', '.' and '_' (which some local names carry): nothing a resolver or a
// message could take for something else.
bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// The dot admits an address whose tail is written as dotted IPv4. Only characters are checked
// here, not how they are grouped.
bool IsIpv6Char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

}  // namespace

std::string_view SchemeName(PortScheme scheme) {
    for (const SchemeSpelling& s : kSchemes) {
        if (s.scheme == scheme) return s.prefix.substr(0, s.prefix.size() - 3);
    }
    return {};
}

bool LooksLikePortUrl(std::string_view text) {
    for (const SchemeSpelling& s : kSchemes) {
        if (StartsWithNoCase(text, s.prefix)) return true;
    }
    return false;
}

PortUrlParse ParsePortUrl(std::string_view text) {
    PortUrl url;
    std::string_view rest;
    bool known = false;
    for (const SchemeSpelling& s : kSchemes) {
        if (StartsWithNoCase(text, s.prefix)) {
            url.scheme = s.scheme;
            rest = text.substr(s.prefix.size());
            known = true;
        }
    }
    if (!known) return {std::nullopt, "not a socket:// or rfc2217:// URL"};
    std::string_view host;
    std::string_view portText;
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return {std::nullopt, "an IPv6 address without its closing ']'"};
        host = rest.substr(1, close - 1);
        // The colon is required because PortUrlText later decides on brackets by looking for one
        // in the host.
        if (host.empty() || host.find(':') == std::string_view::npos) return {std::nullopt, "no IPv6 address between '[' and ']'"};
        for (const char c : host) {
            if (!IsIpv6Char(c)) return {std::nullopt, "an IPv6 address holds only hex digits, ':' and '.'"};
        }
        rest = rest.substr(close + 1);
        if (!rest.starts_with(':')) return {std::nullopt, "no :PORT after the host"};
        portText = rest.substr(1);
    } else {
        // Splitting at the last colon leaves an unbracketed "::1:4001" with the host "::1", so the
        // loop below can answer with the hint about brackets.
        const size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) return {std::nullopt, "no :PORT after the host"};
        host = rest.substr(0, colon);
        portText = rest.substr(colon + 1);
        if (host.empty()) return {std::nullopt, "no host before :PORT"};
        for (const char c : host) {
            if (c == ':') return {std::nullopt, "an IPv6 address goes in brackets: [::1]:PORT"};
            if (c == '/' || c == '@' || c == '?' || c == '#') return {std::nullopt, "nothing but HOST:PORT may follow the scheme"};
            if (!IsHostNameChar(c)) return {std::nullopt, "a host name holds only letters, digits, '-', '.' and '_'"};
        }
    }
    if (portText.empty()) return {std::nullopt, "no port number after ':'"};
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The empty check above must come first, since front() needs a character. "80/x" stops at the
    // slash and is refused here.
    if (end != portText.data() + portText.size() || portText.front() < '0' || portText.front() > '9') {
        return {std::nullopt, "nothing but HOST:PORT may follow the scheme"};
    }
    // An overflowing number such as 99999999999 still has all its digits consumed, so it passes
    // the test above and gets the range message through ec.
    if (ec != std::errc() || port < 1 || port > 65535) return {std::nullopt, "the port number is 1 to 65535"};
    url.host = std::string(host);
    url.port = static_cast<uint16_t>(port);
    return {std::move(url), {}};
}

std::string PortUrlText(const PortUrl& url) {
    const bool v6 = url.host.find(':') != std::string::npos;
    return std::string(SchemeName(url.scheme)) + "://" + (v6 ? "[" + url.host + "]" : url.host) + ":" + std::to_string(url.port);
}
