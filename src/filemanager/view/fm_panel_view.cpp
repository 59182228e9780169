// The panel view's state and input; see fm_panel_view.h.
#include "filemanager/view/fm_panel_view.h"

#include <algorithm>
#include <cstdlib>

#include "core/text/text_utf.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/window/fm_settings.h"

namespace {

// Turns mouse, wheel and key events into changes of a panel view's scroll position, cursor, marks
// and column widths, and works out the geometry that painting and hit-testing share.
// FilePanelHandleEvent passes each event to a helper, which changes the view and then asks for a
// redraw. New rows go through RowsChanged, which refits marks, cursor and scroll position to the
// new count. A drag spans several events: the press stores its start values in the view, the moves
// compute from those, and the release ends it.
int64_t Rows(const FmPanelView& v) { return int64_t(v.Entries.size()); }

void Redraw(FmPanelView& v) {
  if (v.Redraw) v.Redraw(v);
}

// The largest TopIndex that still fills the view: 100 rows with 20 visible give 80, and 0 when all
// rows fit.
int64_t MaxTop(const FmPanelView& v) { return std::max<int64_t>(0, Rows(v) - FilePanelVisibleRows(v)); }

// Which of the first three column edges x is on (-1 none).
int EdgeAt(const FmPanelView& v, int64_t x) {
  int64_t xs[4], ws[4];
  FilePanelColumnLayout(v, xs, ws);
  const int64_t tolerance = FM_ScaleX(4);
  // The fourth column's right edge is not tested, so that column cannot be resized by dragging.
  for (int i = 0; i < 3; ++i)
    if (std::llabs(x - (xs[i] + ws[i])) <= tolerance) return i;
  return -1;
}

void LeftDown(FmPanelView& v, int64_t x, int64_t y) {
  const int64_t n = Rows(v), vis = FilePanelVisibleRows(v);
  // The scroll bar's strip is tested before the header and the rows, so a column edge or a row
  // lying under it gets no click.
  if (x >= v.CanvasWidth - v.ScrollBarWidth) {
    FmThumb t;
    if (y < v.HeaderHeight || !FilePanelThumb(v, false, t)) return;
    if (y >= t.y && y <= t.y + t.height) {
      v.ThumbDragging = true;
      v.DragStartY = y;
      v.DragStartTop = v.TopIndex;
      return;
    }
    // A click on the track beside the thumb scrolls one screenful towards the click and leaves the
    // cursor where it is.
    v.TopIndex = y < t.y ? std::max<int64_t>(0, v.TopIndex - vis) : std::min(MaxTop(v), v.TopIndex + vis);
    Redraw(v);
    return;
  }
  if (y < v.HeaderHeight) {
    const int edge = EdgeAt(v, x);
    if (edge >= 0) {
      v.ColumnResizing = true;
      v.ResizeColumn = edge;
      // MouseMove works from this start position and width, not from the previous move, so
      // rounding errors do not add up during a drag.
      v.ResizeStartX = x;
      v.ResizeStartWidth = v.Columns[edge].Width;
      v.MouseShape = FmShape_ResizeColumn;
      return;
    }
    if (!v.OnHeaderClick) return;
    int64_t xs[4], ws[4];
    FilePanelColumnLayout(v, xs, ws);
    int64_t column = 0;
    for (int i = 0; i < 4; ++i)
      if (xs[i] <= x && x < xs[i] + ws[i]) {
        column = i;
        break;
      }
    v.OnHeaderClick(v, column);
    return;
  }
  if (v.RowHeight < 1) return;
  const int64_t row = v.TopIndex + (y - v.HeaderHeight) / v.RowHeight;
  // The blank area below the last row gives a row of n or more and is ignored.
  if (row < 0 || row >= n) return;
  v.CursorIndex = row;
  Redraw(v);
  if (v.OnRowClick) v.OnRowClick(v, row);
}

void MouseMove(FmPanelView& v, int64_t x, int64_t y) {
  if (v.ColumnResizing) {
    v.MouseShape = FmShape_ResizeColumn;
    // The mouse distance is in device pixels and the stored width is unscaled: at double scale, a
    // column of 200 dragged by 30 becomes 215.
    v.Columns[v.ResizeColumn].Width = ClampFmColumnWidth(v.ResizeStartWidth + FM_UnscaleX(x - v.ResizeStartX));
    Redraw(v);
    return;
  }
  v.MouseShape = y < v.HeaderHeight && EdgeAt(v, x) >= 0 ? FmShape_ResizeColumn : FmShape_Default;
  FmThumb t;
  // The thumb is measured again on each move, as rows or canvas size may have changed since the
  // press; without a thumb the move does nothing.
  if (!v.ThumbDragging || !FilePanelThumb(v, false, t)) return;
  const int64_t track = v.CanvasHeight - v.HeaderHeight;
  const int64_t range = track - t.height;
  if (range <= 0) return;
  const int64_t n = Rows(v), vis = FilePanelVisibleRows(v);
  // Pixels become rows in the proportion of hidden rows to free track. With 100 rows, 20 visible,
  // a track of 400 and a thumb of 80, the range is 320, so 40 pixels move 40 * 80 / 320 = 10 rows.
  v.TopIndex = std::clamp(v.DragStartTop + (y - v.DragStartY) * (n - vis) / range, int64_t(0), MaxTop(v));
  Redraw(v);
}

void KeyDown(FmPanelView& v, int64_t key) {
  const int64_t n = Rows(v), vis = FilePanelVisibleRows(v);
  int64_t& c = v.CursorIndex;
  switch (key) {
    case FmKey_Up:
      if (c <= 0) return;
      --c;
      break;
    case FmKey_Down:
      if (c + 1 >= n) return;
      ++c;
      break;
    case FmKey_PageUp: c = std::max<int64_t>(0, c - vis); break;
    // The outer max matters for an empty list, where n - 1 is -1.
    case FmKey_PageDown: c = std::max<int64_t>(0, std::min(n - 1, c + vis)); break;
    case FmKey_Home: c = 0; break;
    case FmKey_End: c = std::max<int64_t>(0, n - 1); break;
    case FmKey_Space:
    case FmKey_Insert:
      // Marking also steps the cursor down, so repeated presses mark a run of rows; on the last
      // row the cursor stays.
      if (c < 0 || c >= n) return;
      ToggleMark(v.Marks, c);
      if (c + 1 < n) ++c;
      break;
    default: return;
  }
  FilePanelEnsureCursorVisible(v);
  Redraw(v);
}

}  // namespace

