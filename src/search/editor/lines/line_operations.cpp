// The line and selection commands; see line_operations.h.
#include "search/editor/lines/line_operations.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/buffer/undo/undo_history.h"
#include "core/document/session/command_available.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/indexed_jump.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/editing/session_edits.h"
#include "view/open/session_text_range.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "search/state/find_marks_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

// Changes case, trims, removes duplicates and dedents in a session's text, and moves the caret to
// lines and bookmarks. An editing command passes the guard, settles its range, writes through
// ReplaceSessionText inside one undo scope, and then repairs caret, view and status bar. The
// whole-line commands share SelectedLineRange for the range and AfterLineEdits for the repair,
// while ChangeCase works on text offsets and does its own. The bookmark jumps pick a line from a
// sorted list and hand it to GotoLine.
bool IsTitleWordUnit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 128;
}

// The lines a selection covers, for the commands that work on whole lines: the stream
// selection's lines (a rectangle's when it is the selection), clamped into 0 .. count - 1.
// keepEndLine: a selection ending at a line's very start still includes that line; otherwise
// that line is left out when the selection spans more than one line.
bool SelectedLineRange(EditorSession* s, int keepEndLine, int64_t* first, int64_t* last) {
  // Callers turn away a document with count below 1 first: std::clamp with an upper bound under
  // its lower one is undefined.
  const int64_t count = GetSessionLineCount(s);
  // A stream selection wins over a rectangle when both are set.
  if (HasRectSelectionOrMultiCaret(s) && !CaretOf(s).hasStreamSelection) {
    GetRectSelectionBounds(first, last, nullptr, nullptr, s);
  } else if (CaretOf(s).hasStreamSelection) {
    const int64_t start = GetSelectionStart(s), end = GetSelectionEnd(s);
    *first = GetSessionLineFromPos(s, start);
    *last = GetSessionLineFromPos(s, end);
    if (!keepEndLine && *last > *first && LineColToSessionPos(s, *last, 0) == end) --*last;
  } else {
    // The outputs are left untouched, and the caller chooses what to work on without a selection:
    // the whole document or the caret line.
    return false;
  }
  *first = std::clamp<int64_t>(*first, 0, count - 1);
  *last = std::clamp<int64_t>(*last, *first, count - 1);
  return true;
}

// What a whole-line command does once it changed lines: modified flags, the caret kept inside
// the text and on screen, everything repainted, the status bar refreshed.
void AfterLineEdits(EditorSession* s, int64_t fromLine) {
  SetSessionModified(1, s);
  OnSessionTextChanged(fromLine, s);
  // The edit may have shortened the text under the caret, so the caret is clamped before the view
  // is scrolled to it.
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  AddSessionDirtyFlags(s, kDirtyContent | kDirtyLines | kDirtyMatchMarkers | kDirtyRepaint);
  InvalidateEditedRows(s, fromLine, 1);
  RefreshActiveEditor();
  ShellUpdateStatusBar();
}

// Bookmarked lines in ascending order.
std::vector<int64_t> BookmarkLines(EditorSession* s) {
  // The jumps run binary searches over this copy, so they depend on the bookmarks container
  // iterating in ascending line order.
  std::vector<int64_t> lines;
  lines.reserve(FindMarksOf(s).bookmarks.size());
  for (const auto& entry : FindMarksOf(s).bookmarks) lines.push_back(entry.first);
  return lines;
}

}  // namespace

std::u16string TitleCaseText(std::u16string_view text) {
  std::u16string out(text);
  bool inWord = false;
  for (char16_t& c : out) {
    // An apostrophe ends a word like any other ASCII punctuation, so "don't" becomes "Don'T".
    if (!IsTitleWordUnit(c)) {
      inWord = false;
      continue;
    }
    const std::u16string_view unit(&c, 1);
    // Converts one code unit at a time and takes the first unit of the result, so the text keeps
    // its length.
    c = (inWord ? Utf16ToLower(unit) : Utf16ToUpper(unit))[0];
    inWord = true;
  }
  return out;
}

