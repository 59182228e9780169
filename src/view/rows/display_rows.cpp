// Display rows under wrap, grids and filters; see display_rows.h.
#include "view/rows/display_rows.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/editor_session.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_text.h"
#include "view/rows/line_value_blocks.h"
#include "view/rows/row_mappings.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"
#include "view/rows/word_wrap.h"
#include "tabular/state/table_state.h"
#include "logs/levels/session_log_levels.h"
#include "search/state/line_filter_state.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"

// Per-line values of one session, made on demand (EditorSession::view::rowIndex).
struct DisplayRowIndex {
  // Everything the cached values are checked against. Values are reused while a freshly built key
  // equals the stored one, so a new setting that changes row counts needs a field here.
  struct Key {
    uint64_t cacheGeneration = 0;
    int64_t textGeneration = -1, lineCount = -1, mode = -1, width = -1, tabSize = -1;
    int64_t filterApplies = 0, filterSize = 0, filterRevision = 0, filterVisible = 0;
    // Compared as an address and not read through, so it may outlive the line map it came from.
    const void* filterData = nullptr;
    bool operator==(const Key&) const = default;
  };
  struct Values {
    bool valid = false;
    Key key;
    // One value per line, indexed by line number; a hidden line keeps its place with the value 0.
    LineValueBlocks blocks;
  };
  Values rows[2];   // display rows of each line, per pane
  Values lengths;   // length of each line
};

