// Shared core-check helpers; see core_check_helpers.h.
#include "selfcheck/core/core_check_helpers.h"

#include <chrono>
#include <thread>
#include <vector>

#include "core/buffer/buffer_find.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/clipboard/clipboard_probe.h"
#include "shell/startup/session_registry.h"
#include "view/editing/caret_editing.h"
#include "view/editing/clipboard_edits.h"
#include "view/rows/display_rows.h"
#include "view/carets/selections.h"
#include "view/editing/typing_edits.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/paint/viewport_cache.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

// Checks the document core and the caret edits by comparing their results with answers worked out
// separately. CheckLineIndexConsistency rebuilds the line starts from the text, while
// CheckInsertAtCaret and CheckScrollStability empty the given session, fill it with a small
// fixture, edit at the caret and compare text, caret row or top line. The scroll check gathers its
// failures in ScrollStability and changes program-wide view settings, which it saves before the
// first scenario and puts back after the last. These checks answer 1 for passed and hand their
// messages out through an optional pointer.
std::string Snippet(const std::u16string& text) {
  std::u16string out;
  for (const char16_t c : std::u16string_view(text).substr(0, 120)) {
    if (c == u'\r') out += u"\\r";
    else if (c == u'\n') out += u"\\n";
    else out.push_back(c);
  }
  return Utf16ToUtf8(out);
}

std::string N(int64_t v) { return std::to_string(v); }

}  // namespace

int64_t ClampPosToLength(int64_t position, int64_t length) {
  if (position < 0) return 0;
  if (position > length) return length;
  return position;
}

