// The CSV column filter self-check; see csv_column_filter_check.h.
#include "selfcheck/tabular/csv_column_filter_check.h"

#include <algorithm>
#include <new>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "core/text/text_utf.h"
#include "selfcheck/common/check_results.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/filter/csv_filter_match.h"
#include "tabular/filter/csv_filter_pattern.h"

namespace {

// Runs the column filter against one private session and gathers the verdicts in a Report. Cases
// load a fixture as the session's text, launch the filter on column 1 and read the outcome through
// the view-to-document row mapping in TableState. The session carries state from case to case:
// ClearCase needs the sort and filter that SortOrderCase leaves, and StaleCase reads the fixture
// still loaded from there. In most cases an empty detail string is what counts as a pass.
struct Report {
  std::string text = "mode=test-csv-column-filter\r\n";
  std::string failures;
  int64_t allPassed = 1;
  void Case(const char* name, bool passed, const std::string& detail) {
    ReportTestResult(name, passed ? 1 : 0, detail, &allPassed, &text, &failures);
  }
};

// Writes "Error" for ids divisible by 3, which gives 1200 / 3 = 400 matching rows. The capital E
// means the lower-case pattern finds them only when case is ignored.
std::u16string FixtureA() {
  std::u16string text = u"id,state,value\n";
  for (int i = 1; i <= 1200; ++i)
    text += Utf8ToUtf16(std::to_string(i) + (i % 3 == 0 ? ",Error," : ",ok,") + std::to_string(i * 10) + "\n");
  return text;
}

const char16_t kFixtureB[] = u"id,state,score\nr1,ok,9\nr2,error,8\nr3,error,5\nr4,ok,3\nr5,error,1\n";

// Replaces the text directly in the buffer, so the text revision has to be advanced by hand. The
// filter is reset too, because a projection built for the former text holds row numbers that mean
// nothing in the new one. An installed sort is not touched here.
void Load(EditorSession* s, const std::u16string& text) {
  Document_Core::Free(s->text);
  Document_Core::Reset(s->text);
  Document_Core::InsertText(s->text, 0, text);
  ++s->serials.textRevision;
  ResetCsvColumnFilter(s, 1);
}

// Folds only A to Z, which is enough for the ASCII fixtures; other characters pass through
// unchanged.
std::string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return Utf16ToUtf8(text);
}

// The slashes must be stripped and the trailing i turned into bit 8, so "/error/i" gives the
// pattern "error". The other cases pass the same 8 directly when they want case ignored.
void ParseCase(Report& r) {
  std::u16string pattern;
  int64_t flags = 0;
  std::string detail;
  if (!CsvFilterParsePattern(u"/error/i", &pattern, &flags))
    detail = "CsvFilterParsePattern returned false";
  else if (pattern != u"error")
    detail = "parsed pattern expected=error actual=" + Utf16ToUtf8(pattern);
  else if (!(flags & 8))
    detail = "regex options missing NoCase flag";
  r.Case("csv_filter_parse_slash_i_pattern", detail.empty(), detail);
}

// Reads the projection straight after the launch, so it relies on the rows being installed by the
// time the call returns. The count covers the whole result, while the content check samples at
// most the first ten view rows.
void BasicCase(Report& r, EditorSession* s) {
  Load(s, FixtureA());
  std::string detail;
  if (!LaunchCsvColumnFilter(s, 1, u"error", 8)) {
    detail = "LaunchCsvColumnFilter returned false";
  } else if (!IsCsvFilterProjectionActive(s)) {
    detail = "projection not active after launch";
  } else if (TableModeOf(s).CsvFilterRowCount != 400) {
    detail = "visible_count expected=400 actual=" + std::to_string(TableModeOf(s).CsvFilterRowCount);
  } else {
    // The commas around "error" tie the match to the middle field, and lowering the line first
    // lets "3,Error,30" qualify.
    for (int64_t v = 0; v < std::min<int64_t>(10, TableModeOf(s).CsvFilterRowCount); ++v)
      if (Lower(GetSessionLine(s, Tabular::CsvViewRowToDocRow(s, v))).find(",error,") == std::string::npos) {
        detail = "non-matching row in filtered projection at view_row=" + std::to_string(v);
        break;
      }
  }
  r.Case("csv_filter_basic_regex", detail.empty(), detail);
}