namespace {

// Part of each key, so raising it makes the stored values of all sessions stale at once without
// visiting them.
uint64_t g_rowCacheGeneration = 1;
constexpr int64_t kChunkLines = 4096;
// 4,194,304 code units. Together with the line limit it bounds how much text one read copies; a
// single longer line can still exceed it.
constexpr int64_t kChunkUnits = 4 << 20;

bool SideBySideDiffActive() {
  const auto& hook = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  return hook && hook();
}

bool CsvGridShown(EditorSession* s) {
  const auto& hook = Document_Core::G_DocumentHooks.isCsvGridView;
  return (hook && hook(s)) || ShownRecordGrid(s) != kNoGrid;
}

bool FilterProjection(EditorSession* s) {
  return G_ViewTabularSlots.filterProjectionActive && G_ViewTabularSlots.filterProjectionActive(s);
}

// Without a session the filter counts as off, so callers may test it before their own null check.
bool LevelFilterOn(const EditorSession* s) { return s && SessionLogLevelsOf(s).levelFilterActive; }

DisplayRowIndex::Key KeyFor(EditorSession* s, int64_t width, bool rows) {
  DisplayRowIndex::Key k;
  k.cacheGeneration = g_rowCacheGeneration;
  k.textGeneration = s->text.generation;
  k.lineCount = GetSessionViewLineCount(s);
  // Plain line lengths do not depend on wrap, tab size or filter. Those fields keep their
  // defaults, and changing such a setting leaves the lengths cached.
  if (!rows) return k;
  k.mode = G_WordWrapMode;
  k.width = width;
  k.tabSize = ResolveTabSize(0);
  const SessionLineFilter& f = LineFilterOf(s);
  k.filterApplies = f.filterAsYouType && !f.filterText.empty() && !f.filterState[1];
  // While the filter does not apply, its fields stay at their defaults, so edits to an idle filter
  // cause no recount.
  if (k.filterApplies) {
    k.filterSize = int64_t(f.lineMap.size());
    k.filterRevision = f.filterRevision;
    k.filterVisible = f.visibleCount;
    k.filterData = f.lineMap.data();
  }
  return k;
}

// Calls fn(line, text) for the lines [from, to) of the session's display text, reading the text
// store in chunks rather than line by line. A line longer than a chunk goes to longLine(line)
// instead when the caller gives one (it needs the line's length, not its text).
struct NoLongLineRoad {
  // False means the line was not handled, so it is read as a chunk of its own.
  bool operator()(int64_t) const { return false; }
};
template <class F, class L = NoLongLineRoad>
void ForEachLineText(EditorSession* s, int64_t from, int64_t to, F&& fn, L&& longLine = L{}) {
  to = std::min(to, GetSessionViewLineCount(s));
  if (from >= to) return;
  // These two cases fetch their text line by line through GetDisplayLineText instead of from the
  // piece table, and longLine is not called for them.
  if (SideBySideDiffActive() || IsMappedLargeFile(s)) {
    for (int64_t line = from; line < to; ++line) {
      const std::u16string text = GetDisplayLineText(line, s);
      fn(line, std::u16string_view(text));
    }
    return;
  }
  const Document_Core::PieceTable& pt = s->text;
  const int64_t lineCount = Document_Core::GetLineCount(pt);
  std::vector<int64_t> flat;
  // A long walk asks for very many line starts, so they are copied once into a flat array; short
  // ranges look them up directly.
  if (to - from > 65536) flat = pt.lineStarts.Flat();
  auto startOf = [&](int64_t line) -> int64_t {
    // The line after the last one starts at the end of the text, which gives the last line its
    // end.
    if (line >= lineCount) return pt.length;
    return flat.empty() ? pt.lineStarts[size_t(line)] : flat[size_t(line)];
  };
  std::u16string chunk;
  for (int64_t line = from; line < to;) {
    // Takes up to kChunkLines lines, then halves the span until its text fits kChunkUnits. The
    // halving stops at one line, so the loop always moves forward.
    int64_t last = std::min(to, line + kChunkLines);
    while (last > line + 1 && startOf(last) - startOf(line) > kChunkUnits) last = line + (last - line) / 2;
    // Just a single line can still be over the limit here. When longLine returns true it has
    // delivered that line's value itself, and fn must not run for it too.
    if (last == line + 1 && startOf(last) - startOf(line) > kChunkUnits && longLine(line)) {
      ++line;
      continue;
    }
    const int64_t base = startOf(line);
    chunk.clear();
    Document_Core::AppendTextRange(pt, base, startOf(last) - base, chunk);
    for (int64_t k = line; k < last; ++k) {
      // Offsets are relative to the chunk. The line feed is removed before the carriage return, so
      // "ab\r\n" shrinks from 4 to 3 to 2, and a line that is empty keeps length 0.
      const int64_t b = startOf(k) - base;
      int64_t e = startOf(k + 1) - base;
      if (e > b && chunk[size_t(e - 1)] == u'\n') --e;
      if (e > b && chunk[size_t(e - 1)] == u'\r') --e;
      fn(k, std::u16string_view(chunk).substr(size_t(b), size_t(std::max<int64_t>(0, e - b))));
    }
    line = last;
  }
}

int64_t RowsOfText(std::u16string_view text, int64_t width, int64_t tab) {
  // Without tabs the text is used as it stands and a line within the width needs no segment count.
  // With tabs the expanded text is what wraps, so it has to be built first.
  if (text.find(u'\t') == std::u16string_view::npos) {
    return int64_t(text.size()) <= width ? 1 : CountWrapSegments(text, width);
  }
  return CountWrapSegments(ExpandTabsInLine(text, tab), width);
}

// A line longer than a chunk is counted by the pane's segment cache, which then holds it for
// the rows that show it (one read of the line serves both).
std::vector<int64_t> CountRows(EditorSession* s, int64_t from, int64_t to, int64_t width, int64_t pane) {
  std::vector<int64_t> counts;
  counts.reserve(size_t(std::max<int64_t>(0, to - from)));
  const int64_t tab = ResolveTabSize(0);
  ForEachLineText(
      s, from, to,
      [&](int64_t line, std::u16string_view text) {
        // A hidden line adds 0 rather than being left out, because an entry's position is its line
        // number.
        counts.push_back(IsLineVisibleInFilter(s, line) ? RowsOfText(text, width, tab) : 0);
      },
      [&](int64_t line) {
        counts.push_back(IsLineVisibleInFilter(s, line) ? GetLineWrapSegments(s, line, width, pane) : 0);
        return true;
      });
  return counts;
}

std::vector<int64_t> MeasureLengths(EditorSession* s, int64_t from, int64_t to) {
  std::vector<int64_t> lengths;
  lengths.reserve(size_t(std::max<int64_t>(0, to - from)));
  // Lengths are UTF-16 units of the text as stored, with tabs counted as one.
  ForEachLineText(
      s, from, to, [&](int64_t, std::u16string_view text) { lengths.push_back(int64_t(text.size())); },
      [&](int64_t line) {
        lengths.push_back(GetSessionLineLength(s, line));
        return true;
      });
  return lengths;
}

DisplayRowIndex& IndexOf(EditorSession* s) {
  // The index is created on first use and stays with the session until ResetDisplayRowCaches drops
  // it, so references into it must not be kept across that call.
  if (!ViewLayoutOf(s).rowIndex) ViewLayoutOf(s).rowIndex = std::make_shared<DisplayRowIndex>();
  return *ViewLayoutOf(s).rowIndex;
}

// The row counts of the pane, counted again when their key changed.
const LineValueBlocks& RowCounts(EditorSession* s, int64_t pane, int64_t width) {
  // Each pane has its own slot because the panes can wrap at different widths; with one slot, they
  // would force each other to recount.
  DisplayRowIndex::Values& v = IndexOf(s).rows[pane == 1 ? 1 : 0];
  const DisplayRowIndex::Key key = KeyFor(s, width, true);
  if (!v.valid || !(v.key == key)) {
    v.blocks.Assign(CountRows(s, 0, key.lineCount, width, pane));
    v.key = key;
    v.valid = true;
  }
  return v.blocks;
}

int64_t WrapWidth(EditorSession* s, int64_t pane) { return std::max<int64_t>(1, GetWrapWidthColumns(s, pane)); }

int64_t ActivePane(const EditorSession* s) { return PaneStateOf(s).activePane == 1 ? 1 : 0; }

int64_t LastLineOf(EditorSession* s) {
  const int64_t count = ShownRecordGrid(s) != kNoGrid ? RecordGridRowCount(s) : GetSessionViewLineCount(s);
  return std::max<int64_t>(0, count - 1);
}

void Out(int64_t* p, int64_t v) {
  if (p) *p = v;
}

}  // namespace

