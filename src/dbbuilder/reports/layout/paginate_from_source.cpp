// Paginating the rows of a table source; see report_pagination.h.
#include <algorithm>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/layout/report_pagination.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/rows/report_column_set.h"
#include "dbbuilder/reports/rows/report_order.h"
#include "dbbuilder/reports/rows/report_row_cursor.h"

namespace Dbb {

int64_t PaginateReportFromSource(const ReportDefinition* definition, DbbTableSource* source, ReportPageSet* pages,
                                 ReportAggState* state, std::u16string_view extraSortColumn,
                                 int64_t extraSortDirection, int64_t applyOrder) {
  if (!definition || !source || !pages) return 0;
  DbbTableSource* copy = DbbTableSource_Clone(source);
  if (!copy) return 0;
  const std::u16string order = BuildReportOrderBy(definition, extraSortColumn, extraSortDirection);
  if (applyOrder && !order.empty() && order != DbbTableSource_OrderText(copy)) DbbTableSource_SetOrderText(copy, order);

  // The cells pagination reads: the group fields and the accumulated columns.
  std::vector<std::u16string> needed;
  if (!definition->label_grid.enabled) {
    const size_t levels = std::min<size_t>(definition->group_header_bands.size(), size_t(kReportMaxGroupLevels));
    for (size_t i = 0; i < levels; ++i) needed.push_back(definition->group_header_bands[i].group_field);
    for (std::u16string& column : BuildReportColumnSet(*definition)) needed.push_back(std::move(column));
  }
  ReportRowCursor cursor;
  if (!OpenReportRowCursor(&cursor, copy, order, needed)) {
    DbbTableSource_Free(copy);
    return 0;
  }
  const int64_t rows = DbbTableSource_RowCount(copy);
  if (!PaginateReport(definition, rows, ReportRowValue, &cursor, pages, state)) {
    DbbTableSource_Free(copy);
    return 0;
  }
  // Every row's rowid, so the pages draw the records placed here whatever the source does next.
  FinishReportRowCursor(&cursor, rows);
  pages->row_ids = std::move(cursor.row_ids);
  pages->row_ids.resize(size_t(std::max<int64_t>(rows, 0)), -1);
  for (ReportPage& page : pages->pages) {
    for (ReportPageItem& item : page.items) {
      if (item.row >= 0 && item.row < rows) item.row_id = pages->row_ids[size_t(item.row)];
    }
  }
  pages->source = copy;
  return 1;
}

}  // namespace Dbb
