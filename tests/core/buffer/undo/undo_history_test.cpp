// Undo and redo: typing runs, deletion runs, groups and the history's lifecycle.
#include "core/buffer/undo/undo_history.h"

#include <gtest/gtest.h>

#include "tests/core/buffer/text_store_check.h"

namespace {

using namespace Document_Core;
using TextStoreTest::Consistent;
using TextStoreTest::S;
using TextStoreTest::U;

// A script of edits: "t<c>" types c at the caret, "\n" is typed as a line break, "<" is
// Backspace, ">" is Delete, "|" ends the typing run, "@<n>" moves the caret to n (and ends the run).
void Play(PieceTable& pt, int64_t& caret, const std::string& script) {
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '<') {
      if (caret > 0) DeleteRange(pt, --caret, 1);
    } else if (c == '>') {
      DeleteRange(pt, caret, 1);
    } else if (c == '|') {
      BreakTypingRun(pt);
    } else if (c == '@') {
      caret = script[++i] - '0';
      BreakTypingRun(pt);
    } else {
      InsertText(pt, caret, std::u16string(1, char16_t(c)));
      ++caret;
    }
  }
}

std::string Records(const PieceTable& pt) {
  std::string s;
  for (const UndoRecord& r : pt.undoList)
    s += std::string(s.empty() ? "" : " ") + (r.kind == kUndoInsert ? "+" : "-") + std::to_string(r.position) + ":" +
         S(r.text);
  return s;
}

TEST(UndoHistory, TypingAndDeletionRunsMergeAsUsersExpect) {
  struct Case {
    const char* start;
    int64_t caret;
    const char* script;
    const char* records;
  } cases[] = {
      {"", 0, "abc", "+0:abc"},
      {"", 0, "ab\nc", "+0:ab +2:\n +3:c"},  // a typed line break is its own record
      {"", 0, "ab|c", "+0:ab +2:c"},
      {"", 0, "ab@1c", "+0:ab +1:c"},
      {"abcdef", 6, "<<<", "-3:def"},
      {"abcdef", 0, ">>>", "-0:abc"},
      {"abcdef", 3, "<>", "-2:cd"},            // Backspace then Delete: one record, now forward
      {"abcdef", 3, "<><", "-2:cd -1:b"},      // a Backspace after that starts a new one
      {"abcdef", 3, "<|<", "-2:c -1:b"},
      {"ab\ncd", 3, "<<", "-2:\n -1:b"},       // deleting a line break never merges
      {"abcdef", 6, "<x", "-5:f +5:x"},
  };
  for (const Case& c : cases) {
    PieceTable pt;
    SetText(pt, U(c.start), "", 1);
    int64_t caret = c.caret;
    Play(pt, caret, c.script);
    EXPECT_EQ(Records(pt), c.records) << c.start << " / " << c.script;
    const std::u16string edited = GetText(pt, 0, GetLength(pt));
    while (Undo(pt)) {
    }
    EXPECT_TRUE(Consistent(pt, U(c.start))) << c.script;
    while (Redo(pt)) {
    }
    EXPECT_TRUE(Consistent(pt, edited)) << c.script;
  }
}

TEST(UndoHistory, GroupsUndoAndRedoAsOneStep) {
  PieceTable pt;
  SetText(pt, U("one two three"), "", 1);
  BeginUndoGroup(pt);
  ReplaceRange(pt, 0, 3, U("1"));
  ReplaceRange(pt, 2, 3, U("2"));
  ReplaceRange(pt, 4, 5, U("3\n"));
  EndUndoGroup(pt);
  ASSERT_EQ(pt.undoList.size(), 1u);
  EXPECT_EQ(pt.undoList[0].kind, kUndoGroup);
  EXPECT_EQ(SelectUndoGroup(pt.undoList[0].groupId), 1);
  EXPECT_EQ(Undo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("one two three")));
  EXPECT_EQ(Redo(pt), 1);
  EXPECT_TRUE(Consistent(pt, U("1 2 3\n")));
  EXPECT_EQ(Undo(pt), 1);
  EXPECT_EQ(Undo(pt), 0);
}

