// The per-line pieces the level and time index jobs share.
#include "logs/index/log_scan_state.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The bucket memo answers HistogramBucket for every time: rising, jumping back, before the first
// and at or past the last, over spans that the bucket count divides and that it does not (down to
// spans with fewer milliseconds than buckets).
TEST(HistogramBucketMemo, AnswersAsTheDivisionDoes) {
  std::mt19937_64 rng(5);
  for (const int64_t span : {int64_t(5), int64_t(47), int64_t(48), int64_t(3600000), int64_t(86400000) * 365 + 7}) {
    for (const int64_t buckets : {int64_t(24), int64_t(37), int64_t(48)}) {
      TimeScanPlan plan;
      plan.firstTimestamp = 1767225600000;
      plan.lastTimestamp = plan.firstTimestamp + span;
      plan.bucketCount = buckets;
      HistogramBucketMemo memo;
      int64_t t = plan.firstTimestamp - 3;
      for (int i = 0; i < 20000; ++i) {
        const uint64_t pick = rng() % 10;
        if (pick == 0)
          t = plan.firstTimestamp - 2 + int64_t(rng() % uint64_t(span + 4));  // anywhere, either side too
        else if (pick == 1)
          t = plan.lastTimestamp - int64_t(rng() % 3);  // at the last time and right before it
        else
          t += int64_t(rng() % uint64_t(span / 500 + 2));  // rising
        ASSERT_EQ(memo.Of(plan, t), HistogramBucket(plan, t)) << "span " << span << " buckets " << buckets << " at "
                                                             << t - plan.firstTimestamp;
      }
    }
  }
}

}  // namespace
