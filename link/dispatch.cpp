// A received line to the parsers, the burst's receipt and the host.
#include "protocol/replies.h"
#include "link/receive_loop.h"

void DispatchLine(ReceiveHost& host, std::string_view line) {
    host.OnLineReceived(line);
    // Parsed under the record's lock and reported with a copy, so the host's callback may block.
    std::optional<ReplyKind> kind;
    DeviceConfig after;
    {
        std::lock_guard lock(host.m_deviceMutex);
        kind = ParseReplyLine(line, host.m_device);
        if (!kind) return;
        after = host.m_device;
    }
    host.m_receipt.Note(line);
    host.OnReply(*kind, after);
}
