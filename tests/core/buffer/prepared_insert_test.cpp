// Texts prepared off the GUI thread: line-break normalisation with the line starts found on the
// way, and the piece table taking such a text over as an add-buffer chunk of its own.
#include "core/buffer/prepared_text.h"

#include <gtest/gtest.h>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "tests/core/buffer/text_store_check.h"

namespace {

using namespace Document_Core;
using TextStoreTest::Consistent;
using TextStoreTest::U;

struct SmallLineBlocks {
  size_t saved = G_LineBlockSize;
  SmallLineBlocks() { G_LineBlockSize = 4; }
  ~SmallLineBlocks() { G_LineBlockSize = saved; }
};

PreparedText Prepared(const std::u16string& text, bool crlf = false) {
  PreparedText out;
  EXPECT_TRUE(PrepareText(text, crlf, out, nullptr));
  return out;
}

TEST(PreparedText, NormalisesEveryBreakAndFindsTheLineStarts) {
  struct Case {
    const char* in;
    bool crlf;
    const char* out;
  };
  const Case cases[] = {
      {"a\nb", false, "a\nb"},         {"a\r\nb\rc\n", false, "a\nb\nc\n"}, {"\r\r\n\n", false, "\n\n\n"},
      {"a\nb\r\nc\rd", true, "a\r\nb\r\nc\r\nd"}, {"no breaks", true, "no breaks"}, {"", true, ""},
      {"a\tb", false, "a\tb"},       {"x\r\n\t", true, "x\r\n\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormalizeLineBreaks(U(c.in), c.crlf), U(c.out));
    const PreparedText p = Prepared(U(c.in), c.crlf);
    ASSERT_TRUE(p.text);
    EXPECT_EQ(*p.text, U(c.out));
    std::vector<int64_t> starts = TextStoreTest::LfStarts(U(c.out));
    starts.erase(starts.begin());  // the relative starts of the text, without its own 0
    EXPECT_EQ(p.lineStarts.Flat(), starts);
    EXPECT_EQ(p.breaks, int64_t(starts.size()));
    EXPECT_EQ(p.tailLength, int64_t(U(c.out).size()) - (starts.empty() ? 0 : starts.back()));
    EXPECT_EQ(p.mayHoldTab, std::string(c.in).find('\t') != std::string::npos);
  }
}

TEST(PreparedText, ACrLfAcrossTwoSlicesStaysOneBreakAndPollsStopTheWork) {
  std::u16string text(size_t(kPreparePollUnits) - 1, u'x');
  text += u"\r\nend";
  int polls = 0;
  PreparedText p;
  ASSERT_TRUE(PrepareText(text, false, p, [&](int64_t done, int64_t total) {
    EXPECT_LE(done, total);
    ++polls;
    return true;
  }));
  EXPECT_GE(polls, 2);
  EXPECT_EQ(p.breaks, 1);
  EXPECT_EQ(p.text->size(), text.size() - 1);
  EXPECT_EQ(p.tailLength, 3);
  EXPECT_FALSE(p.mayHoldTab);
  // A tab in the last slice is seen too.
  PreparedText tabbed;
  ASSERT_TRUE(PrepareText(text + u"\t", false, tabbed, nullptr));
  EXPECT_TRUE(tabbed.mayHoldTab);

  PreparedText stopped;
  EXPECT_FALSE(PrepareText(text, true, stopped, [](int64_t done, int64_t) { return done == 0; }));
  EXPECT_FALSE(stopped.text);
  EXPECT_EQ(stopped.breaks, 0);
}

// The same insert made by InsertText and by InsertPrepared leaves the same table, undoes to the
// document before it in one step and redoes to the same text again.
TEST(PreparedInsert, AgreesWithAnOrdinaryInsertAndIsOneUndoStep) {
  SmallLineBlocks small;
  const std::u16string doc = U("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\n");
  const std::u16string pasted = U("P0\nP1\nP2\nP3\nP4\nP5\nP6\nP7\nP8\nP9\ntail");
  const std::u16string plain = U("no line breaks");
  struct Case {
    int64_t pos;
    const std::u16string* text;
    bool empty;
  };
  const Case cases[] = {{0, &pasted, false}, {4, &pasted, false},  {3, &pasted, false}, {int64_t(doc.size()), &pasted, false},
                        {7, &plain, false},  {0, &pasted, true},   {0, &plain, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pos " << c.pos << (c.empty ? " into an empty document" : ""));
    PieceTable ordinary, prepared;
    if (!c.empty) {
      SetText(ordinary, doc, "", 1);
      SetText(prepared, doc, "", 1);
      InsertText(ordinary, 1, U("typed"));  // an add buffer that already holds text
      InsertText(prepared, 1, U("typed"));
    }
    const std::u16string before = GetText(prepared, 0, prepared.length);
    const int64_t generation = prepared.generation;
    InsertText(ordinary, c.pos, *c.text);
    InsertPrepared(prepared, c.pos, Prepared(*c.text));
    const std::u16string after = GetText(ordinary, 0, ordinary.length);
    ASSERT_TRUE(Consistent(prepared, after));
    EXPECT_EQ(prepared.lineStarts.Flat(), ordinary.lineStarts.Flat());
    EXPECT_EQ(prepared.generation, generation + 1);
    EXPECT_EQ(prepared.modified, 1);

    // More typing after the adopted chunk lands in a chunk of its own and reads back in order.
    InsertText(prepared, c.pos + int64_t(c.text->size()), U("!"));
    InsertText(ordinary, c.pos + int64_t(c.text->size()), U("!"));
    EXPECT_TRUE(Consistent(prepared, GetText(ordinary, 0, ordinary.length)));
    ASSERT_EQ(Undo(prepared), 1);

    const size_t steps = prepared.undoList.size();
    ASSERT_EQ(Undo(prepared), 1);
    EXPECT_EQ(prepared.undoList.size(), steps - 1);
    EXPECT_TRUE(Consistent(prepared, before));
    // Redo takes back the line starts the undo kept; a second round trip keeps agreeing.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(Redo(prepared), 1);
      EXPECT_TRUE(Consistent(prepared, after));
      ASSERT_EQ(Undo(prepared), 1);
      EXPECT_TRUE(Consistent(prepared, before));
      ASSERT_TRUE(prepared.redoList.back().redoLineStarts || prepared.redoList.back().kind == kUndoGroup);
    }
  }
}

TEST(PreparedInsert, TakesTheTextOverWithoutACopy) {
  PieceTable pt;
  SetText(pt, U("ab\ncd"), "", 1);
  PreparedText p = Prepared(U("x\ny\n"));
  const char16_t* units = p.text->data();
  InsertPrepared(pt, 3, std::move(p));
  ASSERT_EQ(pt.pieces.size(), 3u);
  EXPECT_EQ(pt.addBuffer.Units(pt.pieces[1].start), units);
  ASSERT_EQ(pt.undoList.size(), 1u);
  EXPECT_TRUE(pt.undoList.back().text.empty());
  EXPECT_EQ(RecordedLength(pt.undoList.back()), 4);
  // A compacted table still reads the same.
  Compact(pt);
  EXPECT_TRUE(Consistent(pt, U("ab\nx\ny\ncd")));
  EXPECT_EQ(pt.addBuffer.Flat(), U("ab\nx\ny\ncd"));
}

TEST(PreparedInsert, ReplacingASelectionInOneGroupIsOneStep) {
  PieceTable pt;
  SetText(pt, U("keep SELECTED keep"), "", 1);
  BeginUndoGroup(pt);
  DeleteRange(pt, 5, 8);
  InsertPrepared(pt, 5, Prepared(U("new\ntext")));
  EndUndoGroup(pt);
  EXPECT_TRUE(Consistent(pt, U("keep new\ntext keep")));
  ASSERT_EQ(pt.undoList.size(), 1u);
  ASSERT_EQ(Undo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("keep SELECTED keep")));
  ASSERT_EQ(Redo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("keep new\ntext keep")));
}

