// Which ports are one unit, however each is named, local or over the network: a provisioning plan
// never runs two rows on one unit at once.
//
//   - A device path, or COM n's device: DeviceIdentity (links followed).
//   - socket://HOST:PORT and rfc2217://HOST:PORT: HOST resolved, one identity for each of its
//     addresses ("tcp ADDRESS PORT"). Two ports whose addresses meet are one unit: a host name and
//     its address, "localhost" and 127.0.0.1; the scheme does not count (one accepter is one unit,
//     whatever is spoken to it).
//   - What no program can see from here: two accepters of one server that lead to the same serial
//     device (ser2net's telnet and raw accepters on one adapter). VELMOR_SAME_UNIT says so:
//     groups separated by ';' or blanks, the names of a group joined by '='
//     ("rfc2217://bench1:2001=socket://bench1:3001").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "link/port_address.h"

// For each of `ports`, the index of the first of them that is the same unit (its own index when
// none before it is). A COM number stands for its map entry as it is now.
std::vector<size_t> SameUnits(const std::vector<PortAddress>& ports);
