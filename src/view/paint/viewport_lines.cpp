// The viewport line cache; see viewport_lines.h.
#include "view/paint/viewport_lines.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/session_line_head.h"
#include "view/carets/word_motion.h"
#include "view/open/session_text_range.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_text.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/session_viewport.h"
#include "view/state/pane_state.h"

namespace {

bool LineInView(EditorSession* s, int64_t line) { return s && line >= 0 && line < GetSessionViewLineCount(s); }

// Units decoded on each side of the columns a window is read for: steps and scrolls near them
// are answered from it, and a window costs a fraction of a millisecond to read again.
constexpr int64_t kWindowMargin = 32768;
// Units of a long line read at a time while it is searched for a tab.
constexpr int64_t kTabSearchUnits = int64_t(1) << 20;

// Lines of the piece table (no mapped large file, where a line is cut at 1 MB anyway, and not
// the diff's aligned rows) can be read a part at a time.
bool CanWindow(EditorSession* s) {
  const auto& diffShown = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  return !IsMappedLargeFile(s) && !(diffShown && diffShown());
}

// True when the line holds no tab: known from an edit that kept it so, else searched a part at
// a time (the line is never held whole for it).
bool LineHoldsNoTab(EditorSession* s, int64_t line, int64_t length) {
  const SessionViewport& v = SessionViewportOf(s);
  if (v.tabFreeLine == line && v.tabFreeGeneration == s->text.generation) return true;
  const int64_t start = LineColToSessionPos(s, line, 0);
  for (int64_t from = 0; from < length; from += kTabSearchUnits) {
    const std::u16string part = GetSessionTextRange(s, start + from, std::min(kTabSearchUnits, length - from));
    if (part.find(u'\t') != std::u16string::npos) return false;
  }
  return true;
}

// Reads units [first, first + count) of a windowed line into its entry, with the margin around.
void ReadWindow(EditorSession* s, int64_t line, ViewportCacheEntry& e, int64_t first, int64_t count) {
  const int64_t from = std::clamp<int64_t>(first - kWindowMargin, 0, e.length);
  const int64_t to = std::clamp<int64_t>(first + std::max<int64_t>(count, 0) + kWindowMargin, from, e.length);
  e.text = GetSessionTextRange(s, LineColToSessionPos(s, line, 0) + from, to - from);
  e.from = from;
}

ViewportCacheEntry& Entry(EditorSession* s, int64_t line) {
  auto& cache = SessionViewportOf(s).ViewportCache;
  auto it = cache.find(line);
  if (it != cache.end()) return it->second;
  ViewportCacheEntry entry;
  const int64_t length = CanWindow(s) ? GetDisplayLineLength(line, s) : 0;
  if (length >= kLongLineUnits && LineHoldsNoTab(s, line, length)) {
    entry.length = length;
    entry.keys[2] = 0;
    ReadWindow(s, line, entry, 0, 0);
  } else {
    entry.text = GetDisplayLineText(line, s);
    entry.keys[2] = entry.text.find(u'\t') != std::u16string::npos ? 1 : 0;
  }
  const int64_t units = entry.length >= 0 ? entry.length : int64_t(entry.text.size());
  entry.keys[0] = units * std::max<int64_t>(1, G_CharWidth);
  entry.keys[1] = -1;  // the severity is found when it is first asked for: only a log's rows show it
  return cache.emplace(line, std::move(entry)).first->second;
}

}  // namespace

const std::u16string& GetViewportLineText(EditorSession* s, int64_t line, int64_t* width) {
  static const std::u16string kNone;
  if (width) *width = 0;
  if (!LineInView(s, line)) return kNone;
  TrimViewportCache(s);
  ViewportCacheEntry& e = Entry(s, line);
  if (e.length >= 0) {
    e.text = GetDisplayLineText(line, s);
    e.from = 0;
    e.length = -1;
  }
  if (width) *width = e.keys[0];
  return e.text;
}

