// Which parser a received line goes to, by its first six characters.
#include <cstring>

#include "protocol/parsers.h"
#include "receive_loop.h"

namespace {

constexpr ReplyKind kPamcKinds[] = {ReplyKind::kMid, ReplyKind::kDbg, ReplyKind::kMod,
                                    ReplyKind::kNet, ReplyKind::kVer, ReplyKind::kSrt};

// Parses under the record's lock and reports with a copy, so the host's callback may block.
template <class Parse>
void ParseAndReport(ReceiveHost& host, Parse parse) {
    ReplyKind kind;
    DeviceConfig after;
    {
        std::lock_guard lock(host.m_deviceMutex);
        kind = parse(host.m_device);
        after = host.m_device;
    }
    host.OnReply(kind, after);
}

}  // namespace

// $PAMC,R,NET,00123,*hh -> a $PAMC reply   $AISSD,... -> SSD   $AIVSD,... -> VSD   (any talker)
void DispatchLine(ReceiveHost& host, std::string_view line) {
    host.OnLineReceived(line);
    char header[7] = {};
    std::memcpy(header, line.data(), std::min<size_t>(6, line.size()));

    if (std::memcmp(header, "$PAMC,", 7) == 0) {
        ParseAndReport(host, [line](DeviceConfig& d) {
            const int kind = ParsePamcReply(line, d);
            return kind >= 0 && kind < 6 ? kPamcKinds[kind] : ReplyKind::kMid;
        });
    } else if (std::memcmp(header + 3, "SSD", 3) == 0) {
        ParseAndReport(host, [line](DeviceConfig& d) {
            ParseSsd(line, d);
            return ReplyKind::kSsd;
        });
    } else if (std::memcmp(header + 3, "VSD", 3) == 0) {
        ParseAndReport(host, [line](DeviceConfig& d) {
            ParseVsd(line, d);
            return ReplyKind::kVsd;
        });
    }
}
