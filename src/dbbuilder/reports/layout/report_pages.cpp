// The page records; see report_pages.h.
#include "dbbuilder/reports/layout/report_pages.h"

#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

void ClearReportPages(ReportPageSet* pages) {
  if (!pages) return;
  for (ReportPage& page : pages->pages) page.items.clear();
  pages->pages.clear();
  pages->page_count = 0;
  pages->total_rows = 0;
  pages->row_ids.clear();
}

ReportPageItem* AddReportPageItem(ReportPage* page, int64_t kind, std::u16string_view bandName, int64_t groupLevel,
                                  std::u16string_view groupValue, int64_t row, double x, double y, double width,
                                  double height, int64_t continued, const ReportBand* band) {
  if (!page) return nullptr;
  ReportPageItem& item = page->items.emplace_back();
  item.kind = kind;
  // Held as the kind's static name, so an item never points into a caller's text.
  (void)bandName;
  item.band_name = ReportBandKindName(kind);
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
