// State of the Read and Write cycles, shared by the commands and the receive thread.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr int kReadTimerId = 1;
inline constexpr int kWriteTimerId = 2;

extern int32_t g_nReadTicks;   // ticks of timer 1 since the last Read
extern int32_t g_nWriteTicks;  // ticks of timer 2 since the last Write
// 1 when the cycle started last is a Write; the VSD reply ends the cycle of that kind.
extern std::atomic<int32_t> g_bWriting;