int ChangeCase(EditorSession* s, int mode) {
  if (!s) return 0;
  if (!CheckCommandAvailable(u"Change Case", s, 0)) return 0;
  if (!HasAnySelection(s)) return 0;
  const int64_t start = GetSelectionStart(s), end = GetSelectionEnd(s);
  // A rectangle passes the test above but is refused here: the conversion needs one continuous
  // range of offsets.
  if (!CaretOf(s).hasStreamSelection || end <= start) return 0;
  const std::u16string selected = GetSessionTextRange(s, start, end - start);
  std::u16string converted;
  switch (mode) {
    case kCaseUpper: converted = Utf16ToUpper(selected); break;
    case kCaseLower: converted = Utf16ToLower(selected); break;
    case kCaseTitle: converted = TitleCaseText(selected); break;
    default: return 0;
  }
  if (converted == selected) return 1;
  {
    const Document_Core::UndoStepScope group(s->text);
    ReplaceSessionText(s, start, end - start, converted);
  }
  // The new end is measured on the converted text, whose length need not equal the old one: start
  // 10 with 6 units written ends at 16.
  const int64_t written = start + int64_t(converted.size());
  SetStreamSelection(start, written, s);
  SetSessionCaretFromPos(written, s);
  const int64_t line = CaretOf(s).caretLine;
  InvalidateEditedRows(s, line, 0);
  OnSessionTextChanged(line, s);
  SetSessionModified(s->text.modified, s);
  AddSessionDirtyFlags(s, kDirtyContent | kDirtyLines | kDirtyMatchMarkers);
  EnsureCaretVisible(s);
  RefreshActiveEditor();
  ShellUpdateStatusBar();
  return 1;
}

int TrimTrailingWhitespace(EditorSession* s, int selectionOnly) {
  if (!s) return 0;
  if (!CheckCommandAvailable(u"Trim Trailing Whitespace", s, 0)) return 0;
  const int64_t count = GetSessionLineCount(s);
  if (count < 1) return 0;
  int64_t first = 0, last = count - 1;
  // Asking for the selection when there is none falls back to the whole document.
  if (selectionOnly && !SelectedLineRange(s, 1, &first, &last)) {
    first = 0;
    last = count - 1;
  }
  bool changed = false;
  {
    const Document_Core::UndoStepScope group(s->text);
    // Works from the bottom up, so an edit does not shift the start of the lines still to be
    // visited. Trimming removes no line, so the numbers stay valid.
    for (int64_t line = last; line >= first; --line) {
      const std::u16string text = GetSessionLine(s, line);
      size_t keep = text.size();
      while (keep > 0 && (text[keep - 1] == u' ' || text[keep - 1] == u'\t')) --keep;
      if (keep == text.size()) continue;
      // Rewrites the line from column 0 with its kept part: "ab" followed by a space and a tab has
      // size 4 and keep 2.
      ReplaceSessionText(s, LineColToSessionPos(s, line, 0), int64_t(text.size()), text.substr(0, keep));
      changed = true;
    }
  }
  if (changed) AfterLineEdits(s, first);
  return changed ? 1 : 0;
}

int RemoveDuplicateLines(EditorSession* s) {
  if (!s) return 0;
  if (!CheckCommandAvailable(u"Remove Duplicate Lines", s, 0)) return 0;
  const int64_t count = GetSessionLineCount(s);
  if (count < 1) return 0;
  int64_t first = 0, last = count - 1;
  if (!SelectedLineRange(s, 1, &first, &last)) {
    first = 0;
    last = count - 1;
  }
  // The empty line after a final line break is where the text ends, not a line: it is compared
  // with nothing, so the text keeps its final break.
  if (last == count - 1 && last > first && GetSessionLine(s, last).empty()) --last;
  if (last - first + 1 < 2) return 0;
  const std::u16string newline = u"\n";  // the save writes the file's own line break
  std::vector<std::u16string> lines;
  lines.reserve(size_t(last - first + 1));
  for (int64_t line = first; line <= last; ++line) lines.push_back(GetSessionLine(s, line));
  // The set holds views into the strings of lines, so that vector must not change while the set is
  // in use.
  std::unordered_set<std::u16string_view> seen;
  seen.reserve(lines.size());
  std::u16string joined;
  size_t kept = 0;
  for (const std::u16string& line : lines) {
    // The insertion fails for a line already seen: a, b, a, c joins to a, b, c with kept at 3 of
    // 4.
    if (!seen.insert(line).second) continue;
    // Counts kept lines instead of testing joined for emptiness, because the first kept line may
    // itself be empty and still needs a break after it.
    if (kept++ > 0) joined += newline;
    joined += line;
  }
  if (kept == lines.size()) return 0;
  const int64_t from = LineColToSessionPos(s, first, 0);
  int64_t to = GetSessionTextLength(s);
  // With lines below the range, the replaced span runs to the start of the next line and so takes
  // in a break, which joined has to give back. A range reaching the last line ends at the text's
  // end and gets none.
  if (last < count - 1) {
    to = LineColToSessionPos(s, last + 1, 0);
    joined += newline;
  }
  {
    const Document_Core::UndoStepScope group(s->text);
    ReplaceSessionText(s, from, to - from, joined);
  }
  RectSelectionOf(s).shown = 0;
  CaretOf(s).caretLine = first;
  CaretOf(s).caretColumn = 0;
  ClearSelectionAtCaret(s);
  AfterLineEdits(s, first);
  return 1;
}

