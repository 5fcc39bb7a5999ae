// A port as the user names it, parsed once from text: the dialog's port box, every --port of
// velmor-cli, a provisioning plan's `port` column and VELMOR_COM<n> all go through
// ParsePortAddress, so each takes the same forms and refuses the rest with the same words.
//
//   COM3, com3        a COM number (1..20): its device is the port map's entry, looked up again
//                     at each open, so VELMOR_COM<n> may change it between two
//   socket://H:P      raw TCP            (see port_url.h)
//   rfc2217://H:P     Telnet with the COM port option
//   /dev/ttyUSB0      a device path; ./unit and ../unit are made absolute as they are parsed, so
//                     the port stays the same device whatever folder the program is in later,
//                     and are still shown as typed
//
// What the port is decides which transport opens it (port_transport.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/port_url.h"

enum class PortKind : uint8_t {
    kComNumber,  // resolved through the port map when opened
    kDevice,     // a local terminal device
    kNetwork,    // socket:// or rfc2217://
};

class PortAddress {
public:
    // COM n (n outside 1..20 names no device: it opens nothing, as the dialog's port 0 does).
    static PortAddress ComNumber(int n);
    // `path` absolute, or empty for none; `shown` as typed.
    static PortAddress Device(std::string path, std::string shown);
    static PortAddress Network(PortUrl url, std::string shown);

    PortKind Kind() const { return m_kind; }
    // The COM number; 0 for a port that has none.
    int Com() const { return m_com; }
    // How messages and the diagnostic lines name it: "COM3", or the path or URL as typed.
    const std::string& Shown() const { return m_shown; }
    // A device's absolute path (empty for the other kinds).
    const std::string& Path() const { return m_path; }
    // A network port's URL (meaningful only for kNetwork).
    const PortUrl& Url() const { return m_url; }

    // What the port leads to now: for a COM number, its map entry (a device or a network port),
    // looked up again at each call; any other port is itself.
    PortAddress Resolved() const;
    // The text of what it leads to now: a device's absolute path or a URL as written; empty for
    // a COM number the map has no entry for. Tools compare ports and show them by it.
    std::string Where() const;

private:
    PortKind m_kind = PortKind::kDevice;
    int m_com = 0;
    std::string m_shown;
    std::string m_path;
    PortUrl m_url;
};

struct PortAddressParse {
    std::optional<PortAddress> address;
    // Why the text was refused, naming it (escaped): "'ftp://x:1': ftp:// is no port scheme ...".
    std::string problem;
};

// The one rule, in this order: COM1..COM20 (any case); socket:// or rfc2217:// (any case), any
// other scheme:// refused by name; a path beginning with /, ./ or ../; nothing else.
PortAddressParse ParsePortAddress(std::string_view text);

// A VELMOR_COM<n> value: an absolute device path or a port URL only. The variable outlives the
// folder it was set in, so a relative path is refused, and so is a COM name.
PortAddressParse ParseMapEntry(std::string_view text);
