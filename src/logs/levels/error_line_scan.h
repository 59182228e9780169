// The lines of a stretch of LF-ended bytes that hold an error word: "err", "fatal" or
// "critical" in ASCII letters of any case, anywhere in the line's first `cap` bytes. That is the
// level filter's test for ERROR and FATAL (log_levels.h) read over a whole stretch at once, 32
// positions a step, instead of classifying line after line.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct ErrorLineScan {
  int64_t lineFeeds = 0;       // LF bytes seen: the lines that ended in the stretch
  std::vector<int64_t> lines;  // the lines with an error word, numbered from 0 at the start
};

// False when `cancel` was set meanwhile (the answer is then incomplete).
bool ScanErrorLines(const unsigned char* bytes, int64_t length, int64_t cap, const std::atomic<int>& cancel,
                    ErrorLineScan& out);
