// The ways the simulated unit can misbehave, each switched on alone or together.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class SimFault : uint32_t {
    kSilent = 1u << 0,         // takes everything in, answers nothing
    kNoVsd = 1u << 1,          // answers every query but the VSD one
    kIgnoreConfig = 1u << 2,   // configuration sentences change nothing
    kCorruptWrite = 1u << 3,   // a configured MMSI is stored off by one
    kSplitReply = 1u << 4,     // each reply goes out in two writes with a pause between
    kNoise = 1u << 5,          // a line of noise and NUL bytes before each reply
    kSlow = 1u << 6,           // waits before each reply
    kLongLine = 1u << 7,       // a line of more than 255 characters before each reply
    kVanish = 1u << 8,         // closes the line half way through the next reply
    kBusy = 1u << 9,           // streams its own AIS traffic between whole reply lines
    kCut = 1u << 10,           // half a sentence and no line feed after the reply to a burst's VSD query
    kRefuseTx = 1u << 11,      // the transmit switch keeps its value whatever it is told
    kStrayByte = 1u << 12,     // a stray byte before the "$" of each MID reply, on its line
    kBadChecksum = 1u << 13,   // each SSD reply carries a wrong checksum
    kMuteAfterConfig = 1u << 14,  // once configured, answers the VSD query alone
    kEarlyReport = 1u << 15,   // one own position report right behind its first VSD reply, none after
    kNoUtc = 1u << 16,         // own position reports carry time stamp 60: UTC not available
    kLowAccuracy = 1u << 17,   // own position reports say low accuracy and no RAIM
    kStaleName = 1u << 18,     // after a Write the own static report keeps the old name a while
    kNoHeading = 1u << 19,     // own position reports carry heading 511: no heading sensor
};

struct SimFaultName {
    SimFault fault;
    std::string_view name;
};

inline constexpr SimFaultName kSimFaultNames[] = {
    {SimFault::kSilent, "silent"},         {SimFault::kNoVsd, "no-vsd"},
    {SimFault::kIgnoreConfig, "ignore-config"}, {SimFault::kCorruptWrite, "corrupt-write"},
    {SimFault::kSplitReply, "split"},      {SimFault::kNoise, "noise"},
    {SimFault::kSlow, "slow"},             {SimFault::kLongLine, "long-line"},
    {SimFault::kVanish, "vanish"},         {SimFault::kBusy, "busy"},
    {SimFault::kCut, "cut"},
    {SimFault::kRefuseTx, "refuse-tx"},   {SimFault::kStrayByte, "stray-byte"},
    {SimFault::kBadChecksum, "bad-checksum"}, {SimFault::kMuteAfterConfig, "mute-after-config"},
    {SimFault::kEarlyReport, "early-report"}, {SimFault::kNoUtc, "no-utc"},
    {SimFault::kLowAccuracy, "low-accuracy"}, {SimFault::kStaleName, "stale-name"},
    {SimFault::kNoHeading, "no-heading"},
};

inline std::optional<SimFault> SimFaultByName(std::string_view name) {
    for (const SimFaultName& f : kSimFaultNames) {
        if (f.name == name) return f.fault;
    }
    return std::nullopt;
}
