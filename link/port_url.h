// A unit reached over the network, in the spelling serial tools share:
//
//   socket://HOST:PORT    raw TCP: the bytes of the line, nothing else
//   rfc2217://HOST:PORT   Telnet with the COM port control option: the line's settings are set
//                         on the remote port and checked in the server's answers
//
// HOST is a name, an IPv4 address or an IPv6 address in brackets ("[::1]"). Nothing may follow
// the port: no path, no query, no user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class PortScheme : uint8_t { kRawTcp, kRfc2217 };

struct PortUrl {
    PortScheme scheme = PortScheme::kRawTcp;
    std::string host;  // without the brackets of an IPv6 address
    uint16_t port = 0;
};

// The scheme's name as written before "://".
std::string_view SchemeName(PortScheme scheme);

// A text that starts with one of our schemes (any case) is meant as a URL, well formed or not.
bool LooksLikePortUrl(std::string_view text);

struct PortUrlParse {
    std::optional<PortUrl> url;
    std::string problem;  // what is wrong, in a few words, when `url` is empty
};
PortUrlParse ParsePortUrl(std::string_view text);

// The URL written the one way: the scheme in lower case, IPv6 hosts in brackets.
std::string PortUrlText(const PortUrl& url);