void InitFilePanelView(FmPanelView& v, int64_t canvas, int64_t window) {
  // This clears the callbacks too, so Redraw and the On... handlers have to be installed after
  // this call.
  v = FmPanelView();
  v.Canvas = canvas;
  v.Window = window;
  v.Columns[0] = {u"Name", 200, 0};
  v.Columns[1] = {u"Ext", 50, 0};
  v.Columns[2] = {u"Size", 80, 1};
  v.Columns[3] = {u"Date", 130, 0};
  ResizeMarks(v.Marks, 0);
  v.RowHeight = FM_ScaleY(20);
  v.HeaderHeight = FM_ScaleY(24);
  v.ScrollBarWidth = FM_ScaleX(14);
}

void SetFilePanelTextHeight(FmPanelView& v, int64_t t) {
  v.RowHeight = std::max(t + FM_ScaleY(6), FM_ScaleY(16) + FM_ScaleY(4));
  v.HeaderHeight = t + FM_ScaleY(8);
}

namespace {

void RowsChanged(FmPanelView& v, int64_t cursor = -1) {
  ResizeMarks(v.Marks, Rows(v));
  if (cursor >= 0) v.CursorIndex = cursor;
  // The order of these two checks matters: with no rows the first sets -1 and the second brings it
  // back to 0.
  if (v.CursorIndex >= Rows(v)) v.CursorIndex = Rows(v) - 1;
  if (v.CursorIndex < 0) v.CursorIndex = 0;
  FilePanelEnsureCursorVisible(v);
  Redraw(v);
}

}  // namespace

void FilePanelSetEntries(FmPanelView& v, const FmRowList& entries, std::u16string_view message) {
  v.Entries.clear();
  // The old keys describe the old rows; without keys, type-ahead reads the names.
  v.TypeAheadKeys = nullptr;
  v.Message = std::u16string(message);
  if (message.empty()) v.Entries = entries;
  RowsChanged(v);
}