int64_t GetLineRowCount(EditorSession* s, int64_t line, int64_t pane) {
  if (!s) return 1;
  // The filter is asked first: a hidden line has 0 rows whether or not wrap is on, while a shown
  // line has at least 1.
  if (!IsLineVisibleInFilter(s, line)) return 0;
  if (!IsWordWrapActive(s) || line < 0 || line >= GetSessionViewLineCount(s)) return 1;
  const int64_t width = GetWrapWidthColumns(s, pane);
  if (width < 1) return 1;
  return std::max<int64_t>(1, GetLineWrapSegments(s, line, width, pane));
}

int64_t GetDisplayLineCount(EditorSession* s, int64_t pane) {
  if (!s) return 1;
  // The order of these cases matters: the level filter wins over a grid, and a grid over word
  // wrap. GetVisualRowInfo follows the same order, so the count and the rows it describes agree.
  // An empty level filter list gives 0 rows.
  if (LevelFilterOn(s)) return int64_t(SessionLogLevelsOf(s).levelFilterLines.size());
  if (CsvGridShown(s)) {
    int64_t rows = 1;
    if (ShownRecordGrid(s) != kNoGrid && !SqlRowMapShown(s)) {
      rows = RecordGridRowCount(s);
    } else if (FilterProjection(s)) {
      rows = TableModeOf(s).CsvFilterRowCount + GridHeaderRowAdded(s);
    } else if (G_ViewTabularSlots.gridVisibleRowCount) {
      rows = G_ViewTabularSlots.gridVisibleRowCount(s) + GridHeaderRowAdded(s);
    } else {
      rows = GetFilterVisibleLineCount(s) + GridHeaderRowAdded(s);
    }
    return std::max<int64_t>(1, rows);
  }
  if (!IsWordWrapActive(s)) {
    if (FilterProjection(s)) return std::max<int64_t>(1, TableModeOf(s).CsvFilterRowCount);
    if (IsLineFilterActive(s)) return GetFilterVisibleLineCount(s);
    return GetSessionViewLineCount(s);
  }
  // Under wrap the total is the sum of the per-line counts, so the first call after a key change
  // walks the whole document and later ones reuse the sums.
  return std::max<int64_t>(1, RowCounts(s, pane, WrapWidth(s, pane)).Sum());
}

