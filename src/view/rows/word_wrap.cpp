// Wrap width, segments and the mode switch; see word_wrap.h.
#include "view/rows/word_wrap.h"

#include <algorithm>
#include <vector>

#include "core/document/session/editor_session.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/open/session_text_range.h"
#include "view/paint/viewport_cache.h"
#include "view/paint/viewport_lines.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

struct WrapSegmentCache {
  bool valid = false;
  const EditorSession* session = nullptr;
  int64_t serialA = 0, serialB = 0;    // with the pointer: a freed session's lines never answer for a new one
  int64_t line = -1, width = 0, mode = -1, tabSize = 0, revision = -1;
  uint64_t generation = 0;
  std::u16string text;                 // the line, tabs expanded (of a windowed line: a part of it)
  std::u16string raw;                  // the line as it is, kept only when it has tabs
  bool tabs = false;
  // A long line without tabs (the screen holds it as a window) is read a part at a time: `text`
  // holds its units [textFrom, textFrom + text.size()) of `length`, read through `reader`.
  bool windowed = false;
  EditorSession* reader = nullptr;
  int64_t lineStart = 0, textFrom = 0, length = 0;
  int64_t count = 1;
  // Kept segment starts and their segment numbers, ascending: 0 and every 16th segment, but
  // around an edit the rows were followed through (below) the numbers need not be multiples of
  // 16; two kept ones are never more than 16 segments apart.
  std::vector<int64_t> checkpoints;
  std::vector<int64_t> checkpointRows;
  int64_t textGeneration = -1;         // the text's generation the segments are of
};

// Each pane keeps its last few lines, most recent first: the rows of a screen ask for their own
// lines and the caret's line in turn, and a long line among them must not be read again each time.
constexpr size_t kCachedLinesPerPane = 4;
WrapSegmentCache g_segments[2][kCachedLinesPerPane];
uint64_t g_segmentGeneration = 1;

WrapSegmentCache* LinesOf(int64_t pane) { return g_segments[pane == 1 ? 1 : 0]; }
WrapSegmentCache& CacheOf(int64_t pane) { return LinesOf(pane)[0]; }

// The entry is of the session's line at the width, mode and tab size (of any revision).
bool SameLine(const WrapSegmentCache& c, const EditorSession* s, int64_t line, int64_t width, int64_t tab) {
  return c.valid && c.session == s && c.serialA == s->serials.serialA && c.serialB == s->serials.serialB &&
         c.line == line && c.width == width && c.mode == G_WordWrapMode && c.tabSize == tab &&
         c.generation == g_segmentGeneration;
}

bool Matches(const WrapSegmentCache& c, const EditorSession* s, int64_t line, int64_t width, int64_t tab) {
  return SameLine(c, s, line, width, tab) && c.revision == s->serials.textRevision;
}

// Moves entry k of the pane to the front (the others keep their order behind it).
void MoveToFront(WrapSegmentCache* lines, size_t k) {
  for (; k > 0; --k) std::swap(lines[k], lines[k - 1]);
}

// Units of a windowed line read at a time while its segments are counted, and kept around the
// rows asked for afterwards (a little of them before the row, for steps back).
constexpr int64_t kFillUnits = int64_t(1) << 20;
constexpr int64_t kWindowUnits = int64_t(1) << 16;
constexpr int64_t kWindowBack = kWindowUnits / 8;

// The next segment start after pos; a windowed line's part is read again when it does not hold
// [pos, pos + width].
int64_t NextStart(WrapSegmentCache& c, int64_t pos, int64_t units = kWindowUnits, int64_t back = kWindowBack) {
  if (!c.windowed) return NextWrapSegmentStart(c.text, pos, c.width);
  if (c.length - pos <= c.width) return c.length;
  const int64_t end = c.textFrom + int64_t(c.text.size());
  if (pos < c.textFrom || (pos + c.width >= end && end < c.length)) {
    const int64_t from = std::max<int64_t>(0, pos - back);
    const int64_t count = std::min(c.length - from, std::max(units, pos - from + c.width + 1));
    c.text = GetSessionTextRange(c.reader, c.lineStart + from, count);
    c.textFrom = from;
  }
  return NextWrapSegmentStart(std::u16string_view(c.text), pos - c.textFrom, c.width) + c.textFrom;
}

