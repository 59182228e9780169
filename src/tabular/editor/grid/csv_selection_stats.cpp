// Selection statistics; see csv_selection_stats.h.
#include "tabular/editor/grid/csv_selection_stats.h"

#include <algorithm>
#include <cmath>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/json_text.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/grid/csv_row_fields.h"
#include "view/rows/display_text.h"
#include "view/rows/row_mappings.h"

namespace {

// Builds the status text for the rectangle between the selection's anchor and cursor cells.
// UpdateCsvSelectionStats clamps and orders the corners, picks screen or document order for the
// rows, and passes each row to AddRow, which adds the numeric cells to a Stats total. Cells that
// do not parse as numbers are skipped, and if none parses the text ends after the row count.
std::u16string IntegerText(double v) { return FormatIntegerThousands(int64_t(std::llround(v))); }

struct Stats {
  int64_t count = 0;
  double sum = 0, minimum = 0, maximum = 0;
  bool integers = true;
  void Add(double v) {
    sum += v;
    // The first value seeds both bounds; otherwise the initial 0 would pass for the minimum of 5
    // and 8.
    if (count == 0 || v < minimum) minimum = v;
    if (count == 0 || v > maximum) maximum = v;
    ++count;
    // The tolerance absorbs rounding noise: 2.99999999 still counts as whole, while a single 2.5
    // clears the flag for the rest of the selection.
    if (integers && std::fabs(v - std::round(v)) > 0.0000001) integers = false;
  }
};

// The rows the grid shows: a record grid's own (its header row included), else the lines.
int64_t GridRows(EditorSession* s) {
  const int64_t records = RecordGridRowCount(s);
  return records >= 0 ? records : GetSessionLineCount(s);
}

void AddRow(EditorSession* s, int64_t row, int64_t c0, int64_t c1, Stats& stats) {
  if (row < 0 || row >= GridRows(s)) return;
  // The cells the grid shows: of a very long line only its head is read.
  const std::u16string line = GetSessionLineHead(s, row, kCsvRowHeadUnits + 1);
  // This call fills the cache entry that FindCsvRowFields looks up next, so it must come first.
  if (GetCsvRowFieldCount(s, row, line) == 0) return;
  const CsvRowFields* e = FindCsvRowFields(s, row);
  if (!e || e->fieldCount == 0) return;
  // A row with fewer fields than the selection is wide gives only the fields it has.
  for (int64_t c = c0; c <= c1 && c < e->fieldCount; ++c) {
    const std::u16string text = CsvFieldText(e->text, e->starts[size_t(c)], e->lengths[size_t(c)], e->quoted[size_t(c)]);
    double v = 0;
    if (CsvParseNumber(text, &v)) stats.Add(v);
  }
}

}  // namespace

std::u16string UpdateCsvSelectionStats(EditorSession* s) {
  if (!s || !TableModeOf(s).CsvTableMode || !TableModeOf(s).CsvGridView || TableModeOf(s).JsonGridMode) return {};
  const int64_t lines = GridRows(s);
  if (lines < 1) return {};
  const TableState& t = TableModeOf(s);
  int64_t r0 = std::clamp<int64_t>(t.CsvAnchorRow, 0, lines - 1), r1 = std::clamp<int64_t>(t.CsvCursorRow, 0, lines - 1);
  int64_t c0 = std::max<int64_t>(0, t.CsvAnchorColumn), c1 = std::max<int64_t>(0, t.CsvCursorColumn);
  if (r0 > r1) std::swap(r0, r1);
  if (c0 > c1) std::swap(c0, c1);
  // A sort can turn the corners round, hence the second swap. If document rows 4 and 10 sit at
  // grid rows 7 and 2, the selection is grid rows 2 to 7, which is 6 rows, not the 7 document rows
  // between them.
  int64_t g0 = DocLineToGridRow(s, r0), g1 = DocLineToGridRow(s, r1);
  const bool shown = g0 >= 0 && g1 >= 0;
  if (shown && g0 > g1) std::swap(g0, g1);
  const int64_t n = shown ? g1 - g0 + 1 : r1 - r0 + 1;
  std::u16string text = u"Selected: " + IntegerText(double(n)) + u" rows";
  if (n > kCsvStatsRowLimit) return text + u" | Sum/Avg: select fewer rows";
  Stats stats;
  // A view row that maps to -1 is still counted in the row total, but AddRow's range check leaves
  // its cells out.
  for (int64_t i = 0; i < n; ++i)
    AddRow(s, shown ? CsvViewRowToDocRow(s, g0 + i) : r0 + i, c0, c1, stats);
  if (stats.count == 0) return text;
  // Sum, minimum and maximum drop their decimals only when each value was whole; the average is
  // formatted apart from this.
  const auto value = [&](double v) { return stats.integers ? IntegerText(v) : FormatDoubleText(v, 3, 0); };
  text += u" | Sum: " + value(stats.sum) + u" | Avg: " + FormatDoubleText(stats.sum / double(stats.count), 3, 1) +
          u" | Min: " + value(stats.minimum) + u" | Max: " + value(stats.maximum);
  return text;
}