// A log kept to its end: every append a chunk, the front cut again and again. The chunks and the
// original no piece uses any more are let go, the rest reads the same and takes further edits.
TEST(PreparedInsert, TextNoPieceUsesIsLetGoAfterTheFrontIsCut) {
  PieceTable pt;
  SetText(pt, U("orig0\norig1\n"), "", 1);
  pt.undoEnabled = 0;
  std::u16string expected = U("orig0\norig1\n");
  for (int i = 0; i < 6; ++i) {
    const std::u16string chunk = U(("chunk" + std::to_string(i) + "\n").c_str());
    InsertPrepared(pt, pt.length, Prepared(chunk));
    expected += chunk;
  }
  InsertText(pt, pt.length, U("typed"));  // the open chunk
  expected += U("typed");
  DropUnreferencedText(pt);
  EXPECT_FALSE(pt.originalText.empty()) << "still in use";
  EXPECT_EQ(pt.addBuffer.size(), 6 * 7 + 5);

  // Cut into the third chunk: the first two and the original go.
  const int64_t cut = 12 + 2 * 7 + 3;
  DeleteRange(pt, 0, cut);
  expected.erase(0, size_t(cut));
  DropUnreferencedText(pt);
  EXPECT_TRUE(pt.originalText.empty());
  EXPECT_EQ(pt.addBuffer.size(), 4 * 7 + 5);
  ASSERT_TRUE(Consistent(pt, expected));
  InsertPrepared(pt, pt.length, Prepared(U("\nafter")));
  InsertText(pt, 1, U("X"));
  expected += U("\nafter");
  expected.insert(1, U("X"));
  ASSERT_TRUE(Consistent(pt, expected));

  // Everything cut: the buffer is empty and the next append starts it again.
  DeleteRange(pt, 0, pt.length);
  DropUnreferencedText(pt);
  EXPECT_EQ(pt.addBuffer.size(), 0);
  InsertPrepared(pt, 0, Prepared(U("fresh\n")));
  EXPECT_TRUE(Consistent(pt, U("fresh\n")));
}

}  // namespace
