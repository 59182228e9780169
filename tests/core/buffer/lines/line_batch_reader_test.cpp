// The batch line reader against ReadLineText, line by line: the same text for every line, on
// tricky bytes, edited tables, every way of cutting the runs and many index blocks.
#include "core/buffer/lines/line_batch_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

#include "core/buffer/buffer_io.h"
#include "core/buffer/line_start_index.h"
#include "tests/core/buffer/text_store_check.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using TextStoreTest::U;

std::string Fixture(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  TextStoreTest::WriteFile(path, bytes);
  return path;
}

// Index blocks of a few entries, so runs cross many blocks.
struct SmallLineBlocks {
  size_t saved = G_LineBlockSize;
  explicit SmallLineBlocks(size_t n) { G_LineBlockSize = n; }
  ~SmallLineBlocks() { G_LineBlockSize = saved; }
};

struct Cut {
  int64_t maxLines, unitBudget;
};
constexpr Cut kCuts[] = {{1, 1}, {2, 1}, {3, 7}, {5, 1 << 20}, {4096, 16}, {4096, 256 * 1024}};

// Every line of [first, end) read both ways; the runs must cover the range in order, each line
// as ReadLineText gives it (text and success), `ok` false exactly when a line of it failed.
::testing::AssertionResult SameAsPerLine(const PieceTable& pt, int64_t first = 0, int64_t end = -1) {
  const int64_t lines = GetLineCount(pt);
  const int64_t stop = end < 0 || end > lines ? lines : end;
  for (const Cut& cut : kCuts) {
    LineBatchReader reader(pt, first, end);
    MappedLocateCache cache;
    std::u16string expected;
    LineBatch batch;
    int64_t line = std::clamp<int64_t>(first, 0, stop);
    while (reader.Next(batch, cut.maxLines, cut.unitBudget)) {
      if (batch.firstLine != line || batch.count < 1 || batch.count > cut.maxLines)
        return ::testing::AssertionFailure() << "run at " << batch.firstLine << " of " << batch.count
                                             << " lines, expected line " << line;
      bool allOk = true;
      for (int64_t k = 0; k < batch.count; ++k, ++line) {
        allOk = ReadLineText(pt, line, cache, expected) && allOk;
        if (batch.Line(k) != std::u16string_view(expected))
          return ::testing::AssertionFailure() << "line " << line << " (run of " << cut.maxLines << "/" << cut.unitBudget
                                               << "): \"" << TextStoreTest::S(std::u16string(batch.Line(k)))
                                               << "\", expected \"" << TextStoreTest::S(expected) << "\"";
      }
      if (batch.ok != allOk) return ::testing::AssertionFailure() << "run at " << batch.firstLine << ": ok differs";
    }
    if (line != stop) return ::testing::AssertionFailure() << "the runs ended at line " << line << " of " << stop;
    if (reader.Next(batch)) return ::testing::AssertionFailure() << "a run after the end";
  }
  return ::testing::AssertionSuccess();
}

TEST(LineBatchReader, ReadsTrickyFilesAsReadLineTextDoes) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one break", "\n"},
      {"a lone CR", "\r"},
      {"CR LF and lone CRs", "a\r\nb\rc\n\r\r\n\rd"},
      {"empty lines", "\n\n\nx\n\n"},
      {"last line without a break", "first\nsecond\nthird"},
      {"invalid UTF-8", "\xFF\xFE\n\xE2\x82\n\xC3\n\xED\xA0\x80 lone surrogate\n\x80\x80\r\xF4\x90\x80\x80"},
      {"truncated sequence before a break", "ab\xE2\x82\r\ncd\xF0\x9F\x98\n"},
      {"pairs and accents", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\n\xC3\xA9t\xC3\xA9\r\n\xE2\x82\xAC\r\xF0\x9F\x98\x80"},
      {"byte order mark", "\xEF\xBB\xBFone\r\ntwo"},
      {"NUL bytes", std::string("a\0b\n\0\r\n", 7)},
  };
  for (size_t blocks : {size_t(1024), size_t(2)}) {
    SmallLineBlocks small(blocks);
    for (const auto& c : cases) {
      PieceTable pt;
      ASSERT_EQ(InitFromMappedFile(pt, Fixture("tricky.txt", c.bytes)), 1) << c.name;
      EXPECT_TRUE(SameAsPerLine(pt)) << c.name << ", blocks of " << blocks;
      const int64_t lines = GetLineCount(pt);
      EXPECT_TRUE(SameAsPerLine(pt, 1, lines - 1)) << c.name << ", inner lines";
      EXPECT_TRUE(SameAsPerLine(pt, lines - 1)) << c.name << ", the last line";
      EXPECT_TRUE(SameAsPerLine(pt, lines + 5, lines + 9)) << c.name << ", past the end";
    }
  }
}

