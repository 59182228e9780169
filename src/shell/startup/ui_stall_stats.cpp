// UI stall statistics; see ui_stall_stats.h.
#include "shell/startup/ui_stall_stats.h"

#include "cli/cli_process.h"

// Measures the gaps between frame ticks into shared counters; a reset also clears the last tick,
// so the next tick only sets a new starting point.
void ResetUiStallStats() {
  G_UiStallLastTick = 0;
  G_UiStallCount = 0;
  G_UiStallTotal = 0;
  G_UiStallMax = 0;
}

void UpdateUiStallStatsAt(int64_t now) {
  // A gap of exactly 100 does not count; 101 does.
  if (G_UiStallLastTick > 0 && now - G_UiStallLastTick > 100) {
    const int64_t gap = now - G_UiStallLastTick;
    ++G_UiStallCount;
    G_UiStallTotal += gap;
    if (gap > G_UiStallMax) G_UiStallMax = gap;
  }
  G_UiStallLastTick = now;
}

void UpdateUiStallStats() { UpdateUiStallStatsAt(ProgramMilliseconds()); }
