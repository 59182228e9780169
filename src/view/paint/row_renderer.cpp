// The row renderer's layout; see row_renderer.h.
#include "view/paint/row_renderer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/document/app_helpers.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/session/session_line_head.h"
#include "core/document/settings_record.h"
#include "view/grid/csv_row_layout.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/paint/draw_list.h"
#include "view/grid/grid_columns.h"
#include "view/highlight/highlight_state.h"
#include "view/find/line_find_matches.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/highlight/token_colors.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_lines.h"
#include "view/rows/word_wrap.h"
#include "search/state/line_filter_state.h"
#include "search/state/find_marks_state.h"
#include "search/state/find_texts_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

constexpr int64_t kWhite = 0xFFFFFF;
constexpr int64_t kBookmarkBlue = 32 | (96 << 8) | (208 << 16);
constexpr int64_t kRuleIconRed = 204;

int64_t Lh() { return std::max<int64_t>(1, G_LineHeight); }
int64_t Cw() { return std::max<int64_t>(1, G_CharWidth); }

const std::u16string kNoText;

// Everything a row needs to know about the line it shows.
struct RowView {
  int64_t line = 0, segmentStart = 0, continuation = 0;
  // The line's display text: the viewport cache's own (a line of millions of characters is
  // not copied for each of its rows); empty for a grid row. A long line without tabs gives only
  // a window of itself (`windowed`): units [textFrom, textFrom + text->size()) of `length`.
  const std::u16string* text = &kNoText;
  int64_t textFrom = 0, length = 0;
  bool windowed = false;
  bool tabs = false;  // the text holds a tab: its visual columns differ from its buffer columns
  std::u16string slice;
  std::u16string head;  // a table row's text when only the head of a very long line is read
  int64_t startColumn = 0;
  int64_t lineStart = 0, lineEnd = 0;
  bool wrap = false;
};

// The visual column of a buffer column of the row's line (without tabs the two are one, and the
// line is not walked).
int64_t VisualOf(const RowView& r, int64_t column) {
  return r.tabs ? BufferColToVisualCol(*r.text, column, G_TabSize) : std::max<int64_t>(column, 0);
}

// A box over visual columns [from, to) of the line, clipped to the visible slice.
void SliceBox(const RowView& r, int64_t gutter, int64_t y, int64_t from, int64_t to, int64_t color, DrawList& list) {
  from = std::max(from, r.startColumn);
  to = std::min(to, r.startColumn + int64_t(r.slice.size()));
  if (from < to) list.Box(gutter + (from - r.startColumn) * Cw(), y, std::max<int64_t>(1, (to - from) * Cw()), Lh(), color);
}

// Units of a windowed line's start read for its indentation: a few, then more only while they
// are all blanks (guides past the last are not drawn).
constexpr int64_t kIndentPeekUnits = 64, kIndentHeadUnits = 4096;

// The start of a windowed line that holds its indentation.
std::u16string IndentHead(EditorSession* s, int64_t line) {
  std::u16string head = ViewportLineHead(s, line, kIndentPeekUnits);
  if (head.find_first_not_of(u" \t") == std::u16string::npos) head = ViewportLineHead(s, line, kIndentHeadUnits);
  return head;
}
// Units on each side of a row's columns its window also holds: matches that cross the row's edges.
constexpr int64_t kRowReach = 1024;

void LayoutIndentGuides(EditorSession* s, const RowView& r, int64_t gutter, int64_t y, int64_t width, int64_t base,
                        DrawList& list) {
  const int64_t color = MixColors(base, 1, AppConfig.Theme.LineNumberColor, 1);
  const std::u16string head = r.windowed && r.textFrom > 0 ? IndentHead(s, r.line) : std::u16string();
  for (const int64_t column : IndentGuideColumns(r.windowed && r.textFrom > 0 ? head : *r.text, 0)) {
    const int64_t x = gutter + (column - r.startColumn) * Cw();
    if (x >= gutter && x < width) list.Line(x, y, x, y + Lh() - 1, color);
  }
}

void LayoutFindBoxes(EditorSession* s, const RowView& r, int64_t gutter, int64_t y, DrawList& list) {
  const std::vector<int64_t> matches =
      r.windowed ? FindMatchesInLinePart(*r.text, r.textFrom) : GetCachedLineFindMatches(r.line, *r.text);
  const bool shown = G_ViewShellSlots.findBarVisible && G_ViewShellSlots.findBarVisible();
  if (matches.empty() || FindTextsOf(s).SearchText.empty() || !shown || G_FindHighlightsDismissed) return;
  const int64_t length = int64_t(FindTextsOf(s).SearchText.size());
  for (const int64_t p : matches)
    SliceBox(r, gutter, y, VisualOf(r, p), VisualOf(r, p + length), AppConfig.Theme.SearchHighlightColor, list);
}

