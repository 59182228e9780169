// Replace, Replace All and Apply Replace on the active session: the text they write, the undo
// groups they leave, the refusals and messages, and the fixed faults (replacing a replacement's
// own output, a match error taken for "no matches", Apply on a result that no longer matches).
#include <gtest/gtest.h>

#include "core/buffer/undo/undo_history.h"
#include "tests/search/editor/find_fixture.h"
#include "logs/levels/session_log_levels.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

using namespace FindTest;

class Replace : public FindFixture {
 protected:
  // Find also sets match case and whole word to 0, so these replacements are caseless, and a test
  // that wants match case must set it after this call.
  static void Replacing(EditorSession* s, const std::u16string& find, const std::u16string& with, int regex = 0) {
    Find(s, find, 0, 0, regex);
    FindTextsOf(s).ReplaceText = with;
  }
};

// The first replacement turns offsets 2 to 7 into "12-ab" and leaves that output selected. The
// second call continues behind it and reaches "cd-34".
TEST_F(Replace, RegexGroupsAndTheNextOccurrence) {
  EditorSession* s = Open(Kind::kEditable, u"x ab-12 cd-34");
  Replacing(s, u"(\\w+)-(\\d+)", u"$2-$1", 1);
  ASSERT_EQ(ExecuteReplace(), 1);
  EXPECT_EQ(Text(s), u"x 12-ab cd-34");
  EXPECT_EQ(GetSelectionStart(s), 2);
  EXPECT_EQ(GetSelectionEnd(s), 7);
  ASSERT_EQ(ExecuteReplace(), 1);
  EXPECT_EQ(Text(s), u"x 12-ab 34-cd");
  EXPECT_EQ(s->stamp.modified, 1);
}

// After the first call the selected output "ab" itself contains an "a". The second call must
// search past it; starting inside the output would give "abb a" instead of "ab ab".
TEST_F(Replace, PressingTwiceDoesNotReplaceItsOwnOutput) {
  EditorSession* s = Open(Kind::kEditable, u"a a");
  Replacing(s, u"a", u"ab");
  ASSERT_EQ(ExecuteReplace(), 1);
  ASSERT_EQ(ExecuteReplace(), 1);
  EXPECT_EQ(Text(s), u"ab ab");
  // A selection the user made on an occurrence is replaced itself.
  EditorSession* t = Open(Kind::kEditable, u"xa a");
  Replacing(t, u"a", u"b");
  Select(t, 3, 4);
  ASSERT_EQ(ExecuteReplace(), 1);
  EXPECT_EQ(Text(t), u"xa b");
  ASSERT_EQ(ExecuteReplace(), 1);  // wraps to the first
  EXPECT_EQ(Text(t), u"xb b");
}

TEST_F(Replace, ReplaceAllOverALineRangeIsOneUndo) {
  EditorSession* s = Open(Kind::kEditable, u"cat\ncat cat\ncat\ncat");
  Replacing(s, u"cat", u"dog!");
  G_FindScope = kFindInLineRange;
  G_FindLineRangeFirst = 2;
  G_FindLineRangeLast = 3;
  ASSERT_EQ(ReplaceAllInDocument(), 1);
  EXPECT_EQ(LastMessage(), u"Replaced: 3");
  EXPECT_EQ(Text(s), u"cat\ndog! dog!\ndog!\ncat");
  // Open empties the undo list after inserting the text, so this single step can only be the
  // Replace All.
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"cat\ncat cat\ncat\ncat");
  Replacing(s, u"zebra", u"x");
  G_FindScope = kFindInDocument;
  EXPECT_EQ(ReplaceAllInDocument(), 0);
  EXPECT_EQ(LastMessage(), u"Replace All: no matches.");
}

