// The stability suite's CSV block; see csv_table_mode_checks.h.
#include "selfcheck/stability/csv_table_mode_checks.h"

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "shell/startup/session_registry.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/grid/csv_selection_stats.h"
#include "tabular/editor/grid/csv_table_mode.h"
#include "tabular/grid/csv_column_layout.h"
#include "view/carets/caret_motion.h"
#include "view/carets/selections.h"
#include "view/grid/grid_columns.h"
#include "view/wiring/view_slots.h"
#include "view/state/caret_state.h"

namespace {

constexpr char16_t kFixture[] = u"a,b,c,d,e,f,g,h\n1,2,3,4,5,6,7,8\n3,4,5,6,7,8,9,10";

std::u16string N(int64_t v) {
  std::u16string out;
  for (const char c : std::to_string(v)) out += char16_t(c);
  return out;
}

bool Has(const std::u16string& text, const std::u16string& piece) { return text.find(piece) != std::u16string::npos; }

void FreshDocument(TabContext* tab, EditorSession* s) {
  SessionManager::ActivateSession(tab, s);
  TableModeOf(s).CsvGridView = 1;
  ResetSessionToNewDocument(s);
  Document_Core::InsertText(s->text, 0, kFixture);
  ++s->serials.textRevision;
}

void CheckParser(StabilityBlockResult& r) {
  std::vector<std::u16string> cells;
  if (CsvSplitLineCopy(u"a,\"b,c\",d", u",", cells) != 3) {
    r.Fail(u"CSV parser cell count mismatch.");
    return;
  }
  if (cells.size() < 1 || cells[0] != u"a") r.Fail(u"CSV parser cell[0] mismatch.");
  if (cells.size() < 2 || cells[1] != u"b,c") r.Fail(u"CSV parser quoted cell mismatch.");
  if (cells.size() < 3 || cells[2] != u"d") r.Fail(u"CSV parser cell[2] mismatch.");
}

void CheckGrid(EditorSession* a, StabilityBlockResult& r) {
  UpdateCsvGridColumnCount(a);
  if (TableModeOf(a).CsvRowCache.empty()) r.Fail(u"CSV grid: viewport cache not populated.");
  const int64_t columns = GetCsvGridColumnCount(a);
  if (columns < 8) r.Fail(u"CSV grid: max column estimate too small (" + N(columns) + u").");
  const auto header = TableModeOf(a).CsvRowCache.find(0);
  if (header == TableModeOf(a).CsvRowCache.end() || header->second.fieldCount < 8)
    r.Fail(u"CSV grid: cached row parse missing or column count mismatch.");
}

void CheckResize(EditorSession* a, StabilityBlockResult& r) {
  const int64_t w0 = GetCsvColumnWidthPx(a, 0);
  // The right border of column 0: w0 + 60 with the default gutter, but the gutter follows the
  // document's line count, so it is asked for.
  const int64_t x = GetCsvColumnX(a, 0) + w0;
  if (!BeginCsvColumnResize(a, x, 800)) {
    r.Fail(u"CSV header resize did not begin at the border of column 0.");
    return;
  }
  UpdateCsvColumnResize(a, x + 30);
  FinishCsvColumnResize(a);
  if (GetCsvColumnWidthPx(a, 0) <= w0) r.Fail(u"CSV column resize did not widen the column.");
}

void CheckStats(EditorSession* a, StabilityBlockResult& r) {
  TableModeOf(a).CsvCursorRow = 2;
  TableModeOf(a).CsvCursorColumn = 1;
  SetCsvCellSelectionAnchor(a, 1, 0);
  const std::u16string stats = UpdateCsvSelectionStats(a);
  if (!Has(stats, u"Selected: 2 rows")) r.Fail(u"CSV selection stats: the selected-row count is missing.");
  if (!Has(stats, u"Sum: 10")) r.Fail(u"CSV selection stats: the sum value is missing.");
  if (!Has(stats, u"Avg: 2.5")) r.Fail(u"CSV selection stats: the average value is missing.");
}

void CheckCopy(EditorSession* a, StabilityBlockResult& r) {
  // The copy of a cell block answers through the view's slot; until it is in the build the
  // text is empty and the step fails with its own lines.
  const std::u16string text = G_ViewTabularSlots.csvSelectionAsText ? G_ViewTabularSlots.csvSelectionAsText(a) : u"";
  int64_t rows = 0;
  if (!text.empty()) {
    rows = 1;
    for (const char16_t c : text) rows += c == u'\n' ? 1 : 0;
  }
  if (!Has(text, u"1,2") || !Has(text, u"3,4")) r.Fail(u"CSV cell copy missing selected cells (got [" + text + u"]).");
  if (Has(text, u"1,2,3")) r.Fail(u"CSV cell copy leaked unselected columns (got [" + text + u"]).");
  if (rows != 2) r.Fail(u"CSV cell copy row count mismatch (" + N(rows) + u").");
}

void CheckArrows(EditorSession* a, StabilityBlockResult& r) {
  TableModeOf(a).CsvCursorRow = TableModeOf(a).CsvCursorColumn = 0;
  CaretOf(a).caretLine = 0;
  SetCsvCellSelectionAnchor(a, 0, 0);
  MoveCaretDown(1);
  MoveCaretDown(1);
  MoveCaretRight(1);
  MoveCaretDown(1);
  const TableState& t = TableModeOf(a);
  if (t.CsvAnchorColumn != 0)
    r.Fail(u"CSV arrow selection: left column lost after Down (anchor col=" + N(t.CsvAnchorColumn) + u").");
  if (t.CsvCursorColumn != 1)
    r.Fail(u"CSV arrow selection: Right did not extend column (selected col=" + N(t.CsvCursorColumn) + u").");
  if (t.CsvAnchorRow != 0 || t.CsvCursorRow != 2)
    r.Fail(u"CSV arrow selection: row range wrong (anchor row=" + N(t.CsvAnchorRow) + u" sel row=" + N(t.CsvCursorRow) +
           u").");
  CollapseCsvCellSelection(a);
}

}  // namespace