int GetVisualRowInfo(EditorSession* s, int64_t row, int64_t* line, int64_t* start, int64_t* length,
                     int64_t* continuation, int64_t pane) {
  // The outputs are cleared first, so each return leaves defined values. The result is 1 when the
  // row exists. Past the end it is 0, with the last shown line and, as start, its text length.
  Out(line, 0);
  Out(start, 0);
  Out(length, 0);
  Out(continuation, 0);
  if (!s) return 0;
  row = std::max<int64_t>(row, 0);
  if (LevelFilterOn(s)) {
    const std::vector<int64_t>& shown = SessionLogLevelsOf(s).levelFilterLines;
    if (shown.empty()) {
      Out(line, -1);
      return 0;
    }
    if (row < int64_t(shown.size())) {
      Out(line, shown[size_t(row)]);
      Out(length, DisplayRowTextLength(s, shown[size_t(row)]));
      return 1;
    }
    Out(line, shown.back());
    Out(start, DisplayRowTextLength(s, shown.back()));
    return 0;
  }
  if (!IsWordWrapActive(s) || CsvGridShown(s)) {
    const int64_t rows = std::max<int64_t>(1, GetDisplayLineCount(s, pane));
    const bool inside = row < rows;
    const int64_t at = inside ? row : rows - 1;
    const int64_t doc = ShownRecordGrid(s) != kNoGrid ? GridViewRowToDocLine(s, at) : CsvViewRowToDocRow(s, at);
    const int64_t textLength = DisplayRowTextLength(s, doc);
    Out(line, doc);
    // An existing row starts at 0 and reports its length. A row past the end reports that same
    // number as its start, which puts the position after the text.
    Out(inside ? length : start, textLength);
    return inside ? 1 : 0;
  }
  const int64_t width = WrapWidth(s, pane);
  int64_t segment = 0;
  const int64_t found = int64_t(RowCounts(s, pane, width).Locate(row, &segment));
  if (found >= GetSessionViewLineCount(s)) {
    const int64_t last = LastLineOf(s);
    Out(line, last);
    Out(start, DisplayRowTextLength(s, last));
    return 0;
  }
  // Must run before the WrapSegment calls below: they take a pane but no line, and so refer to the
  // line last segmented for that pane.
  const int64_t count = GetLineWrapSegments(s, found, width, pane);
  segment = std::clamp<int64_t>(segment, 0, count - 1);
  const int64_t first = WrapSegmentStartAt(pane, segment);
  // A segment ends where the next one starts; the last one ends with the text.
  const int64_t end = segment + 1 < count ? WrapSegmentStartAt(pane, segment + 1) : WrapSegmentTextLength(pane);
  Out(line, found);
  Out(start, first);
  Out(length, std::clamp<int64_t>(end - first, 0, width));
  Out(continuation, segment > 0 ? 1 : 0);
  return 1;
}