TEST_F(Replace, AllTabsOneUndoGroupEach) {
  EditorSession* a = Open(Kind::kEditable, u"one two one");
  EditorSession* b = Open(Kind::kEditable, u"one");
  EditorSession* ro = Open(Kind::kReadOnly, u"one");
  // Open makes the newest session active, which here is the read-only one, so the active session
  // has to be set back before the command runs.
  tab_.activeSession = a;
  Replacing(a, u"one", u"1");
  G_FindScope = kFindInAllTabs;
  ASSERT_EQ(ReplaceAllInDocument(), 1);
  // The count is the sum over the tabs: two in the first and one in the second.
  EXPECT_EQ(LastMessage(), u"Replaced: 3");
  EXPECT_EQ(Text(a), u"1 two 1");
  EXPECT_EQ(Text(b), u"1");
  EXPECT_EQ(Text(ro), u"one");  // a read-only tab is not edited
  // Undoing in one tab must not reach into another, so the first tab still shows its replacements
  // until its own undo.
  ASSERT_EQ(Document_Core::Undo(b->text), 1);
  EXPECT_EQ(Text(b), u"one");
  EXPECT_EQ(Text(a), u"1 two 1");
  ASSERT_EQ(Document_Core::Undo(a->text), 1);
  EXPECT_EQ(Text(a), u"one two one");
}

// With the caret behind the only "hit" of the active tab, the search goes on to the next tab
// before it would wrap. Wrapping first would have changed the first tab to "HIT miss".
TEST_F(Replace, AllTabsReplaceMovesToTheNextTabWithAnOccurrence) {
  EditorSession* a = Open(Kind::kEditable, u"hit miss");
  EditorSession* b = Open(Kind::kEditable, u"miss hit");
  tab_.activeSession = a;
  Replacing(a, u"hit", u"HIT");
  Select(a, 8, 8);  // after the active tab's only occurrence
  G_FindScope = kFindInAllTabs;
  ASSERT_EQ(ExecuteReplace(), 1);
  EXPECT_EQ(tab_.activeSession, b);
  EXPECT_EQ(Text(b), u"miss HIT");
  EXPECT_EQ(Text(a), u"hit miss");
}

TEST_F(Replace, RefusalsAndMessages) {
  for (Kind kind : {Kind::kReadOnly, Kind::kMapped}) {
    EditorSession* s = Open(kind, u"abc");
    Replacing(s, u"b", u"x");
    EXPECT_EQ(ExecuteReplace(), 0);
    EXPECT_EQ(LastMessage(), u"Replace: unavailable in LFM read-only mode.") << KindName(kind);
    EXPECT_EQ(ReplaceAllInDocument(), 0);
    EXPECT_EQ(LastMessage(), u"Replace All: unavailable in LFM read-only mode.") << KindName(kind);
  }
  EditorSession* s = Open(Kind::kEditable, u"abc");
  Replacing(s, u"zz", u"x");
  EXPECT_EQ(ExecuteReplace(), 0);
  EXPECT_EQ(LastMessage(), u"Replace: no matches.");
  // The search text is still "zz", which does not occur, so getting this message instead of "no
  // matches" shows that the filter is checked first.
  SessionLogLevelsOf(s).levelFilterActive = 1;
  EXPECT_EQ(ExecuteReplace(), 0);
  EXPECT_EQ(LastMessage(), u"Replace is not available when log level filter is active.");
  SessionLogLevelsOf(s).levelFilterActive = 0;
  // The pattern does match, but the replacement names a group that does not exist. This is
  // reported as an invalid regex and the text stays as it was.
  Replacing(s, u"b", u"$9", 1);
  EXPECT_EQ(ExecuteReplace(), 0);
  EXPECT_EQ(LastMessage(), u"Replace: invalid regex.");
  EXPECT_EQ(Text(s), u"abc");
  // Starting at -1 tells a call with 0 from no call at all. An empty search text opens the bar,
  // and the 1 asks for it with the replace part.
  int opened = -1;
  G_FindBarSlots.open = [&](int withReplace) { opened = withReplace; };
  Replacing(s, u"", u"x");
  EXPECT_EQ(ReplaceAllInDocument(), 0);
  EXPECT_EQ(opened, 1);
}

