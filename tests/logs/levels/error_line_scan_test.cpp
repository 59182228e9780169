// The stretch-wide error-word scan against the level classifier line by line: the same lines
// for words at every offset of a block, split over block and slice edges, in any letter case,
// past the line cap, and without a final line feed.
#include "logs/levels/error_line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "logs/log_levels.h"

namespace {

// The lines (split at LF) whose first `cap` bytes the classifier calls ERROR or FATAL.
std::vector<int64_t> ByClassifier(const std::string& text, int64_t cap, int64_t* feeds) {
  std::vector<int64_t> lines;
  int64_t line = 0;
  size_t start = 0;
  *feeds = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string_view whole(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    if (ClassifyLogLevelBytes(whole.substr(0, size_t(cap))) & kLevelMaskErrors) lines.push_back(line);
    if (end == std::string::npos) break;
    ++*feeds;
    ++line;
    start = end + 1;
  }
  return lines;
}

void ExpectSame(const std::string& text, int64_t cap, const char* what) {
  std::atomic<int> cancel{0};
  ErrorLineScan scan;
  ASSERT_TRUE(ScanErrorLines(reinterpret_cast<const unsigned char*>(text.data()), int64_t(text.size()), cap, cancel,
                             scan));
  int64_t feeds = 0;
  const std::vector<int64_t> want = ByClassifier(text, cap, &feeds);
  EXPECT_EQ(scan.lines, want) << what;
  EXPECT_EQ(scan.lineFeeds, feeds) << what;
}

TEST(ErrorLineScan, EveryWordAtEveryOffsetOfABlock) {
  for (const char* word : {"err", "ERROR", "Fatal", "fAtAl", "CRITICAL", "critical", "Terrible"}) {
    std::string text;
    for (int offset = 0; offset < 70; ++offset)
      text.append(size_t(offset), '.').append(word).append(offset % 3 ? "\r\n" : "\n");
    ExpectSame(text, 1 << 18, word);
  }
}

TEST(ErrorLineScan, NearMissesAndWordsCutByALineFeed) {
  const std::string text =
      "er\nr\nfat al\nfata\nl\ncriti\ncal\nCRITICA\nINFO warn debug trace\nE R R\n\xC5rr \xE5rr\nfatalx\n";
  ExpectSame(text, 1 << 18, "near misses");
}

TEST(ErrorLineScan, RandomTextAcrossSliceEdgesAndTheCap) {
  std::mt19937 random(77);
  const char* pieces[] = {"INFO ok ", "err", "ERR", "fat", "al", "Fatal ", "cri", "tical", "x", "\n", "\r\n", "e", "rr"};
  std::string text;
  while (text.size() < (size_t(3) << 20)) text += pieces[random() % 13];
  text += "fatal at the end without a line feed";
  ExpectSame(text, 1 << 18, "random");
  ExpectSame(text, 7, "a cap of 7 bytes");
  // One long line: the word past the cap does not count.
  for (const size_t lead : {size_t(100), size_t(95)}) {
    std::string line(lead, 'a');
    line.append("error\nok\n");
    ExpectSame(line, 100, lead == 100 ? "past the cap" : "inside the cap");
  }
}

TEST(ErrorLineScan, ACancelStopsIt) {
  std::atomic<int> cancel{1};
  const std::string text(1 << 20, 'e');
  ErrorLineScan scan;
  EXPECT_FALSE(ScanErrorLines(reinterpret_cast<const unsigned char*>(text.data()), int64_t(text.size()), 1 << 18,
                              cancel, scan));
}

}  // namespace
