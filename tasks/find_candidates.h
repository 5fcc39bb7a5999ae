// Find, for both front ends: which devices to probe, and the probe of them all at once. The
// dialog's Find (tools/unit_finder.h) and velmor-cli find take their candidates from here, so
// both try the same devices, and both see a port that another program holds reported busy
// (tasks/unit_probe.h).
//
//   const std::vector<FindCandidate> candidates = FindCandidates(ListSerialDevices());
//   for (const FindResult& r : FindUnits(candidates, {})) if (r.probe.status == ProbeStatus::kUnit) ...
#pragma once

#include <string>
#include <vector>

#include "link/port_presence.h"
#include "tasks/unit_probe.h"

// One device to probe.
struct FindCandidate {
    std::string device;       // the path probed
    int com = 0;              // 1..20 when the COM map names the device, else 0
    std::string byId;         // udev's /dev/serial/by-id name; empty when it names none
    std::string description;  // the adapter as udev knows it (SerialDevice::Description); may be empty
};

// What Find tries when no port is named: the present devices of the COM map (PresenceOf), in COM
// order, then every other present serial device: each one udev lists, and every node of the port
// map's plugged-in kinds (/dev/ttyUSB*, /dev/ttyACM*) even where udev cannot be asked. Those come
// in the port map's order of kinds, then by name and number (ttyUSB2 before ttyUSB10). Each
// device comes once (a link and its target are one, the first name wins), and a device of the
// COM map keeps its COM number wherever it comes from.
std::vector<FindCandidate> FindCandidates(const SerialDeviceScan& scan);

// A device the user named: `com` when it was named as COM n, else the first COM entry that names
// it (or 0), and what udev knows of it.
FindCandidate CandidateFor(const std::string& device, int com, const SerialDeviceScan& scan);

struct FindResult {
    FindCandidate candidate;
    ProbeResult probe;
};

// Probes every candidate at once (ProbeUnits) and returns one result each: the units that
// answered first, then the others, each group in the candidates' order. Once `options.stop` is
// requested the results say nothing about the devices.
std::vector<FindResult> FindUnits(const std::vector<FindCandidate>& candidates, const ProbeOptions& options);
