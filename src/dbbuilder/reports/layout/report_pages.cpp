// The page records; see report_pages.h.
#include "dbbuilder/reports/layout/report_pages.h"

#include "dbbuilder/data/source/table_source.h"

namespace Dbb {

ReportPageSet::ReportPageSet() = default;
ReportPageSet::~ReportPageSet() { ClearReportPages(this); }

void ClearReportPages(ReportPageSet* pages) {
  if (!pages) return;
  for (ReportPage& page : pages->pages) page.items.clear();
  pages->pages.clear();
  pages->page_count = 0;
  pages->total_rows = 0;
  pages->row_ids.clear();
  DbbTableSource_Free(pages->source);
  pages->source = nullptr;
}

ReportPageItem* AddReportPageItem(ReportPage* page, int64_t kind, std::u16string_view bandName, int64_t groupLevel,
                                  std::u16string_view groupValue, int64_t row, double x, double y, double width,
                                  double height, int64_t continued, const ReportBand* band) {
  if (!page) return nullptr;
  ReportPageItem& item = page->items.emplace_back();
  item.kind = kind;
  item.band_name = bandName;
  item.group_level = groupLevel;
  item.group_value = groupValue;
  item.row = row;
  item.x = x;
  item.y = y;
  item.width = width;
  item.height = height;
  item.continued = continued;
  item.band = band;
  return &item;
}

}  // namespace Dbb
