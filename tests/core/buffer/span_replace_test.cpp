// Replace All of many matches as one new piece list: the text and its line starts are those of
// the replaced text, in a mapped CR LF file with lone CR breaks too, and undo and redo give the
// text before and after back exactly, many times over; edits that touch a line break take the
// ordinary road.
#include "core/buffer/span_replace.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/undo/undo_history.h"
#include "tests/core/buffer/text_store_check.h"
#include "tests/support/test_env.h"

namespace Document_Core {
namespace {

using TextStoreTest::U;

std::u16string All(const PieceTable& pt) { return GetText(pt, 0, GetLength(pt)); }

std::vector<int64_t> Starts(const PieceTable& pt) {
  std::vector<int64_t> starts;
  for (int64_t line = 0; line < GetLineCount(pt); ++line) starts.push_back(GetLineStart(pt, line));
  return starts;
}

TEST(SpanReplace, ManyMatchesInAMappedFileBecomeOneStepThatUndoesExactly) {
  const std::string path = QuorvexTest::TestDir() + "/orders.csv";
  std::string bytes = "id,status\r\n";
  for (int i = 0; i < 6000; ++i) bytes += std::to_string(i) + (i % 2 ? ",pending\r\n" : ",ok\rx,pending,\xC3\xA9\n");
  std::ofstream(path, std::ios::binary) << bytes;
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, path), 1);
  const std::u16string before = All(pt);
  const std::vector<int64_t> startsBefore = Starts(pt);

  // What the text and its lines must be: the same text replaced by hand and loaded afresh.
  std::string replacedBytes;
  for (size_t at = 0;;) {
    const size_t hit = bytes.find("pending", at);
    replacedBytes.append(bytes, at, hit == std::string::npos ? std::string::npos : hit - at);
    if (hit == std::string::npos) break;
    replacedBytes += "done";
    at = hit + 7;
  }
  const std::string expectedPath = QuorvexTest::TestDir() + "/expected.csv";
  std::ofstream(expectedPath, std::ios::binary) << replacedBytes;
  PieceTable expected;
  ASSERT_EQ(InitFromMappedFile(expected, expectedPath), 1);

  int64_t count = 0;
  ASSERT_EQ(ReplaceAllEx(&pt, u"pending", u"done", kFindMatchCase, 0, GetLength(pt), &count), 1);
  EXPECT_EQ(count, 6000);
  ASSERT_EQ(pt.undoList.size(), 1u);
  EXPECT_EQ(pt.undoList.back().kind, kUndoPieces);
  EXPECT_EQ(FirstChangedPosition(pt.undoList.back()), int64_t(std::string("id,status\r\n0,ok\rx,").size()));
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(All(pt) == All(expected));
    EXPECT_EQ(Starts(pt), Starts(expected));
    EXPECT_EQ(GetLineText(pt, 3), GetLineText(expected, 3));
    ASSERT_EQ(Undo(pt), 1);
    EXPECT_TRUE(All(pt) == before);
    EXPECT_EQ(Starts(pt), startsBefore);
    ASSERT_EQ(Redo(pt), 1);
  }
  // An edit after it is undone on its own.
  InsertText(pt, 0, U("#"));
  ASSERT_EQ(Undo(pt), 1);
  EXPECT_TRUE(All(pt) == All(expected));
}

TEST(SpanReplace, EditsThatTouchALineBreakTakeTheOrdinaryRoad) {
  PieceTable pt;
  std::u16string text;
  for (int i = 0; i < 5000; ++i) text += u"a;\n";
  SetText(pt, text, "", 1);
  EXPECT_FALSE(EditsKeepLineBreaks(pt, {{1, 2, u"-"}})) << "the span holds a break";
  EXPECT_FALSE(EditsKeepLineBreaks(pt, {{0, 1, u"x\n"}})) << "the text brings one";
  EXPECT_TRUE(EditsKeepLineBreaks(pt, {{1, 1, u"-"}, {3, 0, u"+"}}));
  int64_t count = 0;
  ASSERT_EQ(ReplaceAllEx(&pt, u";\\n", u"\n\n", kFindRegex, 0, GetLength(pt), &count), 1);
  EXPECT_EQ(count, 5000);
  EXPECT_EQ(GetLineCount(pt), 10001);
  EXPECT_NE(pt.undoList.back().kind, kUndoPieces);
  ASSERT_EQ(Undo(pt), 1);
  EXPECT_TRUE(All(pt) == text);
}

}  // namespace
}  // namespace Document_Core
