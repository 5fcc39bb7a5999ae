/*
 * Turns the text of a share option into a checked address and port, writes such a target back as
 * text, and words a warning when it reaches beyond this machine. ParseShareTarget picks the
 * transport from the scheme and leaves the rest to ParseEndpoint, which returns either a target or
 * a problem text. Nothing here opens a socket or resolves a name; inet_pton only checks that an
 * address is numeric.
 */
#include "share/share_target.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "text/escaped_text.h"

namespace {

constexpr std::string_view kUdpScheme = "udp://";

bool AllDigits(std::string_view text) {
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What was typed, quoted in a message and escaped so that it cannot break the message's line.
std::string Quoted(std::string_view text) { return "'" + EscapeControls(text) + "'"; }

ShareTargetParse Refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

// "ADDR:PORT" or "[IPV6]:PORT" (the address required), or with `portAlone` a bare "PORT" too.
ShareTargetParse ParseEndpoint(std::string_view text, ShareKind kind, bool portAlone) {
    ShareTarget target;
    target.kind = kind;
    std::string_view portText;
    if (portAlone && AllDigits(text)) {
        portText = text;
    } else if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return Refused(Quoted(text) + " opens a bracket it does not close");
        // In "[::1]:10110" the bracket closes at index 4, a colon must follow at 5, and the port
        // starts at 6.
        if (close + 1 >= text.size() || text[close + 1] != ':') {
            return Refused(Quoted(text) + " wants a port after the address: [ADDR]:PORT");
        }
        target.address = std::string(text.substr(1, close - 1));
        portText = text.substr(close + 2);
        in6_addr v6{};
        if (inet_pton(AF_INET6, target.address.c_str(), &v6) != 1) {
            return Refused(Quoted(target.address) + " is no IPv6 address");
        }
    } else {
        // Splitting at the last colon turns "::1:10110" into "::1" and "10110"; the colon left in
        // the address then brings the hint about brackets.
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            return Refused(Quoted(text) + " wants " + (portAlone ? "PORT or ADDR:PORT" : "ADDR:PORT"));
        }
        target.address = std::string(text.substr(0, colon));
        portText = text.substr(colon + 1);
        if (target.address.find(':') != std::string::npos) {
            return Refused(Quoted(text) + ": an IPv6 address goes in brackets, as in [::1]:" + std::to_string(kDefaultSharePort));
        }
        if (target.address == "localhost") target.address = "127.0.0.1";
        in_addr v4{};
        if (inet_pton(AF_INET, target.address.c_str(), &v4) != 1) {
            return Refused(Quoted(target.address) + " is no IPv4 address (give it as digits, as in 192.168.1.10)");
        }
    }
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The range is tested while the value is still an unsigned, because 65536 would become 0 in
    // the 16-bit field. A number too big for unsigned is caught through ec.
    if (!AllDigits(portText) || ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535) {
        return Refused("wants a port from 1 to 65535, not " + Quoted(portText));
    }
    target.port = static_cast<uint16_t>(port);
    return {target, {}};
}

}  // namespace

ShareTargetParse ParseShareTarget(std::string_view text) {
    if (text.empty()) return {ShareTarget{}, {}};
    if (text.substr(0, kUdpScheme.size()) == kUdpScheme) return ParseEndpoint(text.substr(kUdpScheme.size()), ShareKind::kUdp, false);
    if (text.find("://") != std::string_view::npos) {
        return Refused(Quoted(text) + " is no way to share: give [ADDR:]PORT for TCP or udp://ADDR:PORT");
    }
    return ParseEndpoint(text, ShareKind::kTcp, true);
}

std::string ShareTargetText(const ShareTarget& target) {
    // Only an IPv6 address contains a colon; brackets keep its colons apart from the port's, so
    // the text can be parsed again.
    const bool v6 = target.address.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + target.address + "]" : target.address;
    return (target.kind == ShareKind::kUdp ? "udp://" : "") + host + ":" + std::to_string(target.port);
}

bool IsLoopbackAddress(std::string_view address) {
    const std::string text(address);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // A mapped address carries its IPv4 octets in bytes 12 to 15, so byte 12 is the first one.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

std::string ShareExposureWarning(const ShareTarget& target) {
    if (IsLoopbackAddress(target.address)) return {};
    const std::string where = ShareTargetText(target);
    const std::string what = target.kind == ShareKind::kUdp ? "sending the traffic to " + where
                                                             : "sharing the traffic on " + where;
    return what + " lets other machines read it: it carries this vessel's identity and position";
}