// A seeded mix of the same kinds of bytes, long enough for many runs, checkpoints and blocks.
std::string MixedLines(int lines, unsigned seed) {
  static const char* const parts[] = {"plain text ", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82", "\t", ",", ""};
  static const char* const breaks[] = {"\n", "\r\n", "\r", "\n\n"};
  std::mt19937 rng(seed);
  std::string out;
  for (int i = 0; i < lines; ++i) {
    const int n = int(rng() % 12);
    for (int k = 0; k < n; ++k) out += parts[rng() % 8];
    if (rng() % 50 == 0) out += std::string(5000 + rng() % 9000, 'x');  // a line longer than a budget
    out += breaks[rng() % 4];
  }
  return out + "tail without a break \xC3";
}

TEST(LineBatchReader, ReadsEditedAndDecodedTablesAsReadLineTextDoes) {
  SmallLineBlocks small(16);
  const std::string bytes = MixedLines(6000, 7);
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Fixture("mixed.txt", bytes)), 1);
  EXPECT_TRUE(SameAsPerLine(pt));
  EXPECT_TRUE(SameAsPerLine(pt, 1234, 4321));
  // Edits put add-buffer pieces inside and across lines, and breaks in and out.
  std::mt19937 rng(11);
  for (int i = 0; i < 200; ++i) {
    const int64_t pos = int64_t(rng() % uint64_t(GetLength(pt) + 1));
    if (i % 3 == 0) DeleteRange(pt, pos, int64_t(rng() % 40));
    else InsertText(pt, pos, i % 2 ? U("new\nline\r\n") : U("\xC3\xA9\xF0\x9F\x98\x80"));
  }
  EXPECT_TRUE(SameAsPerLine(pt));
  // A decoded (not mapped) original.
  PieceTable decoded;
  ASSERT_EQ(SetText(decoded, Utf8ToUtf16(bytes), "", 1), 1);
  EXPECT_TRUE(SameAsPerLine(decoded));
}

TEST(LineBatchReader, ACutFileGivesTheLinesReadLineTextGives) {
  QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD();
  std::string bytes;
  while (bytes.size() < 4 * 65536) bytes += "some text \xC3\xA9 line\r\n";
  const std::string path = Fixture("shrinking.txt", bytes);
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, path), 1);
  ASSERT_EQ(truncate(path.c_str(), 2 * 65536), 0);  // another program cuts the file in half
  EXPECT_TRUE(SameAsPerLine(pt));
  LineBatchReader reader(pt);
  LineBatch batch;
  bool sawLoss = false;
  while (reader.Next(batch)) sawLoss = sawLoss || !batch.ok;
  EXPECT_TRUE(sawLoss);
}

TEST(LineStartIndex, AppendRangeWalksTheBlocksInOrder) {
  SmallLineBlocks small(3);
  LineStartIndex index;
  std::vector<int64_t> flat;
  for (int64_t i = 0; i < 40; ++i) flat.push_back(i * 5);
  index.Assign(flat);
  index.Splice(7, 2, {36, 38, 39}, 4);  // blocks of other sizes, shifted ones after them
  const std::vector<int64_t> all = index.Flat();
  for (size_t from : {size_t(0), size_t(2), size_t(8), size_t(40)})
    for (size_t count : {size_t(0), size_t(1), size_t(5), size_t(100)}) {
      std::vector<int64_t> got{-1};
      index.AppendRange(from, count, got);
      std::vector<int64_t> want{-1};
      for (size_t i = from; i < std::min(all.size(), from + count); ++i) want.push_back(all[i]);
      EXPECT_EQ(got, want) << from << "+" << count;
    }
}

}  // namespace