ViewportLineWindow GetViewportLineWindow(EditorSession* s, int64_t line, int64_t first, int64_t count) {
  static const std::u16string kNone;
  ViewportLineWindow w;
  w.text = &kNone;
  if (!LineInView(s, line)) return w;
  TrimViewportCache(s);
  ViewportCacheEntry* e = &Entry(s, line);
  if (e->length >= 0) {
    const int64_t from = std::clamp<int64_t>(first, 0, e->length);
    const int64_t to = std::clamp<int64_t>(from + std::max<int64_t>(count, 0), from, e->length);
    if (from < e->from || to > e->from + int64_t(e->text.size())) {
      // A part is read from the text as it is now: an entry an edit left behind is read anew
      // (whole or windowed) rather than pieced together from two texts.
      if (GetDisplayLineLength(line, s) != e->length) {
        SessionViewportOf(s).ViewportCache.erase(line);
        e = &Entry(s, line);
      }
      if (e->length >= 0) ReadWindow(s, line, *e, from, to - from);
    }
  }
  w.text = &e->text;
  if (e->length < 0) {
    w.length = int64_t(e->text.size());
    return w;
  }
  w.from = e->from;
  w.length = e->length;
  w.windowed = true;
  return w;
}

bool IsLongLineWindowed(EditorSession* s, int64_t line) {
  if (!LineInView(s, line)) return false;
  TrimViewportCache(s);
  return Entry(s, line).length >= 0;
}

std::u16string ViewportLineHead(EditorSession* s, int64_t line, int64_t maxUnits) {
  if (!LineInView(s, line) || maxUnits < 1) return {};
  TrimViewportCache(s);
  const ViewportCacheEntry& e = Entry(s, line);
  // The cached text when it holds the whole head: the line itself, or a window from its start
  // at least that long (a shorter window would cut the head short).
  const bool wholeHead = e.length < 0 || (e.from == 0 && (int64_t(e.text.size()) >= maxUnits ||
                                                           int64_t(e.text.size()) >= e.length));
  if (wholeHead) return e.text.substr(0, size_t(maxUnits));
  return GetSessionLineHead(s, line, maxUnits);
}

int64_t LookupViewportLineCache(EditorSession* s, int64_t line) {
  if (!LineInView(s, line)) return 0;
  TrimViewportCache(s);
  ViewportCacheEntry& e = Entry(s, line);
  if (e.keys[1] < 0 && G_ViewDataToolsSlots.detectLineLogLevel)
    e.keys[1] = G_ViewDataToolsSlots.detectLineLogLevel(e.length < 0 || e.from == 0 ? e.text
                                                       : GetSessionLineHead(s, line, kSniffedLineUnits));
  if (e.keys[1] < 0) e.keys[1] = 0;
  return e.keys[1];
}

int LookupViewportLineHasTab(EditorSession* s, int64_t line) {
  if (!LineInView(s, line)) return 0;
  TrimViewportCache(s);
  return Entry(s, line).keys[2] ? 1 : 0;
}

namespace {

// A word start found in windows around the column: `step` answers for a window (its text and
// the column inside it) and `settled` says whether that answer cannot change with a wider one.
template <class Step, class Settled>
int64_t WordStartInWindows(EditorSession* s, int64_t line, int64_t column, Step step, Settled settled) {
  if (GetDisplayLineLength(line, s) < kLongLineUnits || !LineInView(s, line)) {
    const std::u16string text = GetDisplayLineText(line, s);
    return step(std::u16string_view(text), column);
  }
  for (int64_t reach = 4096;; reach *= 4) {
    const ViewportLineWindow w = GetViewportLineWindow(s, line, column - reach, 2 * reach);
    const int64_t inside = step(std::u16string_view(*w.text), column - w.from);
    const int64_t found = inside < 0 ? -1 : inside + w.from;
    const bool whole = w.from == 0 && w.from + int64_t(w.text->size()) >= w.length;
    if (whole || settled(found, w)) return found;
  }
}

}  // namespace

int64_t NextWordStartInLine(EditorSession* s, int64_t line, int64_t column) {
  return WordStartInWindows(
      s, line, column, [](std::u16string_view text, int64_t at) { return FindNextWordStart(text, at); },
      [](int64_t found, const ViewportLineWindow& w) {
        const int64_t end = w.from + int64_t(w.text->size());
        return end >= w.length || (found >= 0 && found < end);
      });
}

int64_t PrevWordStartInLine(EditorSession* s, int64_t line, int64_t column) {
  return WordStartInWindows(
      s, line, column, [](std::u16string_view text, int64_t at) { return FindPrevWordStart(text, at); },
      [](int64_t found, const ViewportLineWindow& w) { return w.from == 0 || found > w.from; });
}