TEST(UndoHistory, GroupEdgeCases) {
  // A second Begin drops what the first collected.
  PieceTable twice;
  SetText(twice, U("abc"), "", 1);
  BeginUndoGroup(twice);
  InsertText(twice, 0, U("1"));
  BeginUndoGroup(twice);
  InsertText(twice, 0, U("2"));
  EndUndoGroup(twice);
  ASSERT_EQ(twice.undoList.size(), 1u);
  Undo(twice);
  EXPECT_TRUE(Consistent(twice, U("1abc")));

  // An empty group pushes nothing and keeps the redo list.
  PieceTable empty;
  SetText(empty, U("abc"), "", 1);
  InsertText(empty, 3, U("d"));
  Undo(empty);
  BeginUndoGroup(empty);
  EndUndoGroup(empty);
  EXPECT_TRUE(empty.undoList.empty());
  EXPECT_EQ(empty.redoList.size(), 1u);

  // Undo while a group is open closes it; its edits stay but are never recorded.
  PieceTable open;
  SetText(open, U("abc"), "", 1);
  InsertText(open, 0, U("x"));
  BreakTypingRun(open);
  BeginUndoGroup(open);
  InsertText(open, 4, U("y"));
  EXPECT_EQ(Undo(open), 1);
  EXPECT_TRUE(Consistent(open, U("abcy")));
  EndUndoGroup(open);
  EXPECT_TRUE(open.undoList.empty());
  EXPECT_EQ(open.groupOpen, 0);
}

TEST(UndoHistory, HistoryLifecycle) {
  PieceTable pt;
  SetText(pt, U("abc"), "", 1);
  EXPECT_EQ(Undo(pt), 0);
  EXPECT_EQ(Redo(pt), 0);
  InsertText(pt, 3, U("d"));
  pt.modified = 0;  // as after a save
  EXPECT_EQ(Undo(pt), 1);
  EXPECT_EQ(pt.modified, 1);  // back at the saved text, but still marked modified
  EXPECT_EQ(pt.redoList.size(), 1u);
  InsertText(pt, 0, U("z"));  // a new edit drops the redo history
  EXPECT_TRUE(pt.redoList.empty());

  // Groups named only by dropped records leave the store.
  BeginUndoGroup(pt);
  InsertText(pt, 0, U("g"));
  EndUndoGroup(pt);
  const int64_t id = pt.undoList.back().groupId;
  Undo(pt);
  EXPECT_EQ(SelectUndoGroup(id), 1);
  InsertText(pt, 0, U("n"));
  EXPECT_EQ(SelectUndoGroup(id), 0);

  // A load or reset clears everything.
  SetText(pt, U("new"), "", 1);
  EXPECT_TRUE(pt.undoList.empty());
  EXPECT_TRUE(pt.redoList.empty());
}

TEST(UndoHistory, LargePasteAndAdjacentReplacements) {
  PieceTable pt;
  InsertText(pt, 0, U("header\ntail"));
  const std::u16string snapshot = GetText(pt, 0, GetLength(pt));
  std::u16string pattern;
  while (pattern.size() < 102400) pattern += U("0123456789abcdef");
  InsertText(pt, 6, pattern);
  const char* letters[] = {"H", "E", "A", "D", "R"};
  for (int i = 0; i < 5; ++i) ReplaceRange(pt, i, 1, U(letters[i]));
  EXPECT_EQ(pt.undoList.size(), 7u);  // the first insert, the paste and five replacements
  for (int i = 0; i < 6; ++i) ASSERT_EQ(Undo(pt), 1) << i;
  EXPECT_TRUE(Consistent(pt, snapshot));
}

}  // namespace