void LayoutSelection(EditorSession* s, const RowView& r, int64_t gutter, int64_t y, DrawList& list) {
  const int64_t color = AppConfig.Theme.SelectionColor;
  if (HasRectSelection(s)) {
    int64_t first = 0, last = 0, left = 0, right = 0;
    GetRectSelectionBounds(&first, &last, &left, &right, s);
    if (r.line >= first && r.line <= last)
      SliceBox(r, gutter, y, VisualOf(r, left), VisualOf(r, right), color, list);
    return;
  }
  if (!CaretOf(s).hasStreamSelection) return;
  const int64_t from = std::max(GetSelectionStart(s), r.lineStart), to = std::min(GetSelectionEnd(s), r.lineEnd);
  if (to > from)
    SliceBox(r, gutter, y, VisualOf(r, from - r.lineStart), VisualOf(r, to - r.lineStart), color, list);
}

void LayoutGutter(EditorSession* s, const RowView& r, int64_t gutter, int64_t y, int64_t textColor,
                  const HighlightRuleVisual& rule, DrawList& list) {
  if (r.continuation) return;
  std::u16string number;
  for (const char c : std::to_string(r.line + 1)) number += char16_t(c);
  list.Text(5, y, number, textColor);
  if (FindMarksOf(s).bookmarks.count(r.line) && gutter >= 20) {
    list.Box(gutter - 13, y + 2, 8, Lh() - 4, kBookmarkBlue);
    list.Box(gutter - 12, y + 3, 6, Lh() - 6, kWhite);
  } else if (!rule.gutterIcon.empty() && gutter >= 24) {
    list.Box(gutter - 14, y + 1, 12, Lh() - 2, rule.gutterColor >= 0 ? rule.gutterColor : kRuleIconRed);
    list.Text(gutter - 12, y + 1, rule.gutterIcon.substr(0, 1), kWhite);
  }
}

// A caret at a buffer column of the row's line; under wrap only on the row that holds it
// (`caretRow`, that row when the caller knows it, else -1).
void CaretAt(EditorSession* s, const RowView& r, int64_t row, int64_t gutter, int64_t y, int64_t width, int64_t column,
             DrawList& list, int64_t caretRow = -1) {
  const int64_t visual = VisualOf(r, column);
  const int64_t color = AppConfig.Theme.CaretColor;
  if (r.wrap) {
    if (caretRow < 0) caretRow = LogicalToVisualRow(s, r.line, column);
    if (caretRow == row) list.Box(gutter + (visual - r.segmentStart) * Cw(), y, 2, Lh(), color);
    return;
  }
  const int64_t x = gutter + (visual - r.startColumn) * Cw();
  if (x >= gutter - 2 && x <= width) list.Box(x, y, 2, Lh(), color);
}

void LayoutCarets(EditorSession* s, const RowView& r, int64_t row, int64_t gutter, int64_t y, int64_t width,
                  int64_t caretRow, DrawList& list) {
  if (!CaretOf(s).blinkPhase) return;
  if (PaneStateOf(s).splitMode != 0 && G_PaneBeingDrawn != (PaneStateOf(s).activePane == 1 ? 1 : 0)) return;
  if (IsMultiCaretActive(s)) {
    int64_t first = 0, last = 0, column = 0;
    GetRectSelectionBounds(&first, &last, &column, nullptr, s);
    if (r.line >= first && r.line <= last && r.line != CaretOf(s).caretLine) CaretAt(s, r, row, gutter, y, width, column, list);
  }
  if (r.line == CaretOf(s).caretLine) CaretAt(s, r, row, gutter, y, width, CaretOf(s).caretColumn, list, caretRow);
}

// The highlight rules' colours of the row's line. The rows of a long line in one paint share
// one match over it (a wrapped line of millions of characters has thousands of rows); a windowed
// line is matched by its first kSniffedLineUnits, as the sniffers read it.
HighlightRuleVisual RuleVisualOf(EditorSession* s, const RowView& r) {
  if (r.length < 1 || !G_ViewDataToolsSlots.matchLineVisual) return {};
  if (r.length < kLongLineUnits) return G_ViewDataToolsSlots.matchLineVisual(s, *r.text);
  static struct {
    int64_t pass = -1, line = -1, revision = -1;
    const EditorSession* session = nullptr;
    const std::u16string* text = nullptr;
    size_t size = 0;
    HighlightRuleVisual visual;
  } last;
  if (last.pass != G_RowLayoutPass || last.session != s || last.line != r.line ||
      last.revision != s->serials.textRevision || last.text != r.text || last.size != size_t(r.length)) {
    last.visual = G_ViewDataToolsSlots.matchLineVisual(s, r.windowed ? ViewportLineHead(s, r.line, kSniffedLineUnits)
                                                                    : *r.text);
    last.pass = G_RowLayoutPass;
    last.session = s;
    last.line = r.line;
    last.revision = s->serials.textRevision;
    last.text = r.text;
    last.size = size_t(r.length);
  }
  return last.visual;
}

