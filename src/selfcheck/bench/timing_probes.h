// Timing probes of the benchmark modes: open a file as a document, or scroll through it, a
// number of times, one wall-clock sample (whole milliseconds, monotonic) per repeat, and the
// average with the 50th and 95th percentile samples.
//
// Text files are opened as mapped read-only documents of the text store; Parquet and JSON Lines
// files go to their grids through the slots below, which answer -1 until the grids are built.
// Out-parameters are written only after the last repeat, never on failure (-1). The probes run
// on the calling thread and keep no state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program's monotonic clock in whole milliseconds (tests replace it).
int64_t ProbeMilliseconds();
inline int64_t (*G_ProbeClockMs)() = ProbeMilliseconds;

// Sorts the samples; p50 is the sample at n / 2, p95 the one at n x 95 / 100 (an index of n or
// more becomes n - 1); answers the truncated mean. Empty: 0 for all three.
int64_t SampleStatistics(std::vector<int64_t>& samples, int64_t* p50, int64_t* p95);

// Average open time in ms, or -1 when the file cannot be opened.
int64_t MeasureOpen(const std::string& path, int64_t repeats, int64_t* p50, int64_t* p95);

// The line filter's probe: every line of the freshly opened document tested for the needle
// (case-sensitive substring; an empty needle or line never matches), the line count and the scan
// timed, not the open. *matches (of the first repeat) counts matching lines. -1 when the file
// cannot be opened.
int64_t MeasureFilter(const std::string& path, const std::u16string& needle, int64_t repeats, int64_t* matches,
                      int64_t* p50, int64_t* p95);

// Average time in ms of a positional line-by-line comparison of two files, or -1 when either
// cannot be opened. Line i of A is compared with line i of B (a missing line reads as ""); a
// differing position joins the open hunk when at most two equal positions lie between, so
// "changes at 5 and 8" are one hunk and "at 5 and 9" two. Changed lines and hunks are those of
// the first repeat; the timed span is the walk alone (not the opens).
int64_t MeasureLineDiff(const std::string& pathA, const std::string& pathB, int64_t repeats, int64_t* changedLines,
                        int64_t* hunks, int64_t* p50, int64_t* p95);

// Fetches `rows` lines spread evenly over the file (at an even stride from the top), each fetch
// timed, in `passes` passes over freshly opened documents (grids: one pass). Answers the
// average pass time in ms, or -1 when the file cannot be opened or holds no line.
int64_t MeasureScroll(const std::string& path, int64_t rows, int64_t passes, int64_t* rowsOut, int64_t* freezesOut,
                      int64_t* longestOut, int64_t* p50, int64_t* p95);

// A fetch longer than this is a freeze (exactly 16 ms is none).
inline constexpr int64_t kFreezeMs = 16;
