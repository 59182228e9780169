// Shared core-check helpers; see core_check_helpers.h.
#include "selfcheck/core_check_helpers.h"

#include <vector>

#include "core/buffer/buffer_find.h"
#include "core/buffer/piece_table.h"
#include "core/document/editor_session.h"
#include "core/text/text_utf.h"
#include "selfcheck/check_results.h"
#include "view/typing_edits.h"

namespace {

// Holds the document core to answers worked out independently: a line index rebuilt from the whole
// text, and the line expected after each of three insertions. Both checks return 1 or 0 and
// explain a failure through a string pointer that may be null. The index check leaves the document
// as it is, while the insertion check overwrites the text and caret of the session it gets.
std::string Snippet(const std::u16string& text) {
  std::u16string out;
  // The limit counts characters before escaping, so 120 line ends come out as 240 characters.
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
  // The end itself is a valid position: with length 5, position 5 stays, 9 becomes 5 and -2
  // becomes 0.
  if (position > length) return length;
  return position;
}

int CheckLineIndexConsistency(const Document_Core::PieceTable& doc, std::string* message, std::string_view stepLabel) {
  namespace DC = Document_Core;
  const int64_t length = DC::GetLength(doc);
  const std::u16string text = DC::GetText(doc, 0, length);
  // Starting with 0 gives an empty text its one line. "ab\ncd" yields 0 and 3, and a closing LF
  // adds an empty last line that starts at the document's length.
  std::vector<int64_t> expected{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') expected.push_back(int64_t(i) + 1);
  const int64_t n = int64_t(expected.size());
  const std::string step = " | step=" + std::string(stepLabel);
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
    // A stored array shorter than the count is read as -1, which no expected start can equal, so
    // it is reported instead of being read out of bounds.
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
  // The length is one past the last character, yet a caret can stand there, so it must map to the
  // last line.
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
    ResetEditorSession(s);
    Document_Core::Reset(s->text);
    Document_Core::InsertText(s->text, 0, c.start);
    // The caret is written into the fields after the text is in place, so the insertion has to
    // take its position from them. Column 5 of "HELLO" is the line's end.
    s->caret.caretLine = 0;
    s->caret.caretColumn = c.column;
    InsertTextAtCaret(s, c.inserted);
    const std::u16string line = Document_Core::GetLineText(s->text, 0);
    // A failed scenario does not stop the loop, so one run reports each scenario that went wrong.
    if (line == c.expected) continue;
    passed = 0;
    collected += "Insert-at-caret scenario " + std::to_string(number) + " failed: expected [" +
                 Utf16ToUtf8(c.expected) + "], got [" + Utf16ToUtf8(EscapeForLogLine(line, 80)) + "].\r\n";
  }
  // Assigned rather than appended: text the caller already had in the string is replaced.
  if (failures) *failures = collected;
  return passed;
}