// Code units a font draws with no advance or no glyph of their own: controls (NUL, form feed and
// the rest) and the invisible format characters (soft hyphen, zero-width and direction marks,
// separators, the byte-order mark). Drawn as they stand they would pull the text after them left
// of its cells, away from the caret, the selection and the find boxes.
bool HasNoCellOfItsOwn(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

// `text` from x on, one cell per code unit: a unit without a cell of its own is drawn as a space
// with a small block in its cell, so that it shows and what follows it stays in its cells.
void CellText(DrawList& list, int64_t x, int64_t y, const std::u16string& text, int64_t color) {
  size_t first = 0;
  while (first < text.size() && !HasNoCellOfItsOwn(text[first])) ++first;
  if (first == text.size()) {
    list.Text(x, y, text, color);
    return;
  }
  std::u16string shown = text;
  std::vector<size_t> marks;
  for (size_t i = first; i < shown.size(); ++i)
    if (HasNoCellOfItsOwn(shown[i])) {
      shown[i] = u' ';
      marks.push_back(i);
    }
  list.Text(x, y, std::move(shown), color);
  const int64_t top = y + Lh() / 3, height = std::max<int64_t>(1, Lh() / 3), width = std::max<int64_t>(1, Cw() - 2);
  for (const size_t i : marks) list.Box(x + int64_t(i) * Cw() + 1, top, width, height, color);
}

// Table rows: the grid or the plain table, and the caret bar on the caret's row.
void LayoutTableRow(EditorSession* s, const RowView& r, int64_t row, int64_t y, int64_t width, DrawList& list) {
  const int64_t gutter = GetGutterWidthPx(s);
  const bool caretRow = CaretOf(s).blinkPhase && CaretOf(s).caretLine == r.line;
  int64_t x = gutter;
  if (TableModeOf(s).CsvGridView) {
    LayoutCsvGridRow(s, row, y, width, r.line, *r.text, list);
    if (!caretRow) return;
    const int64_t limit = width + GetGridOverscanWidth(s);
    const int64_t columns = GetVisibleCsvColumnCount(s);
    for (int64_t p = std::max<int64_t>(0, TableModeOf(s).CsvScrollColumn); p < TableModeOf(s).CsvCursorColumn && p < columns && x <= limit; ++p)
      if (!TableModeOf(s).CsvHiddenColumns.count(CsvDisplayToDataColumn(s, p))) x += GetCsvColumnWidthPx(s, p);
  } else {
    LayoutCsvTableRow(s, *r.text, y, width, r.line, list);
    if (!caretRow) return;
    x += CaretOf(s).caretColumn * Cw();
  }
  x = std::max(x, gutter);
  if (x <= width) list.Box(x, y, 2, Lh(), AppConfig.Theme.CaretColor);
}

// Display rows are the document's lines: no wrap, filter, projection or grid.
bool PlainRows(EditorSession* s, int grid) {
  return grid == kNoGrid && !TableModeOf(s).CsvTableMode && !DisplayRowsDifferFromLines(s) && !IsSideBySideDiffActive();
}

}  // namespace

int64_t GetGridOverscanWidth(EditorSession*) { return GetDefaultCsvColumnWidthPx(); }