namespace {

int64_t ShownDocumentLineAt(EditorSession* s, int64_t row) {
  // Rows of a record grid are not reported as document lines, so the answer there is -1.
  if (!s || ShownRecordGrid(s) != kNoGrid) return -1;
  int64_t line = -1;
  GetVisualRowInfo(s, row, &line, nullptr, nullptr, nullptr, 0);
  return line;
}

}  // namespace

int64_t FirstShownDocumentLine(EditorSession* s) { return ShownDocumentLineAt(s, 0); }
int64_t LastShownDocumentLine(EditorSession* s) { return s ? ShownDocumentLineAt(s, GetDisplayLineCount(s, 0) - 1) : -1; }

int64_t LogicalToVisualRow(EditorSession* s, int64_t line, int64_t column) {
  if (!s) return 0;
  const int64_t count =
      std::max<int64_t>(1, ShownRecordGrid(s) != kNoGrid ? RecordGridRowCount(s) : GetSessionViewLineCount(s));
  line = std::clamp<int64_t>(line, 0, count - 1);
  // A line that the filter hides has no row and is reported as row 0.
  if (LevelFilterOn(s)) return std::max<int64_t>(0, GetLevelFilterRowOfLine(s, line));
  if (!IsWordWrapActive(s)) {
    int64_t row = DocLineToGridRow(s, line);
    // A hidden line has no row of its own, so the row of the visible line found near it is used.
    if (row < 0) row = DocLineToGridRow(s, FindNearestVisibleLine(s, line, -1));
    return std::max<int64_t>(0, row);
  }
  const int64_t pane = ActivePane(s);
  const int64_t width = GetWrapWidthColumns(s, pane);
  const int64_t total = RowCounts(s, pane, std::max<int64_t>(1, width)).SumBefore(size_t(line));
  if (width < 1) return total;
  column = std::clamp<int64_t>(column, 0, DisplayRowTextLength(s, line));
  // Segments this line for the pane before the column is looked up; the clamp keeps the row inside
  // the line's own rows.
  const int64_t segments = GetLineWrapSegments(s, line, width, pane);
  return total + std::clamp<int64_t>(GetWrapSegmentIndex(s, line, column, pane), 0, segments - 1);
}

int VisualToLogicalPosition(EditorSession* s, int64_t row, int64_t column, int64_t* outLine, int64_t* outColumn) {
  column = std::max<int64_t>(column, 0);
  int64_t line = 0, start = 0;
  if (!GetVisualRowInfo(s, row, &line, &start, nullptr, nullptr, 0)) {
    // A row past the end falls back to the last line of the view, not the last line a filter
    // shows, with start at its end.
    line = s ? LastLineOf(s) : 0;
    start = s ? DisplayRowTextLength(s, line) : 0;
  }
  const int64_t lineLength = s ? DisplayRowTextLength(s, line) : 0;
  int64_t position = column;
  if (s && IsWordWrapActive(s)) {
    // A column right of a wrapped row stops at that row's end instead of running into the text of
    // the next row.
    position = std::min(start + column, GetWrapSegmentEnd(s, line, start, ActivePane(s)));
  }
  Out(outLine, line);
  Out(outColumn, std::clamp<int64_t>(position, 0, lineLength));
  return 0;
}

int IsLineShownByLevelFilter(EditorSession* s, int64_t line) {
  if (!LevelFilterOn(s)) return 1;
  const std::vector<int64_t>& shown = SessionLogLevelsOf(s).levelFilterLines;
  // Binary search, so the list must stay in ascending order; the lookups by line further down
  // depend on this too.
  return std::binary_search(shown.begin(), shown.end(), line) ? 1 : 0;
}

int DocumentLinesMayBeHidden(EditorSession* s) {
  // Zero lets callers skip the line-by-line tests. The side-by-side diff and record grids answer 0
  // before any filter is looked at.
  if (!s || SideBySideDiffActive() || ShownRecordGrid(s) != kNoGrid) return 0;
  return LevelFilterOn(s) || IsLineFilterActive(s) || CsvGridShown(s) ? 1 : 0;
}