int GotoLine(EditorSession* s, int64_t lineNumber) {
  if (!s) return 0;
  const int64_t count = std::max<int64_t>(1, GetSessionLineCount(s));
  // A line far past a mapped file's index is reached when the indexing thread gets there.
  PutCaretAtLineStart(s, std::clamp<int64_t>(lineNumber, 1, count) - 1);
  ShellUpdateStatusBar();
  return 1;
}

int64_t GotoLineAnswerNumber(std::u16string_view answer, int64_t lineCount) {
  size_t from = 0, to = answer.size();
  while (from < to && answer[from] == u' ') ++from;
  while (to > from && answer[to - 1] == u' ') --to;
  // 0 means no answer; it cannot be confused with a line, as the clamp below yields at least 1.
  if (from == to) return 0;
  // In a document of 100 lines, "250" gives 100 and "abc", read as 0, gives 1.
  return std::clamp<int64_t>(LeadingInt(answer.substr(from, to - from)), 1, std::max<int64_t>(1, lineCount));
}

int GotoNextBookmark(EditorSession* s) {
  if (!s || FindMarksOf(s).bookmarks.empty()) return 0;
  const std::vector<int64_t> lines = BookmarkLines(s);
  const auto after = std::upper_bound(lines.begin(), lines.end(), CaretOf(s).caretLine);
  const int64_t target = after != lines.end() ? *after : lines.front();
  if (target < 0) return 0;
  GotoLine(s, target + 1);
  return 1;
}

int GotoPreviousBookmark(EditorSession* s) {
  if (!s || FindMarksOf(s).bookmarks.empty()) return 0;
  const std::vector<int64_t> lines = BookmarkLines(s);
  const auto before = std::lower_bound(lines.begin(), lines.end(), CaretOf(s).caretLine);
  const int64_t target = before != lines.begin() ? *(before - 1) : lines.back();
  if (target < 0) return 0;
  GotoLine(s, target + 1);
  return 1;
}

int DedentSelection(EditorSession* s) {
  if (!s) return 0;
  if (!CheckCommandAvailable(u"Dedent", s, 0)) return 0;
  const int64_t tabSize = G_TabSize < 1 ? 4 : G_TabSize;
  const int64_t count = GetSessionLineCount(s);
  if (count < 1) return 0;
  int64_t first = 0, last = 0;
  if (!SelectedLineRange(s, 0, &first, &last)) first = last = std::clamp<int64_t>(CaretOf(s).caretLine, 0, count - 1);
  bool changed = false;
  {
    const Document_Core::UndoStepScope group(s->text);
    for (int64_t line = last; line >= first; --line) {
      const std::u16string text = GetSessionLine(s, line);
      int64_t remove = 0;
      // A leading tab goes alone, whatever follows it. Otherwise spaces are counted up to the
      // first other character: two spaces and a tab at tab size 4 lose the two spaces and keep the
      // tab.
      if (!text.empty() && text[0] == u'\t') {
        remove = 1;
      } else {
        while (remove < tabSize && remove < int64_t(text.size()) && text[size_t(remove)] == u' ') ++remove;
      }
      if (remove == 0) continue;
      ReplaceSessionText(s, LineColToSessionPos(s, line, 0), remove, u"");
      // Keeps the caret on the same character of its line; a caret inside the removed indent, say
      // column 2 with 4 removed, lands on 0.
      if (line == CaretOf(s).caretLine) CaretOf(s).caretColumn = std::max<int64_t>(0, CaretOf(s).caretColumn - remove);
      changed = true;
    }
  }
  if (changed) AfterLineEdits(s, first);
  return changed ? 1 : 0;
}
