// The paginated report: pages of placed band instances, which the renderer, the preview, PDF
// export and printing read.
//
// Lengths are points in page coordinates (x right from the sheet's left edge, y down from its top
// edge, margins included). Items refer to the bands of the definition that was paginated, so the
// definition must stay unchanged while the pages are used. A page set made from a table source
// keeps the rowid of every row in report order (and each detail item its row's rowid) until
// ClearReportPages, so a page draws the records that pagination placed, read by rowid, whatever
// order the window's source shows next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbbuilder/reports/rows/report_aggregates.h"

namespace Dbb {

struct ReportBand;

struct ReportPageItem {
  int64_t kind = 0;  // band kind, as ReportBand::kind
  std::u16string_view band_name;  // ReportBandKindName of the kind (static text)
  int64_t group_level = -1;   // 0..7 for group headers and footers
  std::u16string group_value;  // header: the group that starts; footer: the group that ends
  int64_t row = -1;            // detail: position in report order
  int64_t row_id = -1;         // detail: the record's rowid, when the rows came from a table source
  double x = 0, y = 0, width = 0, height = 0;
  int64_t continued = 0;  // 1 for a group header repeated at the top of a later page
  const ReportBand* band = nullptr;
  // Group footer only: a copy of the totals of the group it closes, taken when it was placed
  // (pages are drawn after the last group has been accumulated). Null for other kinds.
  std::unique_ptr<ReportGroupTotals> closed;
};

struct ReportPage {
  int64_t page_number = 0;  // 1-based
  std::vector<ReportPageItem> items;  // in drawing order
  double used_height = 0;  // y reached minus the top margin (page footer not counted)
};

struct ReportPageSet {
  int64_t page_count = 0;
  std::vector<ReportPage> pages;
  int64_t total_rows = 0;
  // Set by PaginateReportFromSource: the rowid of every row, by position in report order.
  std::vector<int64_t> row_ids;
};

// Empties every page, the page list and the rowids, and zeroes the counts.
void ClearReportPages(ReportPageSet* pages);

// Appends one item; returns it, so a group footer's totals can be stored with it. The band name
// kept is the kind's own (ReportBandKindName).
ReportPageItem* AddReportPageItem(ReportPage* page, int64_t kind, std::u16string_view bandName, int64_t groupLevel,
                                  std::u16string_view groupValue, int64_t row, double x, double y, double width,
                                  double height, int64_t continued, const ReportBand* band);

}  // namespace Dbb