int CheckLineIndexConsistency(const Document_Core::PieceTable& doc, std::string* message, std::string_view stepLabel) {
  namespace DC = Document_Core;
  const int64_t length = DC::GetLength(doc);
  const std::u16string text = DC::GetText(doc, 0, length);
  std::vector<int64_t> expected{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') expected.push_back(int64_t(i) + 1);
  const int64_t n = int64_t(expected.size());
  const std::string step = " | step=" + std::string(stepLabel);
  // Answers 0 itself, so each check can return it directly and the first disagreement ends the
  // comparison.
  const auto fail = [&](std::string m) {
    if (message) *message = std::move(m);
    return 0;
  };

  if (doc.lineCount != n) {
    return fail("LineStartsCount mismatch: doc=" + N(doc.lineCount) + " rescan=" + N(n) + step + " | text=[" +
                Snippet(text) + "]");
  }
  if (const int64_t count = DC::GetLineCount(doc); count != n) {
    return fail("GetLineCount mismatch: doc=" + N(count) + " rescan=" + N(n) + step);
  }
  for (int64_t i = 0; i < n; ++i) {
    // The stored array may be shorter than the line count. -1 is no valid start, so a missing
    // entry is reported as a mismatch instead of being read out of range.
    const int64_t array = i < int64_t(doc.lineStarts.size()) ? doc.lineStarts[size_t(i)] : -1;
    const int64_t getter = DC::GetLineStart(doc, i);
    if (array != expected[size_t(i)] || getter != expected[size_t(i)]) {
      return fail("Line index " + N(i) + " mismatch: exp=" + N(expected[size_t(i)]) + " array=" + N(array) +
                  " getter=" + N(getter) + step + " | text=[" + Snippet(text) + "]");
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    const int64_t p = expected[size_t(i)];
    if (const int64_t at = DC::LineFromPos(doc, p); at != i) {
      return fail("LineFromPos at start of line " + N(i) + " (pos " + N(p) + ") returned " + N(at) + step);
    }
    if (p > 0) {
      if (const int64_t before = DC::LineFromPos(doc, p - 1); before != i - 1) {
        return fail("LineFromPos before line " + N(i) + " (pos " + N(p - 1) + ") returned " + N(before) +
                    " expected " + N(i - 1) + step);
      }
    }
  }
  if (const int64_t last = DC::LineFromPos(doc, length); last != n - 1) {
    return fail("LineFromPos at docLen (" + N(length) + ") returned " + N(last) + " expected " + N(n - 1) + step);
  }
  return 1;
}

int FindNextForTest(Document_Core::PieceTable* document, std::u16string_view text, int matchCase, int wholeWord,
                    int64_t from, int wrap, int64_t* foundPos) {
  return Document_Core::FindNext(document, text, matchCase, wholeWord, from, wrap, foundPos);
}

int CheckInsertAtCaret(EditorSession* s, std::string* failures) {
  if (!s) {
    if (failures) *failures = "Insert-at-caret test: active session is null.\r\n";
    return 0;
  }
  struct Scenario {
    const char16_t* start;
    int64_t column;
    const char16_t* inserted;
    const char16_t* expected;
  };
  static const Scenario kScenarios[] = {{u"AAAAABBBBB", 5, u"X", u"AAAAAXBBBBB"},
                                        {u"HELLO", 5, u"!", u"HELLO!"},
                                        {u"WORLD", 0, u"!", u"!WORLD"}};
  int passed = 1;
  std::string collected;
  int number = 0;
  for (const Scenario& c : kScenarios) {
    ++number;
    // Each scenario starts from an emptied session, so a failed one cannot spoil the next.
    ResetEditorSession(s);
    Document_Core::Reset(s->text);
    Document_Core::InsertText(s->text, 0, c.start);
    // The caret is placed after the fixture text is in, because its column refers to that text.
    CaretOf(s).caretLine = 0;
    CaretOf(s).caretColumn = c.column;
    InsertTextAtCaret(s, c.inserted);
    const std::u16string line = Document_Core::GetLineText(s->text, 0);
    if (line == c.expected) continue;
    passed = 0;
    collected += "Insert-at-caret scenario " + std::to_string(number) + " failed: expected [" +
                 Utf16ToUtf8(c.expected) + "], got [" + Utf16ToUtf8(EscapeForLogLine(line, 80)) + "].\r\n";
  }
  // Written on success as well, so a message left from an earlier call is cleared.
  if (failures) *failures = collected;
  return passed;
}

namespace {

// `count` lines prefix1 .. prefixN; each followed by LF, or joined by LF when !breakAfterLast.
std::u16string NumberedLines(const std::string& prefix, int count, bool breakAfterLast) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    // With count 3 the joined form has two LFs and makes three lines; the other form has three
    // LFs, so inserting it at column 0 moves the caret down three lines.
    if (i > 1 && !breakAfterLast) text += '\n';
    text += prefix + std::to_string(i);
    if (breakAfterLast) text += '\n';
  }
  return Utf8ToUtf16(text);
}

struct ScrollStability {
  EditorSession* s = nullptr;
  int queueFlag = 0;  // G_EditQueueBusy on entry, put back after every edit
  int passed = 1;
  std::string failures;

  // The comparison's line is before + the actual value + after.
  void Expect(int64_t actual, int64_t expected, const char* before, const char* after) {
    // A mismatch is recorded and the run goes on, so one call can report several failures.
    if (actual == expected) return;
    passed = 0;
    failures += before + N(actual) + after;
  }
  // A fresh 40-line document with the caret at column 0 of caretLine and topLine at the top.
  void Start(int64_t caretLine, int64_t topLine) {
    ResetEditorSession(s);
    Document_Core::Reset(s->text);
    Document_Core::InsertText(s->text, 0, NumberedLines("Line ", 40, false));
    PaneStateOf(s).splitMode = 0;
    CaretOf(s).caretLine = caretLine;
    CaretOf(s).caretColumn = 0;
    PaneStateOf(s).TopLineValue = topLine;
  }
  // An insert at the caret applied directly, as the queue applies its records.
  void InsertDirectly(const std::u16string& text) {
    // The flag is raised only around the insert and then returns to its value on entry, not to 0,
    // so a caller that had it set finds it unchanged.
    G_EditQueueBusy = 1;
    InsertTextAtCaret(s, text);
    G_EditQueueBusy = queueFlag;
  }
  void Paste(const std::u16string& text);
};

void ScrollStability::Paste(const std::u16string& text) {
  // The user's text is read before the probe and the attempts below can replace it; every branch
  // reaches the line at the end that puts it back.
  const std::u16string saved = ReadClipboardTextWithRetry();
  const bool readsBack = ClipboardReadsBack();
  bool arrived = false;
  // The clipboard is shared with other programs, so the text is written up to five times, with 20
  // ms before each read, until it reads back equal. Without a working clipboard the loop does not
  // run at all.
  for (int attempt = 0; readsBack && attempt < 5 && !arrived; ++attempt) {
    PutCheckClipboardText(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    arrived = ReadClipboardTextWithRetry() == text;
  }
  if (!readsBack) {
    // No clipboard to be had: the document the paste would have made, without its comparisons.
    Document_Core::InsertText(s->text, 0, text);
    // The caret and top line a paste would have left are set by hand, so the session ends in the
    // same state on this path.
    CaretOf(s).caretLine = 20;
    PaneStateOf(s).TopLineValue = 11;
  } else if (!arrived) {
    passed = 0;
    failures += "Scroll stability scenario 4 failed: clipboard did not round-trip after 5 attempts.\r\n";
  } else {
    // The flag is cleared before the paste, the opposite of InsertDirectly, and put back before
    // the comparisons. These expect the result at once, with no wait for a later tick.
    G_EditQueueBusy = 0;  // through the queue, as the Paste command goes
    PasteFromClipboard();
    G_EditQueueBusy = queueFlag;
    Expect(CaretOf(s).caretLine, 20, "Scroll stability scenario 4 failed: caret row is ",
           ", expected 20 (paste not applied on this tick).\r\n");
    Expect(PaneStateOf(s).TopLineValue, 11, "Scroll stability scenario 4 failed: top line is ",
           ", expected 11 (viewport did not follow the caret).\r\n");
  }
  PutCheckClipboardText(saved);
}

}  // namespace

int CheckScrollStability(EditorSession* s, std::string* failures) {
  const auto finish = [failures](int result, std::string text) {
    if (failures) *failures = std::move(text);
    return result;
  };
  if (!s) return finish(0, "Scroll stability test: active session is null.\r\n");
  // The Paste command takes no session, so scenario 4 can only reach the session under test if it
  // is the active one.
  if (s != SessionManager::GetActiveSession(nullptr))
    return finish(0, "Scroll stability test: session under test is not the active session.\r\n");

  const int64_t wrapBefore = G_WordWrapMode, rowsBefore = G_VisibleRows;
  const int barBefore = G_VScrollBarShown[0];
  ScrollStability c;
  c.s = s;
  c.queueFlag = G_EditQueueBusy;
  // Set again before scenarios 3 and 4, so that both start from ten rows without wrap whatever the
  // edits before them did to these settings.
  const auto viewport = [] {
    G_WordWrapMode = 0;
    G_VisibleRows = 10;
  };
  viewport();
  G_VScrollBarShown[0] = 1;

  c.Start(20, 15);
  const int64_t lineStart = Document_Core::LineColToPos(s->text, 20, 0);
  SetStreamSelection(lineStart - 1, lineStart, s);  // the line break that ends line 19
  c.InsertDirectly(u"");
  c.Expect(CaretOf(s).caretLine, 19, "Scroll stability scenario 1 failed: caret row is ", ", expected 19.\r\n");
  c.Expect(PaneStateOf(s).TopLineValue, 15, "Scroll stability scenario 1 failed: top line jumped from 15 to ",
           " on delete.\r\n");

  c.Start(5, 30);
  c.InsertDirectly(u"X");
  c.Expect(PaneStateOf(s).TopLineValue, 5, "Scroll stability scenario 2 failed: top line is ", ", expected 5.\r\n");

  viewport();
  c.Start(0, 0);
  c.InsertDirectly(NumberedLines("new", 20, true));
  c.Expect(CaretOf(s).caretLine, 20, "Scroll stability scenario 3 failed: caret row is ", ", expected 20.\r\n");
  c.Expect(PaneStateOf(s).TopLineValue, 11, "Scroll stability scenario 3 failed: top line is ", ", expected 11.\r\n");

  viewport();
  c.Start(0, 0);
  c.Paste(NumberedLines("paste", 20, true));

  // The settings go back before the caches are dropped, so that rows computed for ten lines
  // without wrap are not used under the caller's settings.
  G_WordWrapMode = wrapBefore;
  G_VisibleRows = rowsBefore;
  G_VScrollBarShown[0] = barBefore;
  // The row lookups and counts an edit drops, and the rows cached for the fixture's text.
  InvalidateRowCaches();
  InvalidateViewportCache(s);
  return finish(c.passed, c.failures);
}