void FilePanelTakeEntries(FmPanelView& v, FmRowList entries, const std::function<int64_t(const FmPanelView&)>& cursorRow,
                          FmTypeAheadKeys keys) {
  v.Message.clear();
  v.Entries = std::move(entries);
  v.TypeAheadKeys = keys && keys->size() == v.Entries.size() ? std::move(keys) : nullptr;
  // The address is taken after the move, so it is that of the rows now held;
  // FilePanelTypeAheadKeys compares it to notice when Entries has since been given other rows.
  v.TypeAheadKeysOf = &v.Entries.Rows();
  // The callback runs once the rows are in, so it can search them with FilePanelFindName, whose -1
  // becomes row 0. The marks are resized only afterwards, so it must not rely on them.
  RowsChanged(v, cursorRow ? std::max<int64_t>(0, cursorRow(v)) : -1);
}

std::u16string FmShownName(std::string_view name) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const std::u16string text = Utf8ToUtf16(name);
  // The empty test comes first because front() and back() need at least one character.
  if (name.empty() || (!blank(name.front()) && !blank(name.back()))) return text;
  return u"\"" + text + u"\"";
}

const std::vector<uint64_t>* FilePanelTypeAheadKeys(const FmPanelView& v) {
  const bool current = v.TypeAheadKeys && v.TypeAheadKeysOf == &v.Entries.Rows() && v.TypeAheadKeys->size() == v.Entries.size();
  return current ? v.TypeAheadKeys.get() : nullptr;
}

int64_t FilePanelVisibleRows(const FmPanelView& v) {
  // Answering 1 before the canvas has a size keeps callers free of a division by zero and lets
  // paging still move.
  if (v.RowHeight < 1 || v.CanvasHeight <= 0) return 1;
  const int64_t room = std::max(v.CanvasHeight - v.HeaderHeight, v.RowHeight);
  // A partly visible last row does not count: 406 pixels of room at 20 per row give 20.
  return std::max<int64_t>(1, room / v.RowHeight);
}

void FilePanelEnsureCursorVisible(FmPanelView& v) {
  const int64_t n = Rows(v);
  if (n == 0) {
    v.TopIndex = 0;
    return;
  }
  const int64_t vis = FilePanelVisibleRows(v);
  v.CursorIndex = std::clamp(v.CursorIndex, int64_t(0), n - 1);
  if (v.CursorIndex < v.TopIndex) v.TopIndex = v.CursorIndex;
  // Scrolls only as far as needed: with 20 visible rows and the top at 10, a cursor at 45 moves
  // the top to 26.
  if (v.CursorIndex >= v.TopIndex + vis) v.TopIndex = v.CursorIndex - vis + 1;
  v.TopIndex = std::clamp(v.TopIndex, int64_t(0), std::max<int64_t>(0, n - vis));
}

void FilePanelSetCursor(FmPanelView& v, int64_t row) {
  const int64_t n = Rows(v);
  v.CursorIndex = n == 0 ? 0 : std::clamp(row, int64_t(0), n - 1);
  FilePanelEnsureCursorVisible(v);
  Redraw(v);
}

int FilePanelEntryAt(const FmPanelView& v, int64_t row, FmEntry* out) {
  if (!out || row < 0 || row >= Rows(v)) return 0;
  *out = v.Entries[size_t(row)];
  return 1;
}

// Compares bytes exactly, case included, and returns the first match.
int64_t FilePanelFindName(const FmPanelView& v, std::string_view name) {
  if (name.empty()) return -1;
  for (size_t i = 0; i < v.Entries.size(); ++i)
    if (v.Entries[i].Name == name) return int64_t(i);
  return -1;
}

void FilePanelSetActive(FmPanelView& v, bool active) {
  v.Active = active;
  Redraw(v);
}

void FilePanelGetColumnWidths(const FmPanelView& v, int64_t widths[4]) {
  for (int i = 0; i < 4; ++i) widths[i] = v.Columns[i].Width;
}

void FilePanelSetColumnWidths(FmPanelView& v, const int64_t* widths, size_t count) {
  // Fewer than four widths change nothing, rather than setting some of the columns.
  if (!widths || count < 4) return;
  for (int i = 0; i < 4; ++i) v.Columns[i].Width = ClampFmColumnWidth(widths[i]);
  Redraw(v);
}

void FilePanelColumnLayout(const FmPanelView& v, int64_t xs[4], int64_t ws[4]) {
  int64_t x = 0;
  for (int i = 0; i < 4; ++i) {
    xs[i] = x;
    ws[i] = FM_ScaleX(ClampFmColumnWidth(v.Columns[i].Width));
    x += ws[i];
  }
}

