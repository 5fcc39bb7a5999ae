/*
 * Writes a DeviceConfig as one line of name=value pairs for test output. Numbers are streamed
 * directly, while the fixed-size character fields go through Text, which quotes and escapes them.
 */
#include "support/device_config_printer.h"

#include "protocol/record_text.h"

namespace {

template <size_t N>
void Text(std::ostream& os, const char* name, const char (&field)[N]) {
    os << name << "=\"";
    for (const char c : RecordText(field)) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes outside printable ASCII become hex, so 0xE9 shows as \xE9. The unsigned cast
        // matters where char is signed: a negative value would index outside kHex.
        if (u < 0x20 || u >= 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            os << "\\x" << kHex[u >> 4] << kHex[u & 15];
        } else {
            os << c;
        }
    }
    os << "\" ";
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in DeviceConfig's namespace.
void PrintTo(const DeviceConfig& d, std::ostream* os) {
    *os << "{mmsi=" << d.mmsi << " imo=" << d.imo << ' ';
    Text(*os, "callSign", d.callSign);
    Text(*os, "name", d.name);
    *os << "dimA=" << d.dimA << " dimB=" << d.dimB << " dimC=" << d.dimC << " dimD=" << d.dimD
        << " shipType=" << unsigned{d.shipType} << ' ';
    Text(*os, "draught", d.draught);
    *os << "persons=" << d.persons << ' ';
    Text(*os, "destination", d.destination);
    Text(*os, "etaTime", d.etaTime);
    *os << "etaDay=" << unsigned{d.etaDay} << " etaMonth=" << unsigned{d.etaMonth}
        << " navStatus=" << unsigned{d.navStatus} << " txSwitch=" << unsigned{d.txSwitch}
        << " tdmaMode=" << unsigned{d.tdmaMode} << " groupId=" << d.groupId << ' ';
    Text(*os, "version", d.version);
    *os << "sartNumber=" << d.sartNumber << '}';
}
