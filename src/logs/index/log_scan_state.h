// The working record of one level or time index job, and the per-line work both of their roads
// share: the sliced road (one line after another on the GUI thread, 2 ms per step) and the
// worker road (chunks of a document's immutable bytes on worker threads). Given the same lines,
// both roads reach the same record.
//
// A line is read up to kLineBytesLimit bytes (the session's line accessor serves no more), its
// level from ClassifyLogLevelBytes and its time from ParseLineTimestampBytes on the day the job
// started (so a long run reads every date-less line on one day).
//
// The time job, in order: sampling (at most 50,000 pairs of neighbouring lines, the gap
// threshold from their median delta), the first and last timestamp, then one ordered pass
// over every line for gaps, levels and the ERROR/FATAL histogram.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/text/timestamps/log_timestamps.h"

struct EditorSession;
struct LogLevelIndex;
struct LogIndexWorkers;  // log_index_workers.h

inline constexpr int64_t kMaxDeltaSamples = 50000;
inline constexpr int64_t kMinGapMs = 1000;
inline constexpr int64_t kSliceMicroseconds = 2000;
inline constexpr int64_t kHistogramBuckets = 48;
// The sampling's jitter: one fixed sequence, so both roads read the same pairs.
inline constexpr uint32_t kSampleJitterSeed = 20260821;

// What a gap and histogram pass needs to know before it starts.
struct TimeScanPlan {
  int64_t lineCount = 1;
  int64_t gapThresholdMs = kMinGapMs;
  int64_t tailZoneStart = INT64_MAX;  // lines at or past it start no gap
  int64_t firstTimestamp = 0, lastTimestamp = 0, bucketCount = 0;
  CivilDate today{};
};

// The timestamp of the last line before the scanned stretch that had one.
struct TimeScanCarry {
  int64_t prevTimestamp = 0;
  bool prevValid = false;
};

// What a pass over a stretch of lines adds up.
struct LineScanTally {
  int64_t levelCounts[6] = {};
  int64_t histogram[kHistogramBuckets] = {};
  std::vector<int64_t> gapLines;  // grows with the gaps found
};

struct LogScanState {
  int64_t Generation = 0;          // the content generation the job started on
  int64_t LinesAtStart = 0;        // the session's line count then (an edit that moves it restarts the job)
  std::atomic<int> CancelFlag{0};
  EditorSession* Session = nullptr;
  int64_t ReservedBytes = 0;       // index memory held (0 for the level job)
  int64_t LineCount = 1;
  int64_t MedianDeltaMs = 0, GapThresholdMs = 0, MinGapMs = kMinGapMs;
  std::vector<uint8_t> LevelMap;
  LineScanTally Tally;             // level counts, histogram, gap lines
  TimeScanCarry Carry;
  int64_t Phase = 0;               // time job: 0 sampling, 1 scanning
  int64_t SampleCursor = -1, SampleCount = 0;
  std::vector<int64_t> Samples;
  int64_t Started = 0, Finished = 0;
  int64_t FirstTimestamp = 0, LastTimestamp = 0, SpanMinutes = 0, BucketCount = 0;
  TimeScanPlan Plan;
  std::mt19937 Jitter{kSampleJitterSeed};
  int64_t Kind = 0;                // the deferred job kind it works for
  std::unique_ptr<LogIndexWorkers> Workers;  // the worker road, when it runs
  LogScanState();
  ~LogScanState();
};

// Frees the state with everything it holds; a running worker road is canceled and joined first.
void FreeLevelScanState(void* state);

// The next line the sampling reads (next - 1 and next are the pair), given the cursor; the
// state's jitter advances. -1 once sampling is over.
int64_t NextSampleLine(int64_t cursor, int64_t lineCount, std::mt19937& jitter);
// The delta of a pair of timestamps read from lines next - 1 and next, or -1 when there is none.
int64_t SampleDelta(const unsigned char* before, int64_t beforeLength, const unsigned char* at, int64_t atLength,
                    CivilDate today);
// Median (the sample at index n / 2 of the sorted samples, 0 without any) and the threshold.
int64_t MedianOfSamples(std::vector<int64_t>& samples);
int64_t GapThresholdOf(int64_t medianMs, int64_t minGapMs);
// Fills span, bucket count and tail zone of the plan from the first and last timestamp.
void CompleteTimePlan(TimeScanPlan& plan, int64_t lineCount, int64_t firstMs, int64_t lastMs);

// The histogram bucket of a time: (time - first) x buckets / (last - first), -1 outside.
int64_t HistogramBucket(const TimeScanPlan& plan, int64_t timestamp);
// HistogramBucket for a pass whose times mostly rise: the span of times of the last bucket
// answered is kept, and a time inside it gets the same bucket without the division.
class HistogramBucketMemo {
 public:
  int64_t Of(const TimeScanPlan& plan, int64_t timestamp);

 private:
  int64_t from_ = 1, to_ = 0, bucket_ = -1;  // times in [from_, to_) fall in bucket_
};
// The timestamp of one line (bytes capped as above); false when it has none.
// `epochFree`: the line is known to be ASCII without a run of ten digits (see log_timestamps.h).
bool LineTimestamp(const unsigned char* bytes, int64_t length, CivilDate today, int64_t* ms, bool epochFree = false);
// The level of one line (bytes capped as above).
int64_t LineLevel(const unsigned char* bytes, int64_t length);
// One line of the time pass: gap, level (answered, also counted) and histogram. A `knownLevel`
// of 0 or more is the line's level as the level job found it (the line is not classified again).
int64_t ScanTimeLine(const TimeScanPlan& plan, int64_t line, const unsigned char* bytes, int64_t length,
                     TimeScanCarry& carry, LineScanTally& tally, int64_t knownLevel = -1, bool epochFree = false);

// The published form of a finished scan: the level map (moved in), its level lists, and for
// the time job the gap blocks and time figures. Null when memory ran out.
std::shared_ptr<LogLevelIndex> BuildLevelIndexRecord(int64_t generation, std::vector<uint8_t>&& levelMap,
                                                     const int64_t levelCounts[6], int64_t reservedForMap);
// Gap blocks count lineCount bytes of flags and 8 bytes per gap line against the budget.
void AddTimeFigures(LogLevelIndex& index, LineScanTally& tally, int64_t lineCount, const TimeScanPlan& plan);
