// UI stall statistics: on every 16 ms frame tick the gap since the previous tick is measured; a
// gap over 100 ms counts as a stall. Read by the stability checks. GUI thread only.
#pragma once

#include <cstdint>

inline int64_t G_UiStallLastTick = 0;  // 0 = no tick yet
inline int64_t G_UiStallCount = 0;
inline int64_t G_UiStallTotal = 0;     // ms
inline int64_t G_UiStallMax = 0;       // ms

void ResetUiStallStats();
// One frame tick at `nowMs` (the program's monotonic milliseconds).
void UpdateUiStallStatsAt(int64_t nowMs);
void UpdateUiStallStats();
