// The rectangle clipboard check; see rect_clipboard_check.h.
#include "selfcheck/clipboard/rect_clipboard_check.h"

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "selfcheck/clipboard/clipboard_probe.h"
#include "view/editing/clipboard_edits.h"
#include "view/carets/selections.h"
#include "view/wiring/view_slots.h"
#include "view/state/rect_selection_state.h"

namespace DC = Document_Core;

namespace {

// Sets up rectangles in a private session, copies them through the view's slot and compares the
// clipboard with the text RectSelectionText gives for the same selection. The user's text is saved
// before the probe overwrites it, and the probe's answer decides whether an empty read-back may
// pass. The zero-width case runs last and reuses the text of the ragged case.
struct RectSuite {
  std::string report = "mode=test-rect-clipboard\r\n";
  int64_t allPassed = 1;
  void Line(const char* name, bool passed, const std::string& detail) {
    report += std::string("test=") + name + (passed ? " status=PASS" : " status=FAIL " + detail) + "\r\n";
    if (!passed) allPassed = 0;
  }
};

void Rectangle(EditorSession* s, const std::u16string& text, int64_t anchorColumn, int64_t activeLine,
               int64_t activeColumn) {
  DC::Reset(s->text);
  DC::InsertText(s->text, 0, text);
  SetRectSelectionAnchor(0, anchorColumn, s);
  SetSelectionActiveEnd(activeLine, activeColumn, s);
}

}  // namespace

int64_t RunRectClipboardTests(std::string* report) {
  RectSuite suite;
  const std::u16string saved = ReadClipboardTextWithRetry();
  const bool readsBack = ClipboardReadsBack();
  EditorSession* s = new EditorSession();  // its own record, never in the session list
  ResetEditorSession(s);
  const auto& copy = G_ViewSearchSlots.putRectSelectionOnClipboard;
  const auto copyCase = [&](const char* name) {
    // An unfilled slot fails the case instead of skipping it, so the whole run fails too.
    if (!copy) {
      suite.Line(name, false, "not built");
      return;
    }
    // Taken before the copy, from the selection as Rectangle left it.
    const std::u16string expected = RectSelectionText(s);
    const int rc = copy(s);
    const std::u16string got = ReadClipboardTextWithRetry();
    const bool arrived = got == expected || (!readsBack && got.empty());
    suite.Line(name, rc == 1 && arrived,
               "rc=" + std::to_string(rc) + " exp='" + Utf16ToUtf8(expected) + "' got='" + Utf16ToUtf8(got) + "'");
  };
  Rectangle(s, u"ABCDEFG\nHIJKLMN\nOPQRSTU", 1, 2, 4);
  copyCase("rect_standard");
  // The lines have 1, 2 and 3 characters and the rectangle reaches column 5, so every line needs
  // padding.
  Rectangle(s, u"A\nBB\nCCC", 0, 2, 5);
  copyCase("rect_ragged_padding");
  SetRectSelectionAnchor(0, 2, s);
  // Anchor and active end share column 2, so three lines are spanned with no width.
  SetSelectionActiveEnd(2, 2, s);
  if (!copy) {
    suite.Line("rect_zero_width_untouched", false, "not built");
  } else {
    // The ragged case left its own text on the clipboard; a known one is needed to see that this
    // copy, which must answer 0, wrote nothing.
    PutCheckClipboardText(u"SENTINEL_KEEP");
    const int rc = copy(s);
    const std::u16string got = ReadClipboardTextWithRetry();
    const bool kept = got == u"SENTINEL_KEEP" || (!readsBack && got.empty());
    suite.Line("rect_zero_width_untouched", rc == 0 && kept, "rc=" + std::to_string(rc) + " got='" + Utf16ToUtf8(got) + "'");
  }
  CollapseRectSelectionToCaret(s);
  PutCheckClipboardText(saved);
  FreeEditorSession(s);  // releases the record too
  suite.report += suite.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (report) *report = suite.report;
  return suite.allPassed;
}
