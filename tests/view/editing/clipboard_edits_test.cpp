// Copy, Cut and Paste: a ragged rectangle copies padded rows and pastes back as a block, a paste
// takes the document's line break and goes through the queue, the large-copy question starts one
// character past 104,857,600, and Cut leaves the text when nothing was copied.
#include "view/editing/clipboard_edits.h"

#include <gtest/gtest.h>

#include "core/buffer/clipboard_slot.h"
#include "tests/view/caret_fixture.h"
#include "view/editing/caret_editing.h"
#include "view/carets/selections.h"
#include "view/editing/typing_edits.h"
#include "view/wiring/view_slots.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

using ViewTest::CaretFixture;

class ClipboardTest : public CaretFixture {
 protected:
  void SetUp() override {
    CaretFixture::SetUp();
    Document_Core::G_SetClipboardText = [this](std::u16string&& text) {
      if (refuse) return false;
      clipboard = std::move(text);
      return true;
    };
    Document_Core::G_GetClipboardText = [this] { return clipboard; };
  }
  void TearDown() override {
    Document_Core::G_SetClipboardText = nullptr;
    Document_Core::G_GetClipboardText = nullptr;
    Document_Core::G_ClipboardHeldByThisProgram = nullptr;
    CaretFixture::TearDown();
  }
  std::u16string clipboard = u"(before)";
  bool refuse = false;
};

TEST_F(ClipboardTest, ARaggedRectangleCopiesPaddedRowsAndPastesBackAsABlock) {
  EditorSession* s = Active(u"abcdef\nab\nabcdefgh");
  SetRectSelectionAnchor(0, 1, s);
  RectSelectionOf(s).activeLine = 2;
  RectSelectionOf(s).activeColumn = 5;
  RectSelectionOf(s).shown = 1;
  CopySelectionToClipboard();
  EXPECT_EQ(clipboard, u"bcde\nb   \nbcde");
  EXPECT_EQ(RectSelectionOf(s).clipboardState, 1);
  EXPECT_EQ(RectSelectionOf(s).lastCopiedText, clipboard);
  // Pasted here with no rectangle, the same text goes to the block paste (not built: nothing).
  CollapseRectSelectionToCaret(s);
  int blocks = 0;
  G_ViewSearchSlots.pasteColumnBlock = [&](EditorSession*, const std::u16string& text) {
    EXPECT_EQ(text, u"bcde\nb   \nbcde");
    ++blocks;
    return 0;
  };
  PasteFromClipboard();
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(Text(s), u"abcdef\nab\nabcdefgh");  // nor as text
  // Once another program holds the clipboard, the same text pastes as text (on a display:
  // ClipboardOwnerOnADisplay in the window tests).
  Document_Core::G_ClipboardHeldByThisProgram = [] { return false; };
  Caret(s, 1, 2);
  PasteFromClipboard();
  EXPECT_EQ(Text(s), u"abcdef\nabbcde\nb   \nbcde\nabcdefgh");
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  EXPECT_EQ(CaretOf(s).caretColumn, 4);
  EXPECT_EQ(blocks, 1);
}

// Every break of the clipboard's text becomes LF, in a CR LF document too (the save writes CR LF).
TEST_F(ClipboardTest, APasteBreaksItsLinesWithLfAndReplacesTheSelection) {
  EditorSession* s = Active(u"one\r\ntwo");
  s->text.lineEndingKind = 2;
  SetStreamSelection(0, 3, s);
  clipboard = u"a\nb\rc\r\nd";
  PasteFromClipboard();
  EXPECT_EQ(Text(s), u"a\nb\nc\nd\r\ntwo");
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  EXPECT_EQ(CaretOf(s).caretColumn, 1);
  UndoEdit();  // one step
  EXPECT_EQ(Text(s), u"one\r\ntwo");
  const int64_t revision = s->serials.textRevision;
  clipboard = u"";
  PasteFromClipboard();  // nothing to paste: nothing changes
  EXPECT_EQ(Text(s), u"one\r\ntwo");
  EXPECT_EQ(s->serials.textRevision, revision);
  EXPECT_EQ(NormalizeLineBreaksToLf(u"\r\r\n\n"), u"\n\n\n");
}

TEST_F(ClipboardTest, CopyAndCutOfAStreamSelection) {
  EditorSession* s = Active(u"hello world");
  CopySelectionToClipboard();
  EXPECT_EQ(clipboard, u"(before)");  // no selection: the clipboard stays
  SetStreamSelection(6, 11, s);
  CutSelection();
  EXPECT_EQ(clipboard, u"world");
  EXPECT_EQ(Text(s), u"hello ");
  refuse = true;  // the clipboard does not take it: nothing is deleted
  SetStreamSelection(0, 5, s);
  CutSelection();
  EXPECT_EQ(Text(s), u"hello ");
  s->source.readOnly = 1;
  refuse = false;
  CutSelection();
  EXPECT_EQ(Text(s), u"hello ");
  EXPECT_EQ(clipboard, u"world");
}

TEST_F(ClipboardTest, TheLargeCopyQuestionStartsPastTheLimit) {
  int asked = 0;
  Document_Core::G_DocumentHooks.messageBox = [&](const std::u16string& title, const std::u16string& text, int) {
    ++asked;
    EXPECT_EQ(title, u"Copy");
    EXPECT_NE(text.find(u"(~100M characters, roughly 200 MB in clipboard RAM)"), std::u16string::npos);
    return int(Document_Core::kAnswerNo);
  };
  EXPECT_EQ(ConfirmLargeCopy(kLargeCopyChars + 1), 1);  // no main window: no question
  G_ViewWindowSlots.editorCanvasWidth = [] { return int64_t(800); };
  EXPECT_EQ(ConfirmLargeCopy(kLargeCopyChars), 1);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ConfirmLargeCopy(kLargeCopyChars + 1), 0);
  EXPECT_EQ(asked, 1);
}

}  // namespace