// The order 0, 5, 4, 3, 2, 1 (header, then ascending score) over fixture B's 7 lines.
bool InstallSort(EditorSession* s) {
  // Both arrays are filled as locals and moved into the table state only after both allocations
  // succeed, so running out of memory leaves the state as it was.
  const int64_t n = std::max<int64_t>(1, GetSessionLineCount(s));
  TableState& t = TableModeOf(s);
  CsvRowArray order, inverse;
  try {
    order.assign(size_t(n), 0);
    inverse.assign(size_t(n), -1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t rows[] = {0, 5, 4, 3, 2, 1};
  for (int64_t i = 0; i < std::min<int64_t>(n, 6); ++i) order[size_t(i)] = rows[i];
  // Turns view-to-document into document-to-view: view row 1 shows document row 5, so inverse[5]
  // becomes 1. Document rows that no view row shows keep -1.
  for (int64_t i = 0; i < n; ++i)
    if (order[size_t(i)] >= 0 && order[size_t(i)] < n) inverse[size_t(order[size_t(i)])] = int32_t(i);
  t.CsvSortViewToDoc = std::move(order);
  t.CsvSortDocToView = std::move(inverse);
  t.CsvSortViewToDocCount = t.CsvSortDocToViewCount = t.CsvSortRowCount = n;
  t.CsvSortActive = 1;
  return true;
}

// Joins the document rows behind the first three view rows, which is enough to tell sorted,
// filtered and document order apart.
std::string Rows(EditorSession* s) {
  return std::to_string(Tabular::CsvViewRowToDocRow(s, 0)) + "," + std::to_string(Tabular::CsvViewRowToDocRow(s, 1)) +
         "," + std::to_string(Tabular::CsvViewRowToDocRow(s, 2));
}

// The installed order visits rows 0, 5, 4, 3, 2, 1. Rows 5, 3 and 2 hold "error", so the filter
// must yield 5,3,2; a filter that walked the document instead would give 2,3,5. Any earlier sort
// is freed before the new one goes in.
void SortOrderCase(Report& r, EditorSession* s) {
  Load(s, kFixtureB);
  FreeCsvSortProjection(s);
  std::string detail;
  if (!InstallSort(s))
    detail = "sort projection allocation failed";
  else if (!LaunchCsvColumnFilter(s, 1, u"error", 8))
    detail = "LaunchCsvColumnFilter failed on sorted projection";
  else if (Rows(s) != "5,3,2")
    detail = "filtered order mismatch expected=[5,3,2] actual=[" + Rows(s) + "]";
  r.Case("csv_filter_preserves_sort_order", detail.empty(), detail);
}

// Must run right after SortOrderCase. Dropping the filter has to leave the sort in place, so the
// view starts with 0,5,4 again, not with 0,1,2.
void ClearCase(Report& r, EditorSession* s) {
  ResetCsvColumnFilter(s, 1);
  std::string detail;
  if (IsCsvFilterProjectionActive(s))
    detail = "projection still active after clear";
  else if (Rows(s) != "0,5,4")
    detail = "sorted order not restored after clear";
  r.Case("csv_filter_clear_restores_sorted_order", detail.empty(), detail);
}

// Calls the filter core directly with generation 98 while the session is at 99. Fixture B is still
// loaded and its rows 2, 3 and 5 would match, so zero results show that the work was cut short.
// Cancelling still counts as a successful call, hence the check that it returns true.
void StaleCase(Report& r, EditorSession* s) {
  CsvFilterTask task;
  task.userData = task.session = s;
  // The header plus the five data rows of fixture B.
  task.rowCount = 6;
  task.column = 1;
  task.delimiter = u",";
  task.pattern = u"error";
  task.flags = 8;
  task.generation = 98;
  task.cancelCallback = CsvFilterIsStale;
  task.lineCallback = CsvFilterGetLine;
  s->language.requestGeneration = 99;
  std::string detail;
  if (!CSV_ApplyColumnFilterSync(&task))
    detail = "CSV_ApplyColumnFilterSync returned false";
  else if (task.resultCount != 0)
    detail = "expected token-mismatch cancellation to produce zero rows";
  r.Case("csv_filter_token_mismatch_cancel", detail.empty(), detail);
}

void RefusalCases(Report& r, EditorSession* s) {
  const bool invalid = LaunchCsvColumnFilter(s, 1, u"[unterminated", 0) == 0;
  r.Case("csv_filter_invalid_regex_rejected", invalid, invalid ? "" : "invalid regex was accepted");
  // Sets the column count by hand so that valid indexes are 0 to 2 and column 7 is plainly
  // outside.
  TableModeOf(s).CsvGridColumnCount = 3;
  const bool outside = LaunchCsvColumnFilter(s, 7, u"error", 0) == 0;
  r.Case("csv_filter_column_out_of_range_rejected", outside, outside ? "" : "out-of-range column was accepted");
}

}  // namespace

int64_t RunCsvColumnFilterTests(std::string* detail) {
  Report r;
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  if (!s) {
    r.text += "status=FAIL\r\ndetails:\r\nallocate_session_failed\r\n";
    if (detail) *detail = r.text;
    return 0;
  }
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter = u",";
  ParseCase(r);
  BasicCase(r, s);
  SortOrderCase(r, s);
  ClearCase(r, s);
  StaleCase(r, s);
  RefusalCases(r, s);
  r.text += r.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (!r.failures.empty()) r.text += "details:\r\n" + r.failures;
  DestroyEditorSession(s);
  if (detail) *detail = r.text;
  return r.allPassed;
}