int64_t StartAt(WrapSegmentCache& c, int64_t index) {
  index = std::clamp<int64_t>(index, 0, c.count - 1);
  const auto it = std::upper_bound(c.checkpointRows.begin(), c.checkpointRows.end(), index);
  if (it == c.checkpointRows.begin()) return 0;
  const size_t k = size_t(it - c.checkpointRows.begin() - 1);
  int64_t pos = c.checkpoints[k];
  for (int64_t step = c.checkpointRows[k]; step < index; ++step) pos = NextStart(c, pos);
  return pos;
}

void Keep(WrapSegmentCache& c, int64_t pos, int64_t row) {
  c.checkpoints.push_back(pos);
  c.checkpointRows.push_back(row);
}

// The cached windowed line after an edit inside it (`edit`): the segments the edit cannot reach
// stay, the ones from there are stepped again until one starts where an old kept one did (moved
// by the edit's length), after which all are the old ones moved. So typing in a line of millions
// of rows costs the rows around the edit and a pass over the kept starts, not a read of the line.
// False (nothing kept) when the line's length does not follow the edit.
bool FollowEdit(WrapSegmentCache& c, EditorSession* s, const LineEdit& edit, int64_t length) {
  const int64_t delta = edit.inserted - edit.removed;
  if (length != c.length + delta || edit.column < 0 || edit.column + edit.removed > c.length) return false;
  std::vector<int64_t> oldStarts = std::move(c.checkpoints), oldRows = std::move(c.checkpointRows);
  size_t kept = 1;  // a segment's start depends on the text up to one width past the previous start
  while (kept < oldStarts.size() && oldStarts[kept] + c.width < edit.column) ++kept;
  c.checkpoints.assign(oldStarts.begin(), oldStarts.begin() + ptrdiff_t(kept));
  c.checkpointRows.assign(oldRows.begin(), oldRows.begin() + ptrdiff_t(kept));
  c.text.clear();
  c.textFrom = 0;
  c.lineStart = LineColToSessionPos(s, edit.line, 0);
  c.length = length;
  const int64_t tail = edit.column + edit.inserted;  // from here on the text is the old one moved
  int64_t pos = c.checkpoints.back(), row = c.checkpointRows.back();
  for (;;) {
    if (c.length - pos <= c.width) {
      c.count = row + 1;
      return true;
    }
    pos = NextStart(c, pos);
    ++row;
    if (pos >= tail) {
      const auto old = std::lower_bound(oldStarts.begin() + ptrdiff_t(kept), oldStarts.end(), pos - delta);
      if (old != oldStarts.end() && *old == pos - delta) {
        const size_t i = size_t(old - oldStarts.begin());
        const int64_t shift = row - oldRows[i];
        for (size_t k = i; k < oldStarts.size(); ++k) Keep(c, oldStarts[k] + delta, oldRows[k] + shift);
        c.count += shift;
        return true;
      }
    }
    if (row - c.checkpointRows.back() >= kWrapCheckpointEvery) Keep(c, pos, row);
  }
}

}  // namespace

int IsWordSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'-' || c == u'/' ? 1 : 0; }

int64_t NextWrapSegmentStart(std::u16string_view text, int64_t pos, int64_t width) {
  const int64_t n = int64_t(text.size());
  if (width < 1) width = 1;
  if (n - pos <= width) return n;
  const int64_t brk = pos + width;
  if (text[size_t(brk)] == u' ' || text[size_t(brk)] == u'\t') return brk + 1;
  for (int64_t j = brk - 1; j > pos; --j)
    if (IsWordSeparator(text[size_t(j)])) return j + 1;
  return brk;
}

int64_t CountWrapSegments(std::u16string_view text, int64_t width) {
  if (width < 1) width = 1;
  const int64_t n = int64_t(text.size());
  int64_t count = 1;
  for (int64_t pos = 0; n - pos > width; ++count) pos = NextWrapSegmentStart(text, pos, width);
  return count;
}

