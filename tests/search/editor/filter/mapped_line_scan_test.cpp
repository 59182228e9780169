// The scan of a mapped file's bytes: the hits it keeps, with their lines, columns and previews,
// are the same whether the file is scanned by one core or cut into parts, and a keep limit keeps
// the first hits of the document while counting all of them.
#include "search/editor/filter/mapped_line_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/scan_parts.h"
#include "tests/support/test_env.h"

namespace {

class MappedLineScanParts : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = QuorvexTest::TestDir() + "/scan.log";
    std::ofstream out(path_, std::ios::binary);
    // 4,000 lines; every 7th holds "Needle" after a multi-byte word, every 300th is long.
    for (int k = 0; k < 4000; ++k) {
      out << "line " << k << (k % 7 == 3 ? " caf\xc3\xa9 \xe2\x82\xac Needle" : " hay");
      if (k % 300 == 0) out << std::string(500, 'x') << " needle";
      out << (k % 2 ? "\r\n" : "\n");
    }
  }
  void TearDown() override {
    LargeFile_Buffer::G_IndexScanThreads = 0;
    LargeFile_Buffer::G_ScanPartMinBytes = int64_t(4) << 20;
  }
  std::unique_ptr<MappedLineScan> Scan(int parts, int64_t flags, int64_t keepLimit) {
    LargeFile_Buffer::G_IndexScanThreads = parts;
    LargeFile_Buffer::G_ScanPartMinBytes = 1;
    auto scan = std::make_unique<MappedLineScan>();
    scan->path = path_;
    scan->pattern = flags & 4 ? u"[Nn]eedle" : u"needle";
    scan->flags = flags;
    scan->previews = true;
    scan->keepLimit = keepLimit;
    scan->Run();
    return scan;
  }
  std::string path_;
};

void ExpectSameHits(const std::vector<MappedScanHit>& a, const std::vector<MappedScanHit>& b, size_t count) {
  ASSERT_GE(a.size(), count);
  ASSERT_GE(b.size(), count);
  for (size_t k = 0; k < count; ++k) {
    EXPECT_EQ(a[k].line, b[k].line) << k;
    EXPECT_EQ(a[k].start, b[k].start) << k;
    EXPECT_EQ(a[k].end, b[k].end) << k;
    EXPECT_EQ(a[k].column, b[k].column) << k;
    EXPECT_EQ(a[k].preview, b[k].preview) << k;
  }
}

TEST_F(MappedLineScanParts, PartsGiveTheHitsOfOneCoreWithTheirPreviews) {
  for (int64_t flags : {int64_t(0), int64_t(4)}) {  // bytes, then line by line (regex)
    const std::unique_ptr<MappedLineScan> onePtr = Scan(1, flags, -1), fourPtr = Scan(4, flags, -1);
    const MappedLineScan& one = *onePtr;
    const MappedLineScan& four = *fourPtr;
    ASSERT_EQ(one.status, kMappedScanDone);
    ASSERT_EQ(four.status, kMappedScanDone);
    ASSERT_EQ(one.hits.size(), 571u + 14u) << flags;  // 571 "Needle" lines, 14 long ones
    ASSERT_EQ(four.hits.size(), one.hits.size());
    ExpectSameHits(one.hits, four.hits, one.hits.size());
    const MappedScanHit& h = one.hits[1];  // line 3
    EXPECT_EQ(h.line, 3);
    EXPECT_EQ(h.column, 14);  // characters, not bytes
    EXPECT_EQ(h.preview, u"line 3 caf\u00e9 \u20ac Needle");
    const MappedScanHit& longOne = one.hits[0];
    EXPECT_EQ(longOne.line, 0);
    EXPECT_EQ(longOne.preview.size(), 220u);
    EXPECT_EQ(longOne.preview.substr(217), u"...");
  }
}

TEST_F(MappedLineScanParts, AKeepLimitKeepsTheFirstHitsOfTheDocumentAndCountsAll) {
  const std::unique_ptr<MappedLineScan> all = Scan(1, 0, -1);
  for (int parts : {1, 4}) {
    const std::unique_ptr<MappedLineScan> kept = Scan(parts, 0, 50);
    ASSERT_EQ(kept->status, kMappedScanDone);
    ASSERT_EQ(kept->hits.size(), 50u) << parts;
    EXPECT_EQ(kept->hitsFound.load(), int64_t(all->hits.size()));
    ExpectSameHits(all->hits, kept->hits, 50);
  }
}

}  // namespace