void WordRunInLongLine(EditorSession* s, int64_t line, int64_t column, int64_t* from, int64_t* to) {
  *from = *to = 0;
  if (!LineInView(s, line)) return;
  for (int64_t reach = 4096;; reach *= 4) {
    const ViewportLineWindow w = GetViewportLineWindow(s, line, column - reach, 2 * reach);
    const std::u16string_view text(*w.text);
    const int64_t n = int64_t(text.size());
    if (w.length < 1 || n < 1) return;
    const int64_t at = std::clamp<int64_t>(column, 0, w.length - 1) - w.from;
    const int cls = GetCharClassAt(text, at);
    int64_t first = at, last = at + 1;
    while (first > 0 && GetCharClassAt(text, first - 1) == cls) --first;
    while (last < n && GetCharClassAt(text, last) == cls) ++last;
    // Settled when the run ends inside the window or at the line's own edges.
    if ((first > 0 || w.from == 0) && (last < n || w.from + n >= w.length)) {
      *from = w.from + first;
      *to = w.from + last;
      return;
    }
  }
}

bool IsLongLineKnownTabFree(EditorSession* s, int64_t line) {
  if (!s) return false;
  const SessionViewport& v = SessionViewportOf(s);
  if (v.tabFreeLine == line && v.tabFreeGeneration == s->text.generation) return true;
  const auto it = v.ViewportCache.find(line);
  return it != v.ViewportCache.end() && it->second.length >= 0 && v.cacheRevision == s->serials.textRevision;
}

namespace {

// The last edit noted, with the identity of its session (a freed one's never answers for another).
struct NotedEdit {
  const EditorSession* session = nullptr;
  int64_t serialA = 0, serialB = 0;
  LineEdit edit;
} g_notedEdit;

}  // namespace

void NoteLineEdit(EditorSession* s, LineEdit edit, bool inLine, bool wasTabFree) {
  if (!s) return;
  edit.after = s->text.generation;
  SessionViewportOf(s).tabFreeLine = inLine && wasTabFree ? edit.line : -1;
  SessionViewportOf(s).tabFreeGeneration = inLine && wasTabFree ? edit.after : -1;
  g_notedEdit = inLine ? NotedEdit{s, s->serials.serialA, s->serials.serialB, edit} : NotedEdit{};
}

bool LastLineEdit(EditorSession* s, LineEdit* edit) {
  const NotedEdit& n = g_notedEdit;
  if (!s || n.session != s || n.serialA != s->serials.serialA || n.serialB != s->serials.serialB ||
      n.edit.after != s->text.generation)
    return false;
  if (edit) *edit = n.edit;
  return true;
}

namespace {

// True when the columns of the line need no walk: a long line of the screen without a tab.
bool LongLineWithoutTabs(EditorSession* s, int64_t line) {
  return GetDisplayLineLength(line, s) >= kLongLineUnits && LineInView(s, line) && !LookupViewportLineHasTab(s, line);
}

// The whole text for a walk over its columns: a long line of the screen is the cache's (with
// tabs it is kept whole), a shorter one is read into `scratch`.
const std::u16string& TextForColumns(EditorSession* s, int64_t line, std::u16string& scratch) {
  if (GetDisplayLineLength(line, s) >= kLongLineUnits && LineInView(s, line)) return GetViewportLineText(s, line);
  scratch = GetDisplayLineText(line, s);
  return scratch;
}

}  // namespace

int64_t LineBufferToVisualColumn(EditorSession* s, int64_t line, int64_t column) {
  if (LongLineWithoutTabs(s, line)) return std::max<int64_t>(column, 0);
  std::u16string scratch;
  return BufferColToVisualCol(TextForColumns(s, line, scratch), column, G_TabSize);
}

int64_t LineVisualToBufferColumn(EditorSession* s, int64_t line, int64_t visual) {
  if (LongLineWithoutTabs(s, line)) return std::max<int64_t>(visual, 0);
  std::u16string scratch;
  return VisualColToBufferCol(TextForColumns(s, line, scratch), visual, G_TabSize);
}

void TrimViewportCache(EditorSession* s) {
  if (!s) return;
  SessionViewport& v = SessionViewportOf(s);
  const int64_t revision = s->serials.textRevision;
  if (IsWordWrapActive(s)) {
    if (v.cacheRevision == revision) return;
    v.ViewportCache.clear();
    v.windowStart = -1;
    v.windowSize = 0;
    v.cacheRevision = revision;
    return;
  }
  if (G_VisibleRows < 1) G_VisibleRows = 1;
  const int64_t top = PaneStateOf(s).TopLineValue, rows = G_VisibleRows;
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