// The nested repeat exceeds the limit of 50 on the first line. The "ac" on the second line is a
// genuine match, but an error anywhere means that nothing is written, not even the matches that
// could be found.
TEST_F(Replace, AMatchErrorReplacesNothing) {
  EditorSession* s = Open(Kind::kEditable, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab c\nac");
  RegexLimits tight;
  tight.matchLimit = 50;
  RegexSetLimits(tight);
  Replacing(s, u"(a+)+c", u"X", 1);
  FindTextsOf(s).matchCase = 1;
  EXPECT_EQ(ReplaceAllInDocument(), 0);
  EXPECT_EQ(LastMessage().rfind(u"Replace All: search stopped: ", 0), 0u) << U8(LastMessage());
  EXPECT_EQ(Text(s), u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab c\nac");
}

// Apply Replace on the results list's selected row (the list itself is the results panel's).
// Apply Replace on the results list as a search fills it: one group of the session's matches.
class ApplyReplace : public Replace {
 protected:
  // The base SetUp resets the result hooks and slots to empty, so the panel's hooks and the
  // selected row can only be installed after it.
  void SetUp() override {
    Replace::SetUp();
    SearchPanel_ClearAll();
    RegisterSearchPanelHooks();
    G_ResultListSlots.selectedRow = [this] { return selected_; };
  }
  // The listed matches were added with a session pointer, so the panel is emptied before the base
  // TearDown destroys the sessions.
  void TearDown() override {
    SearchPanel_ClearAll();
    Replace::TearDown();
  }
  // Builds one result set from pairs of offset and length. The rows exist only after the rebuild,
  // with the group's header at row 0 and the matches from row 1.
  void List(EditorSession* s, const std::vector<std::pair<int64_t, int64_t>>& matches) {
    SearchPanel_BeginResultSet(u"Find");
    for (const auto& [offset, length] : matches)
      SearchPanel_AddMatch(-1, u"doc", u"", u"", 0, offset, length, 0, offset, u"", kGroupOpenTab, s, 0);
    SearchPanel_RebuildRows(-1, u"");
  }
  // The offsets of the listed matches, in row order.
  static std::vector<int64_t> Offsets() {
    std::vector<int64_t> offsets;
    for (int64_t row = 0; row < SearchPanel_GetRowCount(-1); ++row) {
      int header = 0;
      Document_Core::SearchResultMatch m;
      // Header rows carry no match and are skipped, so the offsets line up with the matches and
      // not with the row numbers.
      if (Document_Core::G_SearchResultHooks.getRowInfo(row, &header) && !header &&
          Document_Core::G_SearchResultHooks.getMatch(row, &m))
        offsets.push_back(m.offset);
    }
    return offsets;
  }
  // The row the panel is told is selected; -1 means none.
  int64_t selected_ = -1;
};

// Replacing "id" at offset 5 by "key" adds one character, so the result at 10 moves to 11. The
// replaced result leaves the list, and row 2, still selected, now holds that later match for the
// second call.
TEST_F(ApplyReplace, ReplacesChecksAndMovesLaterResults) {
  EditorSession* s = Open(Kind::kEditable, u"id=1 id=2 id=3");
  Replacing(s, u"id", u"key");
  List(s, {{0, 2}, {5, 2}, {10, 2}});
  ASSERT_EQ(Offsets(), (std::vector<int64_t>{0, 5, 10}));
  EXPECT_EQ(ApplyReplaceToSelectedResult(s), 0);
  EXPECT_EQ(LastMessage(), u"Apply: select a search result first.");
  selected_ = 2;  // the second match, below the group's row
  ASSERT_EQ(ApplyReplaceToSelectedResult(s), 1);
  EXPECT_EQ(LastMessage(), u"Apply: replaced one occurrence.");
  EXPECT_EQ(Text(s), u"id=1 key=2 id=3");
  EXPECT_EQ(Offsets(), (std::vector<int64_t>{0, 11}));  // the later one moved with the text
  ASSERT_EQ(ApplyReplaceToSelectedResult(s), 1);
  EXPECT_EQ(Text(s), u"id=1 key=2 key=3");
  EXPECT_EQ(Offsets(), (std::vector<int64_t>{0}));
  // The insertion goes straight into the document and the listed offset stays 0, where the two
  // characters are now "xi" instead of "id".
  Document_Core::InsertText(s->text, 0, u"x");  // stale: no longer an occurrence
  selected_ = 1;
  EXPECT_EQ(ApplyReplaceToSelectedResult(s), 0);
  EXPECT_EQ(LastMessage(), u"Apply: the result no longer matches the document.");
  EXPECT_EQ(Text(s), u"xid=1 key=2 key=3");
}

}  // namespace
