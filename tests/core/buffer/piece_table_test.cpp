// The piece table's edits and line index on in-memory text (mapped originals: mapped_text_test).
#include "core/buffer/piece_table.h"

#include <gtest/gtest.h>

#include "core/buffer/undo/undo_history.h"
#include "tests/core/buffer/text_store_check.h"

namespace {

using namespace Document_Core;
using TextStoreTest::Consistent;
using TextStoreTest::U;

// Writes the pieces as source letter, start in that buffer and length: "o0+2 a0+1" is two units of
// the original from 0, then one typed unit from 0.
std::string PieceList(const PieceTable& pt) {
  std::string s;
  for (const Piece& p : pt.pieces)
    s += std::string(s.empty() ? "" : " ") + (p.source == kSourceAdd ? "a" : "o") + std::to_string(p.start) + "+" +
         std::to_string(p.length);
  return s;
}

TEST(PieceTable, InsertIntoEmptyAndAtBoundaries) {
  PieceTable pt;
  InsertText(pt, 0, U("abc"));
  EXPECT_EQ(PieceList(pt), "a0+3");
  EXPECT_EQ(GetLineCount(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("abc")));

  PieceTable lf;
  InsertText(lf, 0, U("x\ny"));
  // The LF is unit 1, so the second line starts at 2.
  EXPECT_EQ(lf.lineStarts.Flat(), (std::vector<int64_t>{0, 2}));

  // At the boundary between two pieces the new piece goes after the earlier one.
  PieceTable b;
  SetText(b, U("abcd"), "", 1);
  InsertText(b, 2, U("X"));
  // Inserting inside a piece splits it: "ab" stays as o0+2 and "cd" becomes o2+2, with the new
  // text between them.
  EXPECT_EQ(PieceList(b), "o0+2 a0+1 o2+2");
  InsertText(b, 3, U("Y"));
  // Y follows X in the text and in the add buffer alike, yet it is expected as a piece of its own.
  EXPECT_EQ(PieceList(b), "o0+2 a0+1 a1+1 o2+2");
  // Two inserts at one offset put the later text first.
  InsertText(b, 2, U("Z"));
  EXPECT_TRUE(Consistent(b, U("abZXYcd")));
}

TEST(PieceTable, DeleteAcrossThreePiecesAndEverything) {
  PieceTable pt;
  InsertText(pt, 0, U("AAAA"));
  InsertText(pt, 4, U("BBBB"));
  InsertText(pt, 8, U("CCCC"));
  // The counts below rest on this: three insertions end to end stay three pieces.
  ASSERT_EQ(pt.pieces.size(), 3u);
  DeleteRange(pt, 2, 8);  // right part of A, all of B, left part of C
  // The add buffer holds "AAAABBBBCCCC", and deleting units 2 to 9 cuts pieces without touching
  // it. What is left of C therefore starts at 8 + 2 = 10.
  EXPECT_EQ(PieceList(pt), "a0+2 a10+2");
  EXPECT_TRUE(Consistent(pt, U("AACC")));
  // Clamped to the four units there are. No pieces remain, but an empty text still counts as one
  // line.
  DeleteRange(pt, -3, 100);
  EXPECT_TRUE(pt.pieces.empty());
  EXPECT_TRUE(Consistent(pt, U("")));
  EXPECT_EQ(GetLineCount(pt), 1);
}

TEST(PieceTable, EmptyEditsAndIdenticalReplaceChangeNothing) {
  PieceTable pt;
  SetText(pt, U("one\ntwo"), "", 1);
  InsertText(pt, 3, U("!"));
  // Leaves one entry to redo and none to undo, so an edit that wrongly records itself or drops the
  // redo history shows up.
  Undo(pt);
  const int64_t gen = pt.generation;
  ASSERT_EQ(pt.redoList.size(), 1u);
  // Set back by hand after the insert and undo, so that any edit below that marks the table
  // modified is caught.
  pt.modified = 0;
  struct Case {
    const char* name;
    void (*edit)(PieceTable&);
  } cases[] = {
      {"empty insert", [](PieceTable& t) { InsertText(t, 2, U("")); }},
      {"zero-length delete", [](PieceTable& t) { DeleteRange(t, 2, 0); }},
      {"negative delete", [](PieceTable& t) { DeleteRange(t, 2, -4); }},
      {"delete at the end", [](PieceTable& t) { DeleteRange(t, 7, 3); }},
      {"identical replace", [](PieceTable& t) { ReplaceRange(t, 4, 3, U("two")); }},
  };
  // The cases share one table, which works because none of them may change it; a case that did
  // would upset those after it.
  for (const Case& c : cases) {
    c.edit(pt);
    EXPECT_EQ(pt.generation, gen) << c.name;
    EXPECT_EQ(pt.modified, 0) << c.name;
    EXPECT_TRUE(pt.undoList.empty()) << c.name;
    EXPECT_EQ(pt.redoList.size(), 1u) << c.name << ": the redo history survives";
    EXPECT_TRUE(Consistent(pt, U("one\ntwo"))) << c.name;
  }
}

TEST(PieceTable, ReplaceRecordsByKind) {
  struct Case {
    int64_t pos, len;
    const char* with;
    int64_t kind;
    const char* result;
  } cases[] = {
      {1, 2, "", kUndoDelete, "ad"},        // replacing with nothing is a deletion
      {2, 0, "XY", kUndoInsert, "abXYcd"},  // replacing nothing is an insertion
      {1, 2, "Q", kUndoReplace, "aQd"},
      {-5, 99, "all", kUndoReplace, "all"},  // clamped to the whole text
  };
  for (const Case& c : cases) {
    PieceTable pt;
    SetText(pt, U("abcd"), "", 1);
    ReplaceRange(pt, c.pos, c.len, U(c.with));
    // Each call leaves exactly one record, even a replacement that both removes and inserts, so a
    // single Undo restores the text.
    ASSERT_EQ(pt.undoList.size(), 1u) << c.result;
    EXPECT_EQ(pt.undoList.back().kind, c.kind) << c.result;
    EXPECT_TRUE(Consistent(pt, U(c.result)));
    EXPECT_EQ(Undo(pt), 1);
    EXPECT_TRUE(Consistent(pt, U("abcd"))) << c.result;
  }
}

// Inline replacements and the line starts after them.
TEST(PieceTable, InlineReplacementsKeepLineStarts) {
  struct Case {
    const char* initial;
    int64_t pos, len;
    const char* with;
    const char* result;
  } cases[] = {
      {"Line 0: abc\nLine 1: 12345678\nLine 2: xyz\n", 20, 8, "XXXXXXXX", "Line 0: abc\nLine 1: XXXXXXXX\nLine 2: xyz\n"},
      {"Line 0: abc\nLine 1: 12345678\nLine 2: xyz\n", 20, 8, "123456789012",
       "Line 0: abc\nLine 1: 123456789012\nLine 2: xyz\n"},
      {"Line 0: abc\nLine 1: 12345678\nLine 2: xyz\n", 20, 8, "12", "Line 0: abc\nLine 1: 12\nLine 2: xyz\n"},
      {"Line 0: abc\nLine 1: target\nLine 2: xyz\n", 20, 6, "A\nB\nC", "Line 0: abc\nLine 1: A\nB\nC\nLine 2: xyz\n"},
      {"Line 0: abc\nLine 1: def\nLine 2: ghi\nLine 3: jkl\n", 0, 36, "SingleLineHead\n", "SingleLineHead\nLine 3: jkl\n"},
      {"a\nb\nc\nd", 1, 1, "", "ab\nc\nd"},            // deleting one LF removes one start
      {"a\nb\nc\nd", 3, 3, "\r\n\r\n", "a\nb\r\n\r\nd"},  // CR is no line break in edited text
  };
  // Undo and redo run on the same table, so the line starts have to be right in both directions,
  // not only after the edit.
  for (const Case& c : cases) {
    PieceTable pt;
    SetText(pt, U(c.initial), "", 1);
    ReplaceRange(pt, c.pos, c.len, U(c.with));
    EXPECT_TRUE(Consistent(pt, U(c.result))) << c.result;
    Undo(pt);
    EXPECT_TRUE(Consistent(pt, U(c.initial))) << c.initial;
    Redo(pt);
    EXPECT_TRUE(Consistent(pt, U(c.result))) << c.result;
  }
}

TEST(PieceTable, ReplacementsAcrossPiecesAndAtTheEnds) {
  PieceTable pt;
  InsertText(pt, 0, U("PIECE1_TEXT_"));
  InsertText(pt, 12, U("PIECE2_MIDDLE_"));
  InsertText(pt, 26, U("PIECE3_TAIL"));
  // The pieces cover 0 to 12, 12 to 26 and 26 to 37. Units 7 to 32 are the end of the first, all
  // of the second and "PIECE3_" of the third, so both outer pieces are cut and the middle one
  // goes.
  ReplaceRange(pt, 7, 26, U("REPLACED_SPAN_"));
  EXPECT_TRUE(Consistent(pt, U("PIECE1_REPLACED_SPAN_TAIL")));

  PieceTable ends;
  SetText(ends, U("MiddleContent"), "", 1);
  ReplaceRange(ends, 0, 0, U("PREFIX_"));
  // The end is asked for anew, since the prefix has already made the text longer.
  ReplaceRange(ends, GetLength(ends), 0, U("_SUFFIX"));
  EXPECT_TRUE(Consistent(ends, U("PREFIX_MiddleContent_SUFFIX")));
  ReplaceRange(ends, 0, GetLength(ends), U("FULL_REPLACED"));
  EXPECT_TRUE(Consistent(ends, U("FULL_REPLACED")));

  PieceTable adj;
  SetText(adj, std::u16string(20, u'0'), "", 1);
  // Each replacement begins where the last one ended, on a piece boundary. Old and new text are
  // both two units long, so the offset 2 * k stays right throughout.
  for (int k = 0; k < 10; ++k) ReplaceRange(adj, 2 * k, 2, U("XX"));
  EXPECT_TRUE(Consistent(adj, std::u16string(20, u'X')));
}

TEST(PieceTable, TypingInTheMiddleShiftsLaterLinesAndCompactKeepsThem) {
  PieceTable pt;
  std::u16string text;
  for (int i = 0; i < 10; ++i) text += U("line ") + char16_t(u'0' + i) + u'\n';
  SetText(pt, text, "", 1);
  const std::vector<int64_t> before = pt.lineStarts.Flat();
  InsertText(pt, GetLineStart(pt, 5) + 2, U("#"));
  for (int line = 0; line <= 10; ++line)
    EXPECT_EQ(GetLineStart(pt, line), before[size_t(line)] + (line >= 6 ? 1 : 0)) << line;
  const std::vector<int64_t> after = pt.lineStarts.Flat();
  const int64_t gen = pt.generation;
  Compact(pt);
  EXPECT_EQ(pt.lineStarts.Flat(), after);
  EXPECT_EQ(pt.pieces.size(), 1u);
  // Compacting joins the three pieces into one but leaves the text as it was, so the generation
  // must not move.
  EXPECT_EQ(pt.generation, gen);
  EXPECT_TRUE(Consistent(pt, text.substr(0, size_t(before[5] + 2)) + u'#' + text.substr(size_t(before[5] + 2))));
}

TEST(PieceTable, LineQueriesClampLikeTheCallersExpect) {
  PieceTable pt;
  SetText(pt, U("alpha\nbe\n\nlast"), "", 1);
  struct Case {
    int64_t line, col, pos;
  } cases[] = {
      {0, 0, 0}, {0, 3, 3}, {0, 99, 5}, {-5, 2, 2}, {1, 1, 7}, {1, 50, 8}, {2, 4, 9}, {3, 2, 12}, {99, 99, 14},
  };
  for (const Case& c : cases) EXPECT_EQ(LineColToPos(pt, c.line, c.col), c.pos) << c.line << "," << c.col;
  EXPECT_EQ(GetLineText(pt, 1), U("be"));
  EXPECT_EQ(GetLineText(pt, 2), U(""));
  // Text and start treat a missing line differently: GetLineText gives an empty string, while
  // GetLineStart goes to the nearest line, so 40 gives 10.
  EXPECT_EQ(GetLineText(pt, 4), U(""));
  EXPECT_EQ(GetLineText(pt, -1), U(""));
  EXPECT_EQ(GetLineStart(pt, -3), 0);
  EXPECT_EQ(GetLineStart(pt, 40), 10);
  EXPECT_EQ(LineFromPos(pt, 1000), 3);
  EXPECT_EQ(ClampColumn(pt, 8), 2);   // the LF after "be" is column 2
  EXPECT_EQ(ClampColumn(pt, -4), 0);

  // A single shortened original piece (its start > 0) still answers every line.
  DeleteRange(pt, 0, 3);
  ASSERT_EQ(pt.pieces.size(), 1u);
  EXPECT_EQ(pt.pieces[0].start, 3);
  const char* lines[] = {"ha", "be", "", "last"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetLineText(pt, i), U(lines[i])) << i;
}

// A whole file's text is handed over, not copied: the table keeps the very buffer it was given.
TEST(PieceTable, SetTextTakesOverAMovedText) {
  PieceTable pt;
  std::u16string text = U("first line\nsecond line\nthird");
  // Taken before the move. The text is long enough to live on the heap; a very short string is
  // stored inside the object, and its address would change even when moved.
  const char16_t* buffer = text.data();
  ASSERT_EQ(SetText(pt, std::move(text), "/x/file.txt", 1), 1);
  EXPECT_EQ(pt.originalText.data(), buffer);
  EXPECT_TRUE(Consistent(pt, U("first line\nsecond line\nthird")));
  EXPECT_EQ(GetLineCount(pt), 3);
  EXPECT_EQ(pt.sourcePath, "/x/file.txt");

  const std::u16string kept = U("kept\n");  // a text the caller goes on using is copied
  ASSERT_EQ(SetText(pt, kept, "", 1), 1);
  EXPECT_NE(pt.originalText.data(), kept.data());
  EXPECT_TRUE(Consistent(pt, kept));
  Free(pt);
}

TEST(PieceTable, ResetAndFreeLeaveAnEmptyUsableTable) {
  PieceTable pt;
  // Line ending kind 2 and a path are set so that going back to kind 1 and to no path below is a
  // visible change.
  SetText(pt, U("a\nb"), "/x", 2);
  InsertText(pt, 1, U("z"));
  const int64_t gen = pt.generation;
  Reset(pt);
  EXPECT_EQ(pt.generation, gen + 1);
  EXPECT_EQ(GetLineEndingKind(pt), 1);
  EXPECT_TRUE(pt.undoList.empty());
  EXPECT_TRUE(pt.sourcePath.empty());
  EXPECT_TRUE(Consistent(pt, U("")));
  // Reset counts the generation on by one, while Free takes it back to 0; after either the table
  // can be edited at once.
  Free(pt);
  EXPECT_EQ(pt.generation, 0);
  InsertText(pt, 0, U("again"));
  EXPECT_TRUE(Consistent(pt, U("again")));
}

TEST(PieceTable, DebugDumpIsDeterministic) {
  PieceTable a, b;
  // Both tables get the same calls, so their dumps may differ only if something other than
  // content, such as an address, gets in.
  for (PieceTable* pt : {&a, &b}) {
    SetText(*pt, U("x\r\ny"), "", 1);
    InsertText(*pt, 1, U("\xF0\x9F\x98\x80"));
  }
  EXPECT_EQ(DebugDump(a), DebugDump(b));
  // The inserted character is a surrogate pair, so its piece is two units long; the original is
  // split after "x" into one unit and the three of "\r\ny".
  EXPECT_NE(DebugDump(a).find("pieces(3)={orig 0+1},{add 0+2},{orig 1+3}"), std::string::npos) << DebugDump(a);
  EXPECT_NE(DebugDump(a).find("text=\"x\\uD83D\\uDE00\\r\\ny\""), std::string::npos) << DebugDump(a);
}

}  // namespace