int64_t GetWrapWidthColumns(EditorSession* s, int64_t pane) {
  int64_t width = 0;
  switch (G_WordWrapMode) {
    case 1: width = G_WrapCharsColumn; break;
    case 2: {
      const int64_t cell = std::max<int64_t>(1, G_CharWidth);
      width = std::max(GetEditorTextAreaWidthPx(s, pane, 0.0f), cell) / cell;
      break;
    }
    case 3: width = G_WrapPageColumn; break;
    default: width = 0; break;
  }
  if (IsWordWrapActive(s) && width < 1) width = 1;
  return width;
}

int64_t GetLineWrapSegments(EditorSession* s, int64_t line, int64_t width, int64_t pane) {
  WrapSegmentCache* lines = LinesOf(pane);
  if (width < 1) width = 1;
  if (!s) {
    WrapSegmentCache& c = lines[0];
    c.valid = false;
    c.count = 1;
    c.text.clear();
    c.raw.clear();
    c.tabs = false;
    c.windowed = false;
    c.length = 0;
    c.checkpoints.assign(1, 0);
    c.checkpointRows.assign(1, 0);
    return 1;
  }
  const int64_t tab = ResolveTabSize(0);
  for (size_t k = 0; k < kCachedLinesPerPane; ++k) {
    if (!Matches(lines[k], s, line, width, tab)) continue;
    MoveToFront(lines, k);
    return lines[0].count;
  }
  const int64_t length = GetDisplayLineLength(line, s);
  const bool windowed = length >= kLongLineUnits && IsLongLineWindowed(s, line);
  // A windowed line's segments hold while its text's generation does (the revision may have
  // moved on without a change of it); the same line just before an edit inside it follows the
  // edit, or is read again in its place when it cannot. Any other line takes the least recently
  // asked entry.
  bool inPlace = false;
  if (windowed) {
    LineEdit edit;
    const bool edited = LastLineEdit(s, &edit) && edit.line == line;
    for (size_t k = 0; k < kCachedLinesPerPane && !inPlace; ++k) {
      const WrapSegmentCache& old = lines[k];
      if (!SameLine(old, s, line, width, tab) || !old.windowed) continue;
      const bool current = old.textGeneration == s->text.generation;
      if (!current && !(edited && old.textGeneration == edit.before)) continue;
      MoveToFront(lines, k);
      inPlace = true;
      WrapSegmentCache& c = lines[0];
      if (current || FollowEdit(c, s, edit, length)) {
        c.revision = s->serials.textRevision;
        c.textGeneration = s->text.generation;
        return c.count;
      }
    }
  }
  if (!inPlace) MoveToFront(lines, kCachedLinesPerPane - 1);
  WrapSegmentCache& c = lines[0];
  c.windowed = windowed;
  c.textFrom = 0;
  if (c.windowed) {
    c.text.clear();
    c.text.shrink_to_fit();
    c.raw.clear();
    c.raw.shrink_to_fit();
    c.tabs = false;
    c.reader = s;
    c.lineStart = LineColToSessionPos(s, line, 0);
    c.length = length;
  } else {
    c.raw = GetDisplayLineText(line, s);
    c.tabs = c.raw.find(u'\t') != std::u16string::npos;
    if (c.tabs) {
      c.text = ExpandTabsInLine(c.raw, tab);
    } else {
      c.text.swap(c.raw);
      c.raw.clear();
      c.raw.shrink_to_fit();
    }
    c.length = int64_t(c.text.size());
  }
  c.checkpoints.clear();
  c.checkpointRows.clear();
  c.width = width;
  int64_t count = 0;
  for (int64_t pos = 0;;) {
    if (count % kWrapCheckpointEvery == 0) Keep(c, pos, count);
    ++count;
    if (c.length - pos <= width) break;
    pos = NextStart(c, pos, kFillUnits, 0);  // a windowed line is read once, in order
  }
  c.count = count;
  c.valid = true;
  c.session = s;
  c.serialA = s->serials.serialA;
  c.serialB = s->serials.serialB;
  c.line = line;
  c.mode = G_WordWrapMode;
  c.tabSize = tab;
  c.revision = s->serials.textRevision;
  c.textGeneration = s->text.generation;
  c.generation = g_segmentGeneration;
  return count;
}