bool FilePanelThumb(const FmPanelView& v, bool lowered, FmThumb& thumb) {
  const int64_t n = Rows(v), vis = FilePanelVisibleRows(v);
  if (n <= vis) return false;
  const int64_t track = v.CanvasHeight - v.HeaderHeight;
  // The floor keeps the thumb large enough to grab in a long folder, where the proportional height
  // would shrink towards nothing.
  thumb.height = std::max(track * vis / n, FM_ScaleY(16));
  // The early return above guarantees that n - vis is positive. With a header of 24, a track of
  // 400, a thumb of 80 and the top at 40 of 80, y is 24 + 320 * 40 / 80 = 184.
  thumb.y = v.HeaderHeight + (track - thumb.height) * v.TopIndex / (n - vis);
  if (lowered && thumb.y + thumb.height > v.CanvasHeight) thumb.y = v.CanvasHeight - thumb.height;
  return true;
}

void FilePanelHandleEvent(FmPanelView& v, int kind, int64_t x, int64_t y, int64_t detail) {
  switch (kind) {
    case FmView_Wheel:
      if (detail == 0) return;
      // One notch scrolls three rows. The cursor stays on its row and may leave the view until a
      // cursor key brings it back.
      v.TopIndex = std::clamp(v.TopIndex - 3 * detail, int64_t(0), MaxTop(v));
      Redraw(v);
      return;
    case FmView_LeftDown: LeftDown(v, x, y); return;
    case FmView_LeftDoubleClick: {
      if (y < v.HeaderHeight || v.RowHeight < 1) return;
      const int64_t row = v.TopIndex + (y - v.HeaderHeight) / v.RowHeight;
      if (row < 0 || row >= Rows(v)) return;
      v.CursorIndex = row;
      Redraw(v);
      if (v.OnRowActivate) v.OnRowActivate(v, row);
      return;
    }
    case FmView_LeftUp:
      if (v.ColumnResizing) {
        // Cleared before the callback, so the handler sees the drag as ended and the widths as
        // final.
        v.ColumnResizing = false;
        v.MouseShape = FmShape_Default;
        if (v.OnColumnsResized) v.OnColumnsResized(v);
      }
      v.ThumbDragging = false;
      Redraw(v);
      return;
    case FmView_MouseMove: MouseMove(v, x, y); return;
    case FmView_KeyDown: KeyDown(v, detail); return;
    default: return;
  }
}

std::u16string FitTextToWidth(std::u16string_view text, int64_t maxWidth,
                              const std::function<int64_t(std::u16string_view)>& measure) {
  if (maxWidth <= 0) return {};
  if (measure(text) <= maxWidth) return std::u16string(text);
  const int64_t dots = measure(u"...");
  // With no room for anything beside the dots, a single "." is returned without being measured.
  if (dots >= maxWidth) return u".";
  const int64_t room = maxWidth - dots;
  // The longest prefix of whole characters that fits: bisection over character boundaries.
  std::vector<size_t> ends;  // ends[k] = code units in the first k characters
  ends.reserve(text.size() + 1);
  ends.push_back(0);
  for (size_t i = 0; i < text.size();) {
    // An unpaired surrogate counts as one character, so malformed text still advances the loop.
    const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    i += pair ? 2 : 1;
    ends.push_back(i);
  }
  size_t lo = 0, hi = ends.size() - 1;  // the prefix of lo characters fits (0 always does)
  while (lo < hi) {
    // Rounding up guarantees progress: with lo 3 and hi 4, rounding down would test 3 again
    // without end. The search relies on longer prefixes never measuring narrower.
    const size_t mid = (lo + hi + 1) / 2;
    if (measure(text.substr(0, ends[mid])) <= room) lo = mid;
    else hi = mid - 1;
  }
  return std::u16string(text.substr(0, ends[lo])) + u"...";
}

std::u16string FmSizeText(const FmEntry& e) {
  if (e.IsParent) return {};
  // Tested before IsDir, so an entry flagged as both shows as a link.
  if (e.IsLink) return u"<LINK>";
  if (e.IsDir) return u"<DIR>";
  return Utf8ToUtf16(std::to_string(e.Size));
}
