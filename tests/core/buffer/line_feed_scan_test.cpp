// The fast line-feed scan against a byte-by-byte count: line feeds at the edges of the 64-byte
// rounds and of the parts, unaligned starts, parts forced small, and the whole index built on
// several cores agreeing with one core.
#include "core/buffer/line_feed_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/large/large_file_buffer.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using namespace LargeFile_Buffer;

std::vector<int64_t> Naive(const std::string& b, int64_t from, int64_t to) {
  std::vector<int64_t> out;
  for (int64_t i = from; i < to; ++i)
    if (b[size_t(i)] == '\n') out.push_back(i + 1);
  return out;
}

std::string Bytes() {
  std::string b(4096, 'x');
  for (size_t i : {0, 1, 62, 63, 64, 65, 127, 128, 1000, 1001, 1002, 2047, 2048, 4094, 4095}) b[i] = '\n';
  for (size_t i = 3000; i < 3200; i += 3) b[i] = '\n';
  b[500] = '\r';
  b[501] = char(0xE2);  // high bytes compare as themselves
  return b;
}

TEST(LineFeedScan, AgreesWithAByteByByteCount) {
  const std::string b = Bytes();
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  const int64_t ranges[][2] = {{0, 4096}, {1, 4096}, {63, 65}, {64, 128}, {5, 70}, {0, 0}, {4095, 4096}, {3, 3000}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(std::to_string(r[0]) + ".." + std::to_string(r[1]));
    std::vector<int64_t> one;
    CollectLineStarts(p, r[0], r[1], one);
    EXPECT_EQ(one, Naive(b, r[0], r[1]));
    EXPECT_EQ(CountLineFeeds(p, r[0], r[1]), int64_t(one.size()));
    for (int threads : {1, 2, 3, 7}) {
      G_IndexScanThreads = threads;
      G_ScanPartMinBytes = 1;
      std::vector<std::vector<int64_t>> parts;
      int64_t scannedTo = -1;
      ASSERT_TRUE(CollectLineStartsInParts(p, r[0], r[1], parts, &scannedTo));
      EXPECT_EQ(scannedTo, r[1]);
      std::vector<int64_t> joined;
      for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
      EXPECT_EQ(joined, Naive(b, r[0], r[1])) << threads;
    }
  }
  G_IndexScanThreads = 0;
  G_ScanPartMinBytes = int64_t(4) << 20;
}

// The skip to the count-th line feed lands right after it, or at the range's end when there are
// fewer: every count from every start of the table, against the byte-by-byte list.
TEST(LineFeedScan, SkipsToTheLineAfterTheCountThLineFeed) {
  const std::string b = Bytes();
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  for (const int64_t from : {0, 1, 62, 63, 64, 100, 2000, 3001, 4095})
    for (const int64_t to : {int64_t(4096), int64_t(3100), from + 64, from + 1}) {
      if (to < from || to > 4096) continue;
      const std::vector<int64_t> starts = Naive(b, from, to);
      for (int64_t count = 1; count <= int64_t(starts.size()) + 2; ++count) {
        const int64_t want = count <= int64_t(starts.size()) ? starts[size_t(count - 1)] : to;
        EXPECT_EQ(AfterLineFeeds(p, from, to, count), want) << from << ".." << to << " #" << count;
      }
    }
}

// The count adds per byte lane: a run of nothing but line feeds, long enough to overflow a lane
// that is not emptied in time, counted from several offsets.
TEST(LineFeedScan, CountsALongRunOfLineFeeds) {
  std::string b(100000, '\n');
  b[70000] = 'x';
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  for (int64_t from : {0, 1, 63, 16255})
    EXPECT_EQ(CountLineFeeds(p, from, int64_t(b.size())), int64_t(b.size()) - from - 1) << from;
}

TEST(LineFeedScan, AnIndexBuiltOnSeveralCoresEqualsOneBuiltOnOne) {
  std::string bytes;
  for (int k = 0; k < 20000; ++k) bytes += std::string(size_t(k % 97), 'a') + (k % 5 ? "\n" : "\r\n");
  const std::string path = QuorvexTest::TempDir() + "/cores.log";
  QuorvexTest::WriteBytes(path, bytes);
  std::vector<int64_t> lists[2];
  for (int threads : {1, 5}) {
    G_IndexScanThreads = threads;
    G_ScanPartMinBytes = 1000;
    MappedLineIndex index;
    Init(index);
    ASSERT_EQ(Open(index, path), 1);
    EXPECT_EQ(GetLineCount(index), 20001);
    lists[threads == 1 ? 0 : 1] = index.lineStarts.Flat();
    Close(index);
  }
  G_IndexScanThreads = 0;
  G_ScanPartMinBytes = int64_t(4) << 20;
  EXPECT_EQ(lists[0], lists[1]);
  std::vector<int64_t> expected{0};
  for (int64_t i : Naive(bytes, 0, int64_t(bytes.size()))) expected.push_back(i);
  EXPECT_EQ(lists[0], expected);
}

}  // namespace
