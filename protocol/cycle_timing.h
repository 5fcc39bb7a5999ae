// How long each step of a Read or Write cycle takes, in one place. The dialog's timers, the
// receive loop, the command-line companion and the benchmarks all take their numbers from here.
//
//   query burst ──► replies read in 100 ms windows ──► VSD ends the cycle
//        └─ 500 ms tick, 500 ms tick, ... the fifth tick (2.5 s) ends it by time-out
//   Write: 7 sentences ──► 2000 ms for the unit to store them ──► query burst as above
//
// The port's time-outs belong to the port, not to a call: a total time-out set for one Read stays
// in force for the next Read and for every Write, and both threads share it (the receive thread
// reads, the user-interface thread writes). Whoever sets one sets it for both directions.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace cycle_timing {

using std::chrono::milliseconds;

// The cycle's timer: ticks come every kTick; the first kQuietTicks pass quietly and the next one
// ends a cycle that got no VSD reply.
inline constexpr milliseconds kTick{500};
inline constexpr int kQuietTicks = 4;
inline constexpr milliseconds kCycleTimeout = kTick * (kQuietTicks + 1);

// What a Write waits after its seventh sentence before it asks the unit back.
inline constexpr milliseconds kWriteSettle{2000};

// The receive loop: each read gathers what arrives within one window.
inline constexpr milliseconds kReadWindow{100};
inline constexpr uint32_t kReadSize = 2048;
// After an empty read the loop pauses briefly; the read after kIdleReadLimit empty ones in a row
// ends receiving by itself (about 1.3 s of silence on a healthy port).
inline constexpr milliseconds kEmptyReadPause{20};
inline constexpr int32_t kIdleReadLimit = 10;
inline constexpr milliseconds kIdleStopAfter = (kReadWindow + kEmptyReadPause) * (kIdleReadLimit + 1);
// While receiving is off the loop looks again this often; enabling wakes it at once.
inline constexpr milliseconds kIdleWait{1000};

// A port over the network: resolving the host, connecting and agreeing the line's settings with
// the server, all within this.
inline constexpr milliseconds kNetworkOpenTimeout{5000};

}  // namespace cycle_timing
