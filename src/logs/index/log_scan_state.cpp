// The per-line work of the level and time index jobs; see log_scan_state.h.
#include "logs/index/log_scan_state.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>
#include <type_traits>

#include "core/document/session/editor_session.h"
#include "logs/index/log_index_workers.h"
#include "logs/index/log_level_index.h"
#include "logs/log_levels.h"

namespace {

// Turns raw line bytes into the figures of a level or time index record. Every line read here
// passes through Capped, which makes null or non-positive input an empty view and cuts longer
// lines at kLineBytesLimit. The sampling functions yield deltas whose median sets the gap
// threshold; CompleteTimePlan then fixes buckets and tail zone, and ScanTimeLine needs that plan
// plus a carry handed from line to line in ascending order. BuildLevelIndexRecord and
// AddTimeFigures move the collected results into a record, so the scan's vectors are spent
// afterwards.
std::string_view Capped(const unsigned char* bytes, int64_t length) {
  if (!bytes || length <= 0) return {};
  return {reinterpret_cast<const char*>(bytes), size_t(std::min(length, kLineBytesLimit))};
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// LogIndexWorkers, and destroying its unique_ptr needs the complete type.
LogScanState::LogScanState() = default;
LogScanState::~LogScanState() = default;  // the workers' own destructor cancels and joins them

void FreeLevelScanState(void* state) { delete static_cast<LogScanState*>(state); }

int64_t NextSampleLine(int64_t cursor, int64_t lineCount, std::mt19937& jitter) {
  if (cursor >= lineCount - 1) return -1;
  // With 200,000 lines the step is 4 and the wobble -2 to 2, so the cursor advances 2 to 6 lines.
  const int64_t step = std::max<int64_t>(1, lineCount / kMaxDeltaSamples);
  const int64_t wobble = int64_t(jitter() % 5) - 2;
  int64_t next = cursor + step + wobble;
  if (next < 0) next = 0;
  if (next > lineCount - 1) next = lineCount - 1;
  // Small steps can be cancelled by the wobble; forcing cursor + 1 guarantees progress, and it
  // stays in range because the cursor was below the last line.
  if (next <= cursor) next = cursor + 1;
  return next;
}

bool LineTimestamp(const unsigned char* bytes, int64_t length, CivilDate today, int64_t* ms, bool epochFree) {
  int64_t form = 0;
  *ms = 0;
  return ParseLineTimestampBytes(Capped(bytes, length), today, ms, &form, epochFree) != 0;
}

int64_t LineLevel(const unsigned char* bytes, int64_t length) { return ClassifyLogLevelBytes(Capped(bytes, length)); }

int64_t SampleDelta(const unsigned char* before, int64_t beforeLength, const unsigned char* at, int64_t atLength,
                    CivilDate today) {
  int64_t earlier = 0, later = 0;
  if (!LineTimestamp(before, beforeLength, today, &earlier) || !LineTimestamp(at, atLength, today, &later)) return -1;
  const int64_t delta = later - earlier;
  // Neighbours whose time runs backwards count as no sample; a delta of 0 is a valid one.
  return delta >= 0 ? delta : -1;
}

int64_t MedianOfSamples(std::vector<int64_t>& samples) {
  if (samples.empty()) return 0;
  const size_t middle = samples.size() / 2;
  // Reorders the caller's samples. An even count takes the upper middle: 1, 2, 3, 9 gives 3.
  std::nth_element(samples.begin(), samples.begin() + ptrdiff_t(middle), samples.end());
  return samples[middle];
}

int64_t GapThresholdOf(int64_t medianMs, int64_t minGapMs) {
  // Eight times the median, saturating instead of overflowing. A median of 500 ms gives 4000; with
  // a minimum of 1000, a median of 50 gives 1000 rather than 400.
  const int64_t threshold = medianMs > INT64_MAX / 8 ? INT64_MAX : 8 * medianMs;
  return std::max(threshold, minGapMs);
}

void CompleteTimePlan(TimeScanPlan& plan, int64_t lineCount, int64_t firstMs, int64_t lastMs) {
  plan.lineCount = lineCount;
  plan.firstTimestamp = firstMs;
  plan.lastTimestamp = lastMs;
  plan.bucketCount = 0;
  if (firstMs >= 1 && lastMs >= 1 && firstMs < lastMs) {
    const int64_t span = (lastMs - firstMs) / 60000;
    // One bucket per two minutes within the limits: 60 minutes give 30 buckets, 10 minutes 24,
    // three hours 48.
    plan.bucketCount = std::clamp<int64_t>(span / 2, 24, kHistogramBuckets);
  }
  plan.tailZoneStart = INT64_MAX;
  if (lineCount >= 101) {
    const int64_t zone = std::max<int64_t>(10, std::llround(double(lineCount) * 0.001));
    plan.tailZoneStart = lineCount - zone;
  }
}

int64_t ScanTimeLine(const TimeScanPlan& plan, int64_t line, const unsigned char* bytes, int64_t length,
                     TimeScanCarry& carry, LineScanTally& tally, int64_t knownLevel, bool epochFree) {
  int64_t t = 0;
  if (LineTimestamp(bytes, length, plan.today, &t, epochFree)) {
    if (carry.prevValid && t - carry.prevTimestamp >= plan.gapThresholdMs && line < plan.tailZoneStart)
      tally.gapLines.push_back(line);
    // The carry moves only on lines with a time, so a gap is measured across undated lines between
    // them. Updating it before the histogram step files a dated error under its own time, and an
    // undated one under the last time seen.
    carry.prevTimestamp = t;
    carry.prevValid = true;
  }
  const int64_t level = knownLevel >= 0 ? knownLevel : LineLevel(bytes, length);
  const int64_t bit = LevelBitIndex(level);
  if (bit >= 0) ++tally.levelCounts[bit];
  if ((level == kLevelError || level == kLevelFatal) && carry.prevValid) {
    const int64_t bucket = HistogramBucket(plan, carry.prevTimestamp);
    if (bucket >= 0) ++tally.histogram[bucket];
  }
  return level;
}

int64_t HistogramBucket(const TimeScanPlan& plan, int64_t timestamp) {
  const int64_t span = plan.lastTimestamp - plan.firstTimestamp;
  const int64_t from = timestamp - plan.firstTimestamp;
  // A time outside the span gives no bucket (and no overflow).
  if (span <= 0 || plan.bucketCount <= 0 || from < 0 || from > span) return -1;
  // The product is taken in 128 bits because offset times bucket count may exceed 64.
  const int64_t bucket = int64_t((__int128)from * plan.bucketCount / span);
  return bucket < plan.bucketCount ? bucket : -1;
}

int64_t HistogramBucketMemo::Of(const TimeScanPlan& plan, int64_t timestamp) {
  // The cached range is not tied to a plan, so one memo must serve one plan only. It starts empty
  // (from 1 to 0), which makes the first call compute.
  if (timestamp >= from_ && timestamp < to_) return bucket_;
  const int64_t bucket = HistogramBucket(plan, timestamp);
  if (bucket < 0) return bucket;
  // Bucket b holds the offsets f with b * span <= f * buckets < (b + 1) * span, that is
  // ceil(b * span / buckets) <= f < ceil((b + 1) * span / buckets).
  const __int128 span = plan.lastTimestamp - plan.firstTimestamp, buckets = plan.bucketCount;
  // With a span of 100 and 24 buckets, bucket 1 covers offsets 5 to 8: the bounds are ceil(100 /
  // 24) = 5 and ceil(200 / 24) = 9.
  auto lowest = [&](int64_t b) { return plan.firstTimestamp + int64_t((b * span + buckets - 1) / buckets); };
  from_ = lowest(bucket);
  to_ = lowest(bucket + 1);
  bucket_ = bucket;
  return bucket;
}

std::shared_ptr<LogLevelIndex> BuildLevelIndexRecord(int64_t generation, std::vector<uint8_t>&& levelMap,
                                                     const int64_t levelCounts[6], int64_t reservedForMap) {
  try {
    auto index = std::make_shared<LogLevelIndex>();
    index->Generation = generation;
    const int64_t lines = int64_t(levelMap.size());
    auto list = [&](auto& lists) {
      // The counts must come from this same map: they size the lists up front, so filling them
      // needs no regrowth.
      for (int k = 0; k < 6; ++k) lists[k].reserve(size_t(levelCounts[k]));
      for (int64_t line = 0; line < lines; ++line) {
        const int64_t bit = LevelBitIndex(levelMap[size_t(line)]);
        if (bit >= 0) lists[bit].push_back(std::remove_reference_t<decltype(lists[0][0])>(line));
      }
    };
    if (LineNumbersFitNarrow(lines)) {
      std::vector<uint32_t> lists[6];
      list(lists);
      for (int k = 0; k < 6; ++k) index->LevelLines[k] = MakeNarrowLevelLineList(std::move(lists[k]));
    } else {
      std::vector<int64_t> lists[6];
      list(lists);
      for (int k = 0; k < 6; ++k) index->LevelLines[k] = MakeLevelLineList(std::move(lists[k]));
    }
    // Moved in last, since the lists above are read from the map.
    index->LevelMap = MakeIndexBlock(std::move(levelMap), reservedForMap);
    return index;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void AddTimeFigures(LogLevelIndex& index, LineScanTally& tally, int64_t lineCount, const TimeScanPlan& plan) {
  index.GapCount = int64_t(tally.gapLines.size());
  if (index.GapCount > 0) {
    std::vector<uint8_t> flags(size_t(lineCount), 0);
    for (int64_t line : tally.gapLines) flags[size_t(line)] = 1;
    index.GapFlags = MakeIndexBlock(std::move(flags), lineCount);
    // Trims spare capacity so that the memory kept comes close to the 8 bytes per gap recorded for
    // the block.
    tally.gapLines.shrink_to_fit();
    index.GapLines = MakeIndexBlock(std::move(tally.gapLines), index.GapCount * 8);
  }
  index.FirstTimestamp = plan.firstTimestamp;
  index.LastTimestamp = plan.lastTimestamp;
  index.BucketCount = plan.bucketCount;
  index.SpanMinutes = plan.bucketCount > 0 ? (plan.lastTimestamp - plan.firstTimestamp) / 60000 : 0;
  std::copy(std::begin(tally.histogram), std::end(tally.histogram), std::begin(index.ErrorHistogram));
}
