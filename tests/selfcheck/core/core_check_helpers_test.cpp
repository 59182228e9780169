// The line-index check against real documents, sound and damaged.
#include "selfcheck/core/core_check_helpers.h"

#include <gtest/gtest.h>

#include "core/buffer/piece_table.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

using Document_Core::PieceTable;

// Checks the helpers that compare a document's stored line index with a fresh scan of its text,
// first on sound documents and then on ones damaged on purpose through their fields. Later tests
// cover the find wrapper and two checks that run on a live editor session. Those need a tab set as
// the global active tab before the session is created, and the global is cleared again because the
// tab is a local variable.
TEST(LineIndexCheck, SoundDocumentsPass) {
  const struct {
    const char* name;
    std::u16string text;
  } cases[] = {
      {"empty", u""},
      {"trailing LF", u"a\nb\n"},
      {"mixed endings: only LF counts", u"Line 1\r\nLine 2\nLine 3\rLine 4"},
      {"no break", u"just one line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PieceTable doc;
    Document_Core::Reset(doc);
    Document_Core::InsertText(doc, 0, c.text);
    // The marker text shows that a passing check leaves the message alone.
    std::string message = "untouched";
    EXPECT_EQ(CheckLineIndexConsistency(doc, &message, "insert"), 1);
    EXPECT_EQ(message, "untouched");
  }
  PieceTable doc;
  Document_Core::Reset(doc);
  Document_Core::InsertText(doc, 0, u"Line 1\r\nLine 2\nLine 3\rLine 4");
  EXPECT_EQ(Document_Core::GetLineCount(doc), 3);
  // The deletion takes out "1", CR, LF and "L", joining the first two lines; the insertion then
  // adds two new breaks. The index has to follow both edits.
  Document_Core::DeleteRange(doc, 5, 4);
  Document_Core::InsertText(doc, 2, u"\n\n");
  EXPECT_EQ(CheckLineIndexConsistency(doc, nullptr, "edits"), 1);
}

TEST(LineIndexCheck, DamagedIndexesAreNamed) {
  PieceTable doc;
  Document_Core::Reset(doc);
  Document_Core::InsertText(doc, 0, u"ab\r\ncd\nef");
  std::string message;

  // The real starts are 0, 4 and 7, since CR LF ends the first line at offset 3. Changing entry 1
  // to 3 keeps the count right, so only the comparison of single entries can find it.
  std::vector<int64_t> starts = doc.lineStarts.Flat();
  starts[1] = 3;
  doc.lineStarts.Assign(starts);
  EXPECT_EQ(CheckLineIndexConsistency(doc, &message, "step 7"), 0);
  EXPECT_EQ(message, "Line index 1 mismatch: exp=4 array=3 getter=3 | step=step 7 | text=[ab\\r\\ncd\\nef]");

  starts.push_back(9);
  doc.lineStarts.Assign(starts);
  // Array and count now agree on 4 lines, but the text has 3. Entry 1 is still wrong as well, so
  // the message shows that the count is compared first.
  doc.lineCount = 4;
  EXPECT_EQ(CheckLineIndexConsistency(doc, &message, "x"), 0);
  EXPECT_EQ(message, "LineStartsCount mismatch: doc=4 rescan=3 | step=x | text=[ab\\r\\ncd\\nef]");
}

TEST(LineIndexCheck, TheTextShownIsCutAt120Characters) {
  PieceTable doc;
  Document_Core::Reset(doc);
  std::u16string text(170, u'y');
  // Swapping 120 characters for 118 shortens the text to 168, and the next two become CR LF.
  // Characters 118 and 119 are then the last ones shown, which proves that the cut is made before
  // escaping: the escaped form is 122 characters long.
  text.replace(0, 120, std::u16string(118, u'x'));
  text[118] = u'\r';
  text[119] = u'\n';
  Document_Core::InsertText(doc, 0, text);
  doc.lineCount = 5;
  std::string message;
  ASSERT_EQ(CheckLineIndexConsistency(doc, &message, "s"), 0);
  EXPECT_EQ(message, "LineStartsCount mismatch: doc=5 rescan=2 | step=s | text=[" + std::string(118, 'x') + "\\r\\n]");
}

TEST(FindNextForTest, PassesTheFindThrough) {
  PieceTable doc;
  Document_Core::Reset(doc);
  Document_Core::InsertText(doc, 0, u"one Two two");
  int64_t pos = -1;
  // Matching case skips "Two" at 4 and finds "two" at 8, while ignoring case stops at 4. In the
  // last calls the search starts at 5, past the only "one", so it succeeds only when wrapping is
  // on.
  EXPECT_EQ(FindNextForTest(&doc, u"two", 1, 0, 0, 0, &pos), 1);
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(FindNextForTest(&doc, u"two", 0, 0, 0, 0, &pos), 1);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(FindNextForTest(&doc, u"one", 1, 0, 5, 0, &pos), 0);
  EXPECT_EQ(FindNextForTest(&doc, u"one", 1, 0, 5, 1, &pos), 1);
  EXPECT_EQ(pos, 0);
}

}  // namespace

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"

namespace {

TEST(InsertAtCaretCheck, TheLiveCaretDecides) {
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  tab.activeSession = s;
  // The old text must be gone after a passing run, so the check resets the list itself.
  std::string failures = "stale";
  EXPECT_EQ(CheckInsertAtCaret(s, &failures), 1);
  EXPECT_EQ(failures, "");
  EXPECT_EQ(CheckInsertAtCaret(nullptr, &failures), 0);
  EXPECT_EQ(failures, "Insert-at-caret test: active session is null.\r\n");
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
}

}  // namespace

#include "core/buffer/clipboard_slot.h"
#include "shell/startup/session_registry.h"

namespace {

// Before the window runtime fills the clipboard slots there is no clipboard: the probe says so,
// the paste's document is made directly and its comparisons are skipped.
TEST(ScrollStabilityCheck, WithoutAClipboardThePasteIsSkipped) {
  // The test only means something while no clipboard is installed, so it stops here if an earlier
  // test left one behind.
  ASSERT_FALSE(Document_Core::G_SetClipboardText);
  RegisterEditorSessionHooks();
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  tab.activeSession = s;
  std::string failures = "stale";
  EXPECT_EQ(CheckScrollStability(s, &failures), 1) << failures;
  EXPECT_EQ(failures, "");
  EXPECT_EQ(Document_Core::GetLineCount(s->text), 60);
  // Line numbers count from 0 here, so 19 is the twentieth line and holds "paste20".
  EXPECT_EQ(Document_Core::GetLineText(s->text, 19), u"paste20");
  EXPECT_EQ(CaretOf(s).caretLine, 20);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 11);
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
  G_SessionManagerHooks = SessionManagerHooks{};
}

}  // namespace