void RunCsvTableModeChecks(TabContext* tab, EditorSession* s, const std::string& scratch, StabilityBlockResult& r) {
  if (!s) return;
  FreshDocument(tab, s);
  DetectCsvDelimiter(SessionManager::GetActiveSession(tab));
  if (GetSessionDelimiter(SessionManager::GetActiveSession(tab)) != u",") r.Fail(u"CSV delimiter detection failed.");
  CheckParser(r);
  if (TableModeOf(s).CsvTableMode) ToggleCsvTableMode(SessionManager::GetActiveSession(tab));
  ToggleCsvTableMode(SessionManager::GetActiveSession(tab));
  EditorSession* a = SessionManager::GetActiveSession(tab);
  if (!TableModeOf(s).CsvTableMode) {
    r.Fail(u"CSV mode toggle ON failed.");
  } else if (!a) {
    r.Fail(u"CSV grid: active session missing.");
  } else {
    CheckGrid(a, r);
    CheckResize(a, r);
    CheckStats(a, r);
    CheckCopy(a, r);
    CheckArrows(a, r);
  }
  ToggleCsvTableMode(SessionManager::GetActiveSession(tab));
  if (TableModeOf(s).CsvTableMode) r.Fail(u"CSV mode toggle OFF failed.");
  s->path = scratch + "/auto_csv_mode.csv";
  AutoToggleCsvTableMode(s, s->path);
  if (!TableModeOf(s).CsvTableMode) r.Fail(u"CSV auto-mode failed to enable for .csv path.");
  s->path = scratch + "/auto_csv_mode.json";
  AutoToggleCsvTableMode(s, s->path);
  if (TableModeOf(s).CsvTableMode) r.Fail(u"CSV auto-mode failed to disable for non-.csv path.");
}
