// Pieces of the log timestamp reader shared by its two roads: the text parser (the patterns'
// road, log_timestamps.cpp) and the byte road for ASCII lines (log_timestamp_bytes.cpp). Not
// for other callers; they use log_timestamps.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text/timestamps/log_timestamps.h"

namespace LogTimestampsDetail {

inline constexpr int kEpochForm = 5;
inline constexpr int64_t kEpochLow = 946684800;    // 2000-01-01 00:00:00, exclusive
inline constexpr int64_t kEpochHigh = 2208988800;  // 2040-01-01 00:00:00, exclusive

// 1..12 for a month's three letters in any case ("aug", "AUG"), else 0.
template <class C>
int MonthFromLetters(C a, C b, C c) {
  static constexpr const char* kMonths = "janfebmaraprmayjunjulaugsepoctnovdec";
  auto low = [](C x) { return x >= 'A' && x <= 'Z' ? char(x + 32) : (x < 128 ? char(x) : '\0'); };
  const char l[3] = {low(a), low(b), low(c)};
  for (int m = 0; m < 12; ++m)
    if (kMonths[3 * m] == l[0] && kMonths[3 * m + 1] == l[1] && kMonths[3 * m + 2] == l[2]) return m + 1;
  return 0;
}

// ParseTimestamp with the day of date-less texts given, or (null) asked for when needed.
int ParseTimestampOn(std::u16string_view text, const CivilDate* today, int64_t* seconds, int64_t* milliseconds);

}  // namespace LogTimestampsDetail
