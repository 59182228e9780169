// The timestamp target of the parser fuzzer: timestamps in five common log forms with every
// field drawn from a range wider than valid (months to 15, days to 35, hours to 28, minutes and
// seconds to 65), or random text; a third of them in a log-line frame. Each input goes to both
// recognisers of the log tools (ParseLineTimestamp and ParseTimestamp); an input whose two calls
// take more than 50 ms counts as a hang.
//
// Inputs come from the self-checks' seeded generator (check_random.h): seed it first, and the
// same seed gives the same inputs. GUI thread (the generator is one program-wide stream).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr int64_t kTimestampHangMs = 50;

// What one run of the target reports (the fields of the fuzzer's per-target record).
struct TimestampFuzzResult {
  std::string name = "timestamp";
  int64_t iterations = 0;
  int64_t crashes = 0;
  int64_t hangs = 0;
  int64_t durationMs = 0;
  int64_t slowestMs = 0;  // the slowest input
  int64_t startMemory = 0, peakMemory = 0, endMemory = 0, memoryGrowth = 0;
  std::string status = "PASS";
};

// R(n): one draw of a whole number from 0 to n inclusive.
using FuzzDrawFn = std::function<int64_t(int64_t n)>;

// One input, drawn through `draw` (by default the self-checks' generator).
std::u16string MakeTimestampFuzzInput(const FuzzDrawFn& draw = nullptr);
// The target's timed operations on one input (results are discarded).
void ParseTimestampFuzzInput(const std::u16string& text);
// The same for a fuzzing engine that hands inputs as UTF-8 bytes: the input, and the verdict on
// the bytes ("" always: a call that returns keeps the target's only promise).
std::string MakeTimestampFuzzBytes(const FuzzDrawFn& draw);
std::string ParseTimestampFuzzBytes(std::string_view input);
// The target loop: `iterations` inputs (0: until the deadline), stopping at `deadlineMs` of the
// monotonic clock (0: none); every 1000th input samples the working set and prints a progress
// line through `print` (null: silent).
void FuzzTimestampParser(TimestampFuzzResult& result, int64_t iterations, int64_t deadlineMs,
                         const std::function<void(const std::string&)>& print = nullptr);
