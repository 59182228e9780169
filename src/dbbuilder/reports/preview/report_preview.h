// The report preview's state: its own copy of the definition, the pages built from it, the
// totals, the caller's table source, the page and zoom shown and the last outcome of export and
// printing. The window (reports/ui) owns the gadgets and draws; this state is what PDF export
// and printing work on, so they run without a window too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbbuilder/reports/layout/report_pages.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/rows/report_aggregates.h"

struct sqlite3;

namespace Dbb {

struct DbbTableSource;

struct ReportPreview {
  // Gadgets and window of the preview window; -1 while none exists.
  int64_t window = -1;
  int64_t scroll_area = -1, canvas = -1;
  // The sheet's pixel at the canvas's top left: the canvas covers only the part in view.
  int64_t canvas_page_x = 0, canvas_page_y = 0;
  int64_t first_button = -1, prev_button = -1, page_field = -1, page_total_label = -1;
  int64_t next_button = -1, last_button = -1, zoom_label = -1, zoom_combo = -1;
  int64_t zoom_out_button = -1, zoom_in_button = -1;
  int64_t export_button = -1, print_button = -1, close_button = -1;
  int64_t status_line = -1, options_bar = -1;
  int64_t pages_label = -1, from_field = -1, to_label = -1, to_field = -1;
  int64_t copies_label = -1, copies_field = -1, start_label = -1, start_field = -1;
  int64_t options_status = -1;

  ReportDefinition definition;
  ReportPageSet pages;
  ReportAggState state;
  DbbTableSource* source = nullptr;  // not owned
  int64_t current_page = 1;
  int64_t page_count = 1;
  double zoom = 1.0;
  std::u16string pdf_message;
  std::u16string print_message;
  std::u16string print_warning;

  // Called after every pagination to show the new pages (the window sets it); none: nothing.
  void (*pages_rebuilt)(ReportPreview* preview) = nullptr;
};

// A new preview over a copy of the definition (written as report JSON and read back, so neither
// side sees the other's later changes), or over a new "demo_table" definition named
// "Report Preview" without one.
ReportPreview* NewReportPreview(const ReportDefinition* definition, DbbTableSource* source);
void FreeReportPreview(ReportPreview* preview);

// What the Report Viewer shows for a table: its stored "report" layout when that reads and
// passes the checks; otherwise a plain report named "Report Preview" over the table's records,
// and *why says what the stored one failed (empty when it was used or there is none). A stored
// report is a file's content from anywhere: half of a refused one is never shown.
void LoadViewerReport(sqlite3* db, const std::u16string& table, ReportDefinition* definition, std::u16string* why);

// Paginates again from empty pages and reset totals; keeps the current page when it still exists.
// While the source's rows are counted on a worker (a table just opened with a count window), a
// label sheet holds the rows already known (the first page's) until the count arrives.
void RebuildPreviewPages(ReportPreview* preview, std::u16string_view extraSortColumn, int64_t extraSortDirection);

// Whether the source's rows are still being counted on a worker: the pages are not all known.
bool PreviewRowsCounting(const ReportPreview* preview);
// The source's count event: once the count is known, paginates again. True when it was.
bool PreviewCountArrived(ReportPreview* preview);

int64_t MaxInt(int64_t a, int64_t b);
double ClampDouble(double value, double low, double high);

// The result of checking the print options the user typed.
struct PrintOptionsCheck {
  int64_t code = 5;  // 1 ready, 2 needs confirmation, 3 page range error, 4 start position error, 5 no pages
  std::u16string message;
  int64_t from_page = 1;
  int64_t to_page = 0;
  int64_t copies = 1;
  int64_t start_index = -1;
  int64_t sheets = 0;
  int64_t pages = 0;
};

// More sheets than this ask for confirmation.
constexpr int64_t kPrintConfirmSheets = 50;

PrintOptionsCheck CheckPrintOptions(const ReportPreview* preview, std::u16string_view fromText,
                                    std::u16string_view toText, std::u16string_view copiesText,
                                    std::u16string_view startText);

}  // namespace Dbb
