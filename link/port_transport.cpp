#include "link/port_transport.h"

#include "link/rfc2217_transport.h"
#include "link/tcp_transport.h"
#include "link/terminal_transport.h"

std::unique_ptr<PortTransport> MakePortTransport(const PortAddress& resolved) {
    switch (resolved.Kind()) {
        case PortKind::kNetwork:
            if (resolved.Url().scheme == PortScheme::kRfc2217) return std::make_unique<Rfc2217Transport>();
            return std::make_unique<TcpTransport>();
        case PortKind::kComNumber:  // not resolved: nothing is named yet, as a COM number without a device
        case PortKind::kDevice: break;
    }
    return std::make_unique<TerminalTransport>();
}
