// A mapped file opened with its line index built as lines are asked for: positions inside the
// indexed part are answered from it, and every answer equals the one of the same file indexed
// whole. Generated files under a fixed seed, read from disk by the loader: LF, CR LF and lone CR
// breaks mixed, a UTF-8 mark or none, a final break or none, and non-ASCII text (a surrogate pair
// among it).
#include "core/buffer/mapped/lazy_line_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "tests/core/buffer/text_store_check.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;

std::string TestFolder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = QuorvexTest::TempDir() + "/" + info->test_suite_name() + "." + info->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Some `bytes` of lines of words, breaks drawn from LF, CR LF and a lone CR (or one of them
// throughout), now and then an empty line.
std::string GeneratedText(std::mt19937_64& rng, int64_t bytes, bool mark, bool finalBreak, int breakKind) {
  static const char* const kWords[] = {"alpha", "beta", "caf\xc3\xa9", "\xe2\x82\xac" "12", "smile \xf0\x9f\x98\x80",
                                       "x",     "",     "0123456789", "cr\xc3\xa8me"};
  static const char* const kBreaks[] = {"\n", "\r\n", "\r"};
  std::string text = mark ? "\xEF\xBB\xBF" : "";
  while (int64_t(text.size()) < bytes) {
    const int words = int(rng() % 12);
    for (int w = 0; w < words; ++w) text.append(kWords[rng() % 9]).append(" ");
    text += breakKind >= 0 ? kBreaks[breakKind] : kBreaks[rng() % 3];
  }
  if (!finalBreak) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    text += "end";
  }
  return text;
}

struct Shape {
  bool mark, finalBreak;
  int breakKind;  // 0 LF, 1 CR LF, 2 lone CR, -1 mixed
};

const Shape kShapes[] = {{false, true, 0}, {false, false, 1}, {true, true, 2}, {true, false, -1}, {false, true, -1}};

// The answers about a position that the lazy table and the whole one must share. The column
// needs the end of the position's line too, so it is asked after the others.
void ExpectSameLine(const PieceTable& lazy, const PieceTable& whole, int64_t pos) {
  EXPECT_EQ(ClampPos(lazy, pos), ClampPos(whole, pos)) << "at " << pos;
  EXPECT_EQ(LineFromPos(lazy, pos), LineFromPos(whole, pos)) << "at " << pos;
}
void ExpectSameColumn(const PieceTable& lazy, const PieceTable& whole, int64_t pos) {
  EXPECT_EQ(ClampColumn(lazy, pos), ClampColumn(whole, pos)) << "at " << pos;
}

TEST(LazyLineIndex, APositionInsideTheIndexedPartIsAnsweredFromItAsTheWholeIndexAnswersIt) {
  const std::string dir = TestFolder();
  std::mt19937_64 rng(20261230);
  int partial = 0;
  for (int round = 0; round < 24; ++round) {
    const Shape& shape = kShapes[round % 5];
    const int64_t size = 40000 + int64_t(rng() % 400000);
    const std::string path = dir + "/in" + std::to_string(round) + ".log";
    TextStoreTest::WriteFile(path, GeneratedText(rng, size, shape.mark, shape.finalBreak, shape.breakKind));
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(size) + " bytes");
    PieceTable whole, lazy;
    ASSERT_EQ(InitFromMappedFile(whole, path), 1);
    ASSERT_EQ(InitFromMappedFileLazily(lazy, path), 1);
    const int64_t lines = GetLineCount(whole), length = GetLength(whole);
    // A line read some way in (none at all in the first round): the index reaches past it.
    if (round > 0) LineIndexHolds(lazy, int64_t(rng() % uint64_t(lines / 3 + 1)));
    const int64_t indexed = IndexedUnits(lazy);
    const bool pending = lazy.lazyScan != nullptr;
    partial += pending ? 1 : 0;
    std::vector<int64_t> positions = {-5, -1, 0, 1, indexed - 2, indexed - 1, indexed};
    for (int i = 0; i < 300; ++i) positions.push_back(int64_t(rng() % uint64_t(indexed + 1)));
    // Each line start near the end of the indexed part, and the unit before it (a break's end).
    for (size_t i = lazy.lineStarts.size() > 4 ? lazy.lineStarts.size() - 4 : 0; i < lazy.lineStarts.size(); ++i) {
      positions.push_back(lazy.lineStarts[i]);
      positions.push_back(lazy.lineStarts[i] - 1);
    }
    for (int64_t pos : positions)
      if (pos <= indexed) ExpectSameLine(lazy, whole, pos);
    // None of them needed more of the index.
    EXPECT_EQ(lazy.lazyScan != nullptr, pending);
    EXPECT_EQ(IndexedUnits(lazy), indexed);
    for (int64_t pos : positions)
      if (pos <= indexed) ExpectSameColumn(lazy, whole, pos);
    // Past the indexed part the answers are still the whole index's.
    for (int64_t pos : {indexed + 1, indexed + int64_t(rng() % 5000) + 1, length - 1, length, length + 7}) {
      ExpectSameLine(lazy, whole, pos);
      ExpectSameColumn(lazy, whole, pos);
    }
    EXPECT_EQ(GetLineCount(lazy), lines);
  }
  EXPECT_GE(partial, 20) << "most rounds keep part of the file unindexed";
}

}  // namespace
