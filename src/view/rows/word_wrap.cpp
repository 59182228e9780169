// Wrap width, segments and the mode switch; see word_wrap.h.
#include "view/rows/word_wrap.h"

#include <algorithm>
#include <vector>

#include "core/document/editor_session.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"

namespace {

struct WrapSegmentCache {
  bool valid = false;
  const EditorSession* session = nullptr;
  int64_t serialA = 0, serialB = 0;    // with the pointer: a freed session's lines never answer for a new one
  int64_t line = -1, width = 0, mode = -1, tabSize = 0, revision = -1;
  uint64_t generation = 0;
  std::u16string text;                 // the line, tabs expanded
  std::u16string raw;                  // the line as it is, kept only when it has tabs
  bool tabs = false;
  int64_t count = 1;
  std::vector<int64_t> checkpoints;    // start of segment k * kWrapCheckpointEvery
};

// Each pane keeps its last few lines, most recent first: the rows of a screen ask for their own
// lines and the caret's line in turn, and a long line among them must not be read again each time.
constexpr size_t kCachedLinesPerPane = 4;
WrapSegmentCache g_segments[2][kCachedLinesPerPane];
uint64_t g_segmentGeneration = 1;

WrapSegmentCache* LinesOf(int64_t pane) { return g_segments[pane == 1 ? 1 : 0]; }
WrapSegmentCache& CacheOf(int64_t pane) { return LinesOf(pane)[0]; }

bool Matches(const WrapSegmentCache& c, const EditorSession* s, int64_t line, int64_t width, int64_t tab) {
  return c.valid && c.session == s && c.serialA == s->serials.serialA && c.serialB == s->serials.serialB &&
         c.line == line && c.width == width && c.mode == G_WordWrapMode &&
         c.tabSize == tab && c.revision == s->find.textRevision && c.generation == g_segmentGeneration;
}

// Moves entry k of the pane to the front (the others keep their order behind it).
void MoveToFront(WrapSegmentCache* lines, size_t k) {
  for (; k > 0; --k) std::swap(lines[k], lines[k - 1]);
}

int64_t StartAt(const WrapSegmentCache& c, int64_t index) {
  index = std::clamp<int64_t>(index, 0, c.count - 1);
  const size_t k = size_t(index / kWrapCheckpointEvery);
  if (k >= c.checkpoints.size()) return 0;
  int64_t pos = c.checkpoints[k];
  for (int64_t step = int64_t(k) * kWrapCheckpointEvery; step < index; ++step)
    pos = NextWrapSegmentStart(c.text, pos, c.width);
  return pos;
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
    c.checkpoints.assign(1, 0);
    return 1;
  }
  const int64_t tab = ResolveTabSize(0);
  for (size_t k = 0; k < kCachedLinesPerPane; ++k) {
    if (!Matches(lines[k], s, line, width, tab)) continue;
    MoveToFront(lines, k);
    return lines[0].count;
  }
  // The least recently asked entry takes the line.
  MoveToFront(lines, kCachedLinesPerPane - 1);
  WrapSegmentCache& c = lines[0];
  c.raw = GetDisplayLineText(line, s);
  c.tabs = c.raw.find(u'\t') != std::u16string::npos;
  if (c.tabs) {
    c.text = ExpandTabsInLine(c.raw, tab);
  } else {
    c.text.swap(c.raw);
    c.raw.clear();
    c.raw.shrink_to_fit();
  }
  c.checkpoints.clear();
  c.width = width;
  int64_t count = 0;
  const int64_t n = int64_t(c.text.size());
  for (int64_t pos = 0;;) {
    if (count % kWrapCheckpointEvery == 0) c.checkpoints.push_back(pos);
    ++count;
    if (n - pos <= width) break;
    pos = NextWrapSegmentStart(c.text, pos, width);
  }
  c.count = count;
  c.valid = true;
  c.session = s;
  c.serialA = s->serials.serialA;
  c.serialB = s->serials.serialB;
  c.line = line;
  c.mode = G_WordWrapMode;
  c.tabSize = tab;
  c.revision = s->find.textRevision;
  c.generation = g_segmentGeneration;
  return count;
}

int64_t WrapSegmentStartAt(int64_t pane, int64_t index) { return StartAt(CacheOf(pane), index); }
int64_t WrapSegmentCount(int64_t pane) { return CacheOf(pane).count; }
int64_t WrapSegmentTextLength(int64_t pane) { return int64_t(CacheOf(pane).text.size()); }

std::u16string_view GetWrapExpandedLine(EditorSession* s, int64_t line, int64_t pane) {
  GetLineWrapSegments(s, line, std::max<int64_t>(1, GetWrapWidthColumns(s, pane)), pane);
  return CacheOf(pane).text;
}

int64_t GetWrapSegmentIndex(EditorSession* s, int64_t line, int64_t column, int64_t pane) {
  const int64_t count = GetLineWrapSegments(s, line, GetWrapWidthColumns(s, pane), pane);
  if (!s) return 0;
  column = std::max<int64_t>(column, 0);
  const WrapSegmentCache& c = CacheOf(pane);
  const int64_t visual = c.tabs ? BufferColToVisualCol(c.raw, column, 0) : column;
  // The last kept start at or before the column, then step on from it.
  const auto it = std::upper_bound(c.checkpoints.begin(), c.checkpoints.end(), visual);
  if (it == c.checkpoints.begin()) return 0;
  int64_t index = int64_t(it - c.checkpoints.begin() - 1) * kWrapCheckpointEvery;
  int64_t pos = *(it - 1);
  while (index + 1 < count) {
    const int64_t next = NextWrapSegmentStart(c.text, pos, c.width);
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
  const int64_t pane = s->view.activePane == 1 ? 1 : 0;
  const int64_t column = s->caret.caretColumn;
  if (!IsWordWrapActive(s) || GetWrapWidthColumns(s, pane) < 1) return column;
  const int64_t index = GetWrapSegmentIndex(s, s->caret.caretLine, column, pane);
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
      s->view.firstColumnPane0 = 0;
      s->view.firstColumnPane1 = 0;
    }
    s->view.TopLineValue = 0;
  }
  if (G_ViewShellSlots.layoutMainWindow) G_ViewShellSlots.layoutMainWindow(s);
  if (G_ViewShellSlots.updateModeMenuChecks) G_ViewShellSlots.updateModeMenuChecks();
}

void InvalidateWrapSegmentCaches() {
  ++g_segmentGeneration;
  for (WrapSegmentCache* lines : {g_segments[0], g_segments[1]})
    for (size_t k = 0; k < kCachedLinesPerPane; ++k) lines[k].valid = false;
}
