// The viewport line cache; see viewport_lines.h.
#include "view/paint/viewport_lines.h"

#include <algorithm>

#include "core/document/editor_session.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_text.h"
#include "view/rows/split_panes.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"

namespace {

bool LineInView(EditorSession* s, int64_t line) { return s && line >= 0 && line < GetSessionViewLineCount(s); }

ViewportCacheEntry& Entry(EditorSession* s, int64_t line) {
  auto& cache = s->viewport.ViewportCache;
  auto it = cache.find(line);
  if (it != cache.end()) return it->second;
  ViewportCacheEntry entry;
  entry.text = GetDisplayLineText(line, s);
  entry.keys[0] = int64_t(entry.text.size()) * std::max<int64_t>(1, G_CharWidth);
  entry.keys[1] = -1;  // the severity is found when it is first asked for: only a log's rows show it
  entry.keys[2] = entry.text.find(u'\t') != std::u16string::npos ? 1 : 0;
  return cache.emplace(line, std::move(entry)).first->second;
}

}  // namespace

const std::u16string& GetViewportLineText(EditorSession* s, int64_t line, int64_t* width) {
  static const std::u16string kNone;
  if (width) *width = 0;
  if (!LineInView(s, line)) return kNone;
  TrimViewportCache(s);
  const ViewportCacheEntry& e = Entry(s, line);
  if (width) *width = e.keys[0];
  return e.text;
}

int64_t LookupViewportLineCache(EditorSession* s, int64_t line) {
  if (!LineInView(s, line)) return 0;
  TrimViewportCache(s);
  ViewportCacheEntry& e = Entry(s, line);
  if (e.keys[1] < 0)
    e.keys[1] = G_ViewLogToolsSlots.detectLineLogLevel ? G_ViewLogToolsSlots.detectLineLogLevel(e.text) : 0;
  return e.keys[1];
}

int LookupViewportLineHasTab(EditorSession* s, int64_t line) {
  if (!LineInView(s, line)) return 0;
  TrimViewportCache(s);
  return Entry(s, line).keys[2] ? 1 : 0;
}

const std::u16string& LineTextForColumns(EditorSession* s, int64_t line, std::u16string& scratch) {
  if (GetDisplayLineLength(line, s) >= kLongLineUnits && LineInView(s, line)) return GetViewportLineText(s, line);
  scratch = GetDisplayLineText(line, s);
  return scratch;
}

namespace {

// True when the columns of the line need no walk: a long line of the screen without a tab.
bool LongLineWithoutTabs(EditorSession* s, int64_t line) {
  return GetDisplayLineLength(line, s) >= kLongLineUnits && LineInView(s, line) && !LookupViewportLineHasTab(s, line);
}

}  // namespace

int64_t LineBufferToVisualColumn(EditorSession* s, int64_t line, int64_t column) {
  if (LongLineWithoutTabs(s, line)) return std::max<int64_t>(column, 0);
  std::u16string scratch;
  return BufferColToVisualCol(LineTextForColumns(s, line, scratch), column, G_TabSize);
}

int64_t LineVisualToBufferColumn(EditorSession* s, int64_t line, int64_t visual) {
  if (LongLineWithoutTabs(s, line)) return std::max<int64_t>(visual, 0);
  std::u16string scratch;
  return VisualColToBufferCol(LineTextForColumns(s, line, scratch), visual, G_TabSize);
}

void TrimViewportCache(EditorSession* s) {
  if (!s) return;
  SessionViewport& v = s->viewport;
  const int64_t revision = s->find.textRevision;
  if (IsWordWrapActive(s)) {
    if (v.cacheRevision == revision) return;
    v.ViewportCache.clear();
    v.windowStart = -1;
    v.windowSize = 0;
    v.cacheRevision = revision;
    return;
  }
  if (G_VisibleRows < 1) G_VisibleRows = 1;
  const int64_t top = s->view.TopLineValue, rows = G_VisibleRows;
  int64_t first = top, last = top + rows - 1;
  if (IsSplitViewActive(s)) {
    const int64_t top1 = GetSecondaryPaneTopLine(s);
    first = std::min(first, top1);
    last = std::max(last, top1 + GetPaneVisibleRows(1, s) - 1);
  }
  if (v.windowStart == top && v.windowSize == rows && v.cacheRevision == revision) return;
  auto& cache = v.ViewportCache;
  cache.erase(cache.begin(), cache.lower_bound(first));
  cache.erase(cache.upper_bound(last), cache.end());
  v.windowStart = top;
  v.windowSize = rows;
  v.cacheRevision = revision;
}
