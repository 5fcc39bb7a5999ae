// --verify-on-air[=SECONDS] for the commands that write a unit: after a read-back that holds what
// was written, listen for an own position report carrying the written MMSI. A unit that stores the
// MMSI but does not transmit it is caught on the bench, with its own result:
//
//   on-air: heard MMSI 413999999 after 2.4 s
//   on-air: not heard                             (exit status 3)
//   on-air: interrupted after 1.3 s               (a stop came first: 130 or 143)
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace CLI {
class App;
class Option;
}  // namespace CLI
class OnAirSession;

inline constexpr int kDefaultOnAirSeconds = 30;
inline constexpr int kMaxOnAirSeconds = 3600;

// --verify-on-air alone gives kDefaultOnAirSeconds; "=SECONDS" 1..kMaxOnAirSeconds; `seconds`
// stays 0 without the option.
CLI::Option* AddVerifyOnAirOption(CLI::App& command, int& seconds);

struct OnAirCheck {
    uint32_t mmsi = 0;
    bool heard = false;
    bool interrupted = false;  // a stop (SIGINT, SIGTERM) ended the wait before a report came
    double seconds = 0;  // from the start of listening to the report, or the whole wait
};

// Own reports whose first byte arrived strictly after `afterMs` (the session's clock: when the
// configuration had left the port) count, so one that came while the unit was storing the
// configuration is not missed and one from before it is never taken; waits at most `seconds`.
OnAirCheck VerifyOnAir(OnAirSession& session, uint32_t mmsi, int64_t afterMs, int seconds);

// "on-air: heard MMSI N after S s", "on-air: not heard" or "on-air: interrupted after S s", with a
// line feed.
std::string OnAirCheckLine(const OnAirCheck& check);
// {"mmsi": N, "heard": true|false, "seconds": S}, and "interrupted": true after a stop
nlohmann::ordered_json OnAirCheckJson(const OnAirCheck& check);
// The error line for a check that failed.
std::string OnAirNotHeardMessage(const OnAirCheck& check, int seconds);