int LayoutTextRow(EditorSession* s, int64_t row, int64_t y, int64_t width, DrawList& list) {
  if (IsSideBySideDiffActive()) return kRowIsDiffRow;
  const ThemeConfig& theme = AppConfig.Theme;
  // A row that shows nothing is the background alone; a valid row paints its own below.
  const auto blank = [&] {
    list.Box(0, y, width, Lh(), theme.BgColor);
    return kRowLaidOut;
  };
  if (!s) return blank();
  const int grid = ShownRecordGrid(s);
  const int64_t rowCount = grid != kNoGrid ? RecordGridRowCount(s) : GetSessionViewLineCount(s);
  const int64_t pane = G_PaneBeingDrawn == 1 ? 1 : 0;
  RowView r;
  int64_t segmentLength = 0;
  if (PlainRows(s, grid)) {
    // Rows are document lines: the row lookup would only read the line to measure it.
    if (row < 0 || row >= rowCount) return blank();
    r.line = row;
  } else if (!GetVisualRowInfo(s, row, &r.line, &r.segmentStart, &segmentLength, &r.continuation, pane) || r.line < 0 ||
             r.line >= rowCount) {
    return blank();
  }
  // A filter that matched no line shows nothing; while a run builds new maps every line shows.
  const SessionLineFilter& filter = LineFilterOf(s);
  if (filter.filterAsYouType && !filter.filterText.empty() && !filter.filterState[1] && filter.visibleCount < 1)
    return blank();
  const int64_t gutter = GetGutterWidthPx(s);
  r.wrap = IsWordWrapActive(s) != 0;
  r.tabs = grid == kNoGrid && LookupViewportLineHasTab(s, r.line);
  const int64_t wanted = r.wrap ? r.segmentStart : GetPaneScrollColumn(s, pane);
  const int64_t count = r.wrap ? std::clamp<int64_t>(segmentLength, 0, std::max<int64_t>(1, GetWrapWidthColumns(s, pane)))
                               : std::max<int64_t>(1, (width - gutter - 2) / Cw());
  if (grid == kNoGrid && TableModeOf(s).CsvTableMode) {
    // The table rows split the whole line; of a very long one the head the grid keeps.
    if (GetDisplayLineLength(r.line, s) > kGridRowHeadUnits) {
      r.head = ViewportLineHead(s, r.line, kGridRowHeadUnits + 1);
      r.text = &r.head;
    } else {
      r.text = &GetViewportLineText(s, r.line);
    }
    r.length = int64_t(r.text->size());
  } else if (grid == kNoGrid) {
    const ViewportLineWindow w = GetViewportLineWindow(s, r.line, wanted - kRowReach, count + 2 * kRowReach);
    r.text = w.text;
    r.textFrom = w.from;
    r.length = w.length;
    r.windowed = w.windowed;
  }
  if (r.tabs && !r.wrap) {
    // The one row of a line with tabs: only the cells it shows are expanded.
    int64_t expandedLength = 0;
    r.slice = ExpandTabsSlice(*r.text, G_TabSize, std::max<int64_t>(0, wanted), count, &expandedLength);
    r.startColumn = std::clamp<int64_t>(wanted, 0, expandedLength);
  } else {
    // Without tabs the visual columns are the text's own; wrapped rows of a line with tabs share
    // the segment cache's expanded copy.
    const std::u16string_view expanded = r.tabs ? GetWrapExpandedLine(s, r.line, pane) : std::u16string_view(*r.text);
    const int64_t from = r.tabs ? 0 : r.textFrom, total = r.tabs ? int64_t(expanded.size()) : r.length;
    r.startColumn = std::clamp<int64_t>(wanted, 0, total);
    const int64_t inside = std::clamp<int64_t>(r.startColumn - from, 0, int64_t(expanded.size()));
    r.slice = std::u16string(expanded.substr(size_t(inside), size_t(count)));
  }
  if (grid == kNoGrid && CaretOf(s).hasStreamSelection && !HasRectSelection(s)) {
    r.lineStart = LineColToSessionPos(s, r.line, 0);
    r.lineEnd = r.lineStart + r.length;
  }
  if (TableModeOf(s).CsvTableMode) {
    list.Box(0, y, width, Lh(), theme.BgColor);
    LayoutTableRow(s, r, row, y, width, list);
    return kRowLaidOut;
  }
  // The caret's row under wrap, asked once for the band and the caret.
  const int64_t caretRow = r.line == CaretOf(s).caretLine && r.wrap ? LogicalToVisualRow(s, r.line, CaretOf(s).caretColumn) : -1;
  const bool caretLine = r.line == CaretOf(s).caretLine && (!r.wrap || caretRow == row);
  const int64_t severity = IsLogDocument(s) ? LookupViewportLineCache(s, r.line) : 0;
  const HighlightRuleVisual rule = RuleVisualOf(s, r);
  int64_t text = theme.TextColor, gutterText = theme.LineNumberColor, background = theme.BgColor;
  if (rule.backColor >= 0) {
    background = rule.backColor;
  } else if (severity == 3) {
    background = AppConfig.LogColors.log_color_fatal_bg;
    text = AppConfig.LogColors.log_color_fatal_fg;
  }
  if (rule.textColor >= 0) text = rule.textColor;
  list.Box(0, y, width, Lh(), background);
  int64_t guideBase = background;
  if (caretLine && width > gutter) {
    guideBase = MixColors(background, 7, theme.LineNumberColor, 1);
    list.Box(gutter, y, width - gutter, Lh(), guideBase);
    gutterText = MixColors(theme.LineNumberColor, 1, theme.CaretColor, 2);
  }
  if (G_ShowIndentGuides && r.length > 0 && width > gutter) LayoutIndentGuides(s, r, gutter, y, width, guideBase, list);
  LayoutFindBoxes(s, r, gutter, y, list);
  LayoutSelection(s, r, gutter, y, list);
  LayoutGutter(s, r, gutter, y, gutterText, rule, list);
  LayoutStyledLineText(s, r.line, y, r.startColumn, r.slice, text, list, grid == kNoGrid ? r.text : nullptr);
  LayoutCarets(s, r, row, gutter, y, width, caretRow, list);
  return kRowLaidOut;
}

