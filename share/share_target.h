// Where the unit's traffic is shared: a TCP listener that chart software connects to, or one UDP
// address that each line is sent to as a datagram. Parsed from what follows "--share=".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The port chart software and position daemons look for NMEA over TCP on.
inline constexpr uint16_t kDefaultSharePort = 10110;

enum class ShareKind { kTcp, kUdp };

struct ShareTarget {
    ShareKind kind = ShareKind::kTcp;
    std::string address = "127.0.0.1";  // numeric IPv4 or IPv6 (without brackets)
    uint16_t port = kDefaultSharePort;  // 0 only from code (tests): any free port
};

// What a parse gives: the target, or the words of what is wrong with the text.
struct ShareTargetParse {
    std::optional<ShareTarget> target;
    std::string problem;
};

// "" (the option alone) is TCP on 127.0.0.1:10110; "PORT", "ADDR:PORT", "[IPV6]:PORT" a TCP
// listener; "udp://ADDR:PORT" (or "udp://[IPV6]:PORT") a datagram per line to that address.
// Addresses are numeric ("localhost" stands for 127.0.0.1): nothing is looked up.
ShareTargetParse ParseShareTarget(std::string_view text);

// "127.0.0.1:10110", "[::1]:10110", "udp://192.168.1.255:10110": how messages name a target.
std::string ShareTargetText(const ShareTarget& target);

// Whether the address stays on this machine (127.0.0.0/8, ::1, or ::ffff:127.x.y.z).
bool IsLoopbackAddress(std::string_view address);

// What to tell the user before sharing beyond this machine; empty for a loopback target.
std::string ShareExposureWarning(const ShareTarget& target);