int64_t WrapSegmentStartAt(int64_t pane, int64_t index) { return StartAt(CacheOf(pane), index); }
int64_t WrapSegmentCount(int64_t pane) { return CacheOf(pane).count; }
int64_t WrapSegmentTextLength(int64_t pane) { return CacheOf(pane).length; }

std::u16string_view GetWrapExpandedLine(EditorSession* s, int64_t line, int64_t pane) {
  GetLineWrapSegments(s, line, std::max<int64_t>(1, GetWrapWidthColumns(s, pane)), pane);
  return CacheOf(pane).text;
}

int64_t GetWrapSegmentIndex(EditorSession* s, int64_t line, int64_t column, int64_t pane) {
  const int64_t count = GetLineWrapSegments(s, line, GetWrapWidthColumns(s, pane), pane);
  if (!s) return 0;
  column = std::max<int64_t>(column, 0);
  WrapSegmentCache& c = CacheOf(pane);
  const int64_t visual = c.tabs ? BufferColToVisualCol(c.raw, column, 0) : column;
  // The last kept start at or before the column, then step on from it.
  const auto it = std::upper_bound(c.checkpoints.begin(), c.checkpoints.end(), visual);
  if (it == c.checkpoints.begin()) return 0;
  int64_t index = c.checkpointRows[size_t(it - c.checkpoints.begin() - 1)];
  int64_t pos = *(it - 1);
  while (index + 1 < count) {
    const int64_t next = NextStart(c, pos);
    if (next > visual) break;
    pos = next;
    ++index;
  }
  return index;
}

int64_t GetWrapSegmentStart(EditorSession* s, int64_t line, int64_t column, int64_t pane) {
  if (!IsWordWrapActive(s)) return 0;
  const int64_t index = GetWrapSegmentIndex(s, line, column, pane);
  return WrapSegmentStartAt(pane, index);
}

int64_t GetWrapSegmentEnd(EditorSession* s, int64_t line, int64_t column, int64_t pane) {
  if (!IsWordWrapActive(s)) return GetDisplayLineLength(line, s);
  const int64_t index = GetWrapSegmentIndex(s, line, column, pane);
  if (index + 1 < WrapSegmentCount(pane)) return WrapSegmentStartAt(pane, index + 1) - 1;
  return WrapSegmentTextLength(pane);
}

int64_t GetCaretVisualColumn(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  const int64_t pane = PaneStateOf(s).activePane == 1 ? 1 : 0;
  const int64_t column = CaretOf(s).caretColumn;
  if (!IsWordWrapActive(s) || GetWrapWidthColumns(s, pane) < 1) return column;
  const int64_t index = GetWrapSegmentIndex(s, CaretOf(s).caretLine, column, pane);
  return column - WrapSegmentStartAt(pane, std::min(index, WrapSegmentCount(pane) - 1));
}

void SetWordWrapMode(EditorSession* s, int64_t mode) {
  if (mode < 0 || mode > 3) mode = 0;
  if (mode == G_WordWrapMode) return;
  G_WordWrapMode = mode;
  s = GetSessionOrActive(s);
  InvalidateViewWrapCaches();
  InvalidateViewportCache(s);
  if (s) {
    if (IsWordWrapActive(s)) {
      PaneStateOf(s).firstColumnPane0 = 0;
      PaneStateOf(s).firstColumnPane1 = 0;
    }
    PaneStateOf(s).TopLineValue = 0;
  }
  if (G_ViewShellSlots.layoutMainWindow) G_ViewShellSlots.layoutMainWindow(s);
  if (G_ViewShellSlots.updateModeMenuChecks) G_ViewShellSlots.updateModeMenuChecks();
}

void InvalidateWrapSegmentCaches() {
  ++g_segmentGeneration;
  for (WrapSegmentCache* lines : {g_segments[0], g_segments[1]})
    for (size_t k = 0; k < kCachedLinesPerPane; ++k) lines[k].valid = false;
}
