// Which way a line of traffic went, for every place that keeps or shows one: the Traffic panel,
// the session recording and the files read back, --trace and Find's probe.
#pragma once

#include <cstdint>

enum class TrafficDirection : uint8_t {
    kSent,      // to the unit: ">" in a trace, "S" in a recording
    kReceived,  // from the unit: "<", "R"
    kNote,      // neither: the program's own remark (connected, lines lost), "N"; never described as a sentence
};
