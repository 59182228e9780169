// Timing a grid model's row reads for the scroll benchmarks: rows spread evenly over the model
// (from the header row, at an even stride), each read timed on the steady clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

inline int64_t GridTimingNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads up to `rows` of the model's `total` rows through read(row): answers the pass time in ms,
// with the rows read, how many took longer than 16 ms and the longest.
template <typename ReadRow>
int64_t TimeSpreadRowReads(int64_t total, int64_t rows, ReadRow read, int64_t* fetched, int64_t* freezes,
                           int64_t* longest) {
  const int64_t steps = std::max<int64_t>(1, std::min(total, std::max<int64_t>(1, rows)));
  const int64_t stride = std::max<int64_t>(1, total / steps);
  int64_t got = 0, slow = 0, worst = 0;
  const int64_t start = GridTimingNowMs();
  for (int64_t k = 0, row = 0; k < steps && row < total; ++k, row += stride) {
    const int64_t before = GridTimingNowMs();
    read(row);
    const int64_t took = GridTimingNowMs() - before;
    ++got;
    if (took > 16) ++slow;
    worst = std::max(worst, took);
  }
  if (fetched) *fetched = got;
  if (freezes) *freezes = slow;
  if (longest) *longest = worst;
  return GridTimingNowMs() - start;
}