namespace {

bool LinesMayBeHidden(EditorSession* s) { return DocumentLinesMayBeHidden(s) != 0; }

// The caret's test: the line filter hides its lines from the caret also where the grid shows
// the frozen header as a row of its own.
bool ShownUnderProjection(EditorSession* s, int64_t line) {
  // With the level filter on, its list alone decides. Otherwise the line must pass the line filter
  // and, in a grid, also have a row.
  if (LevelFilterOn(s)) return IsLineShownByLevelFilter(s, line) != 0;
  if (!IsLineVisibleInFilter(s, line)) return false;
  return !CsvGridShown(s) || DocLineToGridRow(s, line) >= 0;
}

}  // namespace

int IsDocumentLineShown(EditorSession* s, int64_t line) {
  if (!s || line < 0 || line >= GetSessionViewLineCount(s)) return 0;
  return !LinesMayBeHidden(s) || ShownUnderProjection(s, line) ? 1 : 0;
}

int64_t ShownDocumentLineFrom(EditorSession* s, int64_t line, int64_t direction) {
  if (!s) return -1;
  const int64_t count = std::max<int64_t>(1, GetSessionViewLineCount(s));
  const int64_t step = direction >= 0 ? 1 : -1;
  if ((step > 0 && line >= count) || (step < 0 && line < 0)) return -1;
  line = std::clamp<int64_t>(line, 0, count - 1);
  if (!LinesMayBeHidden(s)) return line;
  if (LevelFilterOn(s)) {
    // The list is sorted: the first entry at or after the line, or the last one at or before it.
    const std::vector<int64_t>& shown = SessionLogLevelsOf(s).levelFilterLines;
    if (step > 0) {
      const auto it = std::lower_bound(shown.begin(), shown.end(), line);
      return it == shown.end() || *it >= count ? -1 : *it;
    }
    const auto it = std::upper_bound(shown.begin(), shown.end(), line);
    return it == shown.begin() ? -1 : *(it - 1);
  }
  // Other filters have no sorted list here, so lines are tested one at a time, starting with the
  // given line itself.
  for (int64_t l = line; l >= 0 && l < count; l += step)
    if (ShownUnderProjection(s, l)) return l;
  return -1;
}

int64_t NearestShownDocumentLine(EditorSession* s, int64_t line, int64_t direction) {
  const int64_t found = ShownDocumentLineFrom(s, line, direction);
  // Turns round when nothing is shown in the preferred direction, so -1 means that neither
  // direction has a shown line.
  return found >= 0 ? found : ShownDocumentLineFrom(s, line, direction >= 0 ? -1 : 1);
}

int64_t GetLevelFilterRowOfLine(EditorSession* s, int64_t line) {
  if (!LevelFilterOn(s)) return line;
  const std::vector<int64_t>& shown = SessionLogLevelsOf(s).levelFilterLines;
  const auto it = std::lower_bound(shown.begin(), shown.end(), line);
  // lower_bound gives the next shown line when this one is hidden, so the equality test is needed
  // before its position counts as a row.
  return it != shown.end() && *it == line ? int64_t(it - shown.begin()) : -1;
}

