// The one identity of a port however it is named, local or over the network: two names with one
// identity are one unit (a provisioning plan never runs two rows on it at once).
//
//   - A device path, or COM n's device: DeviceIdentity (links followed).
//   - socket://HOST:PORT and rfc2217://HOST:PORT: "tcp ADDRESS PORT", with HOST resolved to the
//     address a connection would use first. A host name and its address are one; the scheme does
//     not count (one accepter is one unit, whatever is spoken to it).
//   - What no program can see from here: two accepters of one server that lead to the same serial
//     device (ser2net's telnet and raw accepters on one adapter). VELMOR_SAME_UNIT says so:
//     groups separated by ';' or blanks, the names of a group joined by '='
//     ("rfc2217://bench1:2001=socket://bench1:3001").
#pragma once

#include <string>

std::string PortIdentity(const std::string& port);
