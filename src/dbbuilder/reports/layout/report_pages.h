// The paginated report: pages of placed band instances, which the renderer, the preview, PDF
// export and printing read.
//
// Lengths are points in page coordinates (x right from the sheet's left edge, y down from its top
// edge, margins included). Items refer to the bands of the definition that was paginated, so the
// definition must stay unchanged while the pages are used. A page set made from a table source
// owns the ordered copy of that source and the rowid of every row in report order until
// ClearReportPages, so a page draws the records that pagination placed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbbuilder/reports/rows/report_aggregates.h"

namespace Dbb {

struct DbbTableSource;
struct ReportBand;

struct ReportPageItem {
  int64_t kind = 0;  // band kind, as ReportBand::kind
  std::u16string band_name;
  int64_t group_level = -1;   // 0..7 for group headers and footers
  std::u16string group_value;  // header: the group that starts; footer: the group that ends
  int64_t row = -1;            // detail: position in report order
  int64_t row_id = -1;         // detail: the record's rowid, when the rows came from a table source
  double x = 0, y = 0, width = 0, height = 0;
  int64_t continued = 0;  // 1 for a group header repeated at the top of a later page
  const ReportBand* band = nullptr;
  // Group footer only: the totals of the group it closes, taken when it was placed.
  ReportAggregateMap closed_aggregates;
  int64_t closed_rows = 0;
};

struct ReportPage {
  int64_t page_number = 0;  // 1-based
  std::vector<ReportPageItem> items;  // in drawing order
  double used_height = 0;  // y reached minus the top margin (page footer not counted)
};

struct ReportPageSet {
  ReportPageSet();
  ~ReportPageSet();
  ReportPageSet(const ReportPageSet&) = delete;
  ReportPageSet& operator=(const ReportPageSet&) = delete;

  int64_t page_count = 0;
  std::vector<ReportPage> pages;
  int64_t total_rows = 0;
  // Set by PaginateReportFromSource: the ordered copy of the source (owned) and the rowids of
  // its rows in report order.
  DbbTableSource* source = nullptr;
  std::vector<int64_t> row_ids;
};

// Empties every page and the page list, zeroes the counts and releases the owned source.
void ClearReportPages(ReportPageSet* pages);

// Appends one item; returns it, so a group footer's totals can be stored with it.
ReportPageItem* AddReportPageItem(ReportPage* page, int64_t kind, std::u16string_view bandName, int64_t groupLevel,
                                  std::u16string_view groupValue, int64_t row, double x, double y, double width,
                                  double height, int64_t continued, const ReportBand* band);

}  // namespace Dbb