int64_t GetLongestLineLength(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  if (IsMappedLargeFile(s)) {
    // Just the lines around the top of the view are measured, so the result for a mapped file can
    // change as it scrolls. If they give no length, the session's text column count is used.
    const int64_t top = std::max<int64_t>(0, PaneStateOf(s).TopLineValue);
    int64_t last = top + std::max<int64_t>(1, G_VisibleRows) + 64;
    // A hint of the range: while the index grows it reads only known lines, never scanning on.
    const int64_t known = LargeFile_Buffer::KnownLineCount(s->largeIndex);
    if (known >= 0) last = std::min(last, known - 1);
    int64_t longest = 0;
    for (int64_t line = top; line <= last; ++line)
      longest = std::max(longest, GetSessionLineLength(s, line));
    return longest >= 1 ? longest : GetSessionTextColumns(s);
  }
  // The side-by-side diff scrolls over the wider of its two files.
  if (SideBySideDiffActive() && G_ViewSearchSlots.sideBySideMaxRowWidth) return G_ViewSearchSlots.sideBySideMaxRowWidth();
  DisplayRowIndex::Values& v = IndexOf(s).lengths;
  const DisplayRowIndex::Key key = KeyFor(s, 0, false);
  if (SideBySideDiffActive() || !v.valid || !(v.key == key)) {
    v.blocks.Assign(MeasureLengths(s, 0, key.lineCount));
    v.key = key;
    // The key holds nothing about the diff, so lengths measured during one are not marked valid;
    // otherwise they could be reused after it closes.
    v.valid = !SideBySideDiffActive();
  }
  return v.blocks.Max();
}

// Carries the cached values across an edit by replacing the entries of the changed lines, which
// avoids recounting the document. It has to be called after the edit, since the line count and the
// new keys are read from the session as it now is.
void NoteTextEdit(EditorSession* s, int64_t generationBefore, int64_t firstLine, int64_t removedLines,
                  int64_t insertedLines) {
  if (!s || !ViewLayoutOf(s).rowIndex) return;
  DisplayRowIndex& index = *ViewLayoutOf(s).rowIndex;
  const int64_t lines = GetSessionViewLineCount(s);
  firstLine = std::max<int64_t>(firstLine, 0);
  removedLines = std::max<int64_t>(removedLines, 0);
  insertedLines = std::max<int64_t>(insertedLines, 0);
  auto follow = [&](DisplayRowIndex::Values& v, const DisplayRowIndex::Key& now, auto&& recount) {
    if (!v.valid) return;
    // Rebuilds the key the cache should have had just before the edit. With 100 lines now, 3
    // inserted and 1 removed, there were 98.
    DisplayRowIndex::Key before = now;
    before.textGeneration = generationBefore;
    before.lineCount = lines - insertedLines + removedLines;
    // Any other difference, such as a changed filter or an edit not reported here, means the old
    // entries cannot be trusted. They are dropped and counted again on next use.
    if (!(v.key == before) || firstLine + insertedLines > lines || firstLine + removedLines > before.lineCount) {
      v.valid = false;
      return;
    }
    // The recount is passed as a callable and runs here, after the checks, so a dropped cache
    // costs no text reads. The new key is stored once the entries match the edited text.
    v.blocks.Splice(size_t(firstLine), size_t(removedLines), recount());
    v.key = now;
  };
  for (int64_t pane : {0, 1}) {
    DisplayRowIndex::Values& v = index.rows[pane];
    if (!v.valid) continue;
    const int64_t width = v.key.width;
    // The remaining entries were counted at the stored width, so they can be kept only while the
    // pane still wraps at it.
    if (!IsWordWrapActive(s) || WrapWidth(s, pane) != width) {
      v.valid = false;
      continue;
    }
    follow(v, KeyFor(s, width, true), [&] { return CountRows(s, firstLine, firstLine + insertedLines, width, pane); });
  }
  // Lengths do not depend on wrap, so they are carried over even when both panes' row counts were
  // dropped.
  follow(index.lengths, KeyFor(s, 0, false), [&] { return MeasureLengths(s, firstLine, firstLine + insertedLines); });
}

// Nothing is freed or counted here; each session notices the new number when its key is next
// compared.
void InvalidateRowCaches() { ++g_rowCacheGeneration; }

void InvalidateViewWrapCaches() {
  InvalidateRowCaches();
  InvalidateWrapSegmentCaches();
}

void ResetDisplayRowCaches(EditorSession* s) {
  // Frees this session's index altogether, unlike the calls above, which leave old values in place
  // until they are replaced.
  if (s) ViewLayoutOf(s).rowIndex.reset();
  InvalidateWrapSegmentCaches();
}