void LayoutStyledLineText(EditorSession* s, int64_t line, int64_t y, int64_t startColumn, const std::u16string& slice,
                          int64_t color, DrawList& list, const std::u16string* lineText) {
  if (!s) return;
  const std::u16string text = slice.substr(0, size_t(kStyledSliceLimit));
  if (text.empty()) return;
  int64_t x = GetGutterWidthPx(s);
  std::vector<StyleRun> runs;
  if (s->language.CurrentHostGrammarID >= 1)
    GetLineStyleRuns(s, line, startColumn, int64_t(text.size()), runs);
  if (runs.empty()) {
    CellText(list, x, y, text, color);
    LayoutEncodingErrorMarks(s, line, y, startColumn, text, list, lineText);
    return;
  }
  const std::u16string fetched = lineText ? std::u16string() : GetDisplayLineText(line, s);
  const std::u16string& full = lineText ? *lineText : fetched;
  // A long line's tab flag is the screen's, found once, not searched for on each of its rows.
  const bool tabs = int64_t(full.size()) >= kLongLineUnits && lineText ? LookupViewportLineHasTab(s, line) != 0
                                                                       : full.find(u'\t') != std::u16string::npos;
  const int64_t end = startColumn + int64_t(text.size());
  int64_t cursor = startColumn;
  const auto piece = [&](int64_t from, int64_t to, int64_t pieceColor) {
    CellText(list, x, y, text.substr(size_t(from - startColumn), size_t(to - from)), pieceColor);
    x += (to - from) * Cw();
    cursor = to;
  };
  for (const StyleRun& run : runs) {
    if (run.length <= 0) continue;
    int64_t from = run.start, to = run.start + run.length;
    if (tabs) {
      from = BufferColToVisualCol(full, from, G_TabSize);
      to = BufferColToVisualCol(full, to, G_TabSize);
    }
    if (from >= end) break;
    from = std::max(from, cursor);
    to = std::min(to, end);
    if (to <= from) continue;
    if (cursor < from) piece(cursor, from, color);
    piece(from, to, GetTokenColor(run.token, color));
  }
  if (cursor < end) piece(cursor, end, color);
  LayoutEncodingErrorMarks(s, line, y, startColumn, text, list, lineText);
}

void LayoutEncodingErrorMarks(EditorSession* s, int64_t line, int64_t y, int64_t firstColumn,
                              const std::u16string& visibleText, DrawList& list, const std::u16string* lineText) {
  if (!s || s->encodingErrors.list.empty()) return;
  const std::vector<EncodingErrorRecord>& errors = s->encodingErrors.list;
  auto it = std::lower_bound(errors.begin(), errors.end(), line,
                             [](const EncodingErrorRecord& e, int64_t l) { return e.line < l; });
  if (it == errors.end() || it->line != line) return;
  const std::u16string fetched = lineText ? std::u16string() : GetDisplayLineText(line, s);
  const std::u16string& text = lineText ? *lineText : fetched;
  const bool tabs = int64_t(text.size()) >= kLongLineUnits && lineText ? LookupViewportLineHasTab(s, line) != 0
                                                                       : text.find(u'\t') != std::u16string::npos;
  const int64_t gutter = GetGutterWidthPx(s);
  for (; it != errors.end() && it->line == line; ++it) {
    const int64_t column = tabs ? BufferColToVisualCol(text, it->column, G_TabSize) : it->column;
    if (column < firstColumn || column >= firstColumn + int64_t(visibleText.size())) continue;
    const int64_t x = gutter + (column - firstColumn) * Cw();
    list.Box(x, y, Cw(), Lh(), kEncodingErrorCellColor);
    const char16_t shown = visibleText[size_t(column - firstColumn)];
    list.Text(x, y, std::u16string(1, shown ? shown : u'\uFFFD'), kWhite);
  }
}
