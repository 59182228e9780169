// Paginating the rows of a table source; see report_pagination.h.
//
// The rows are read in report order by one statement of the report's own over the source's found
// set (row_cursor.h), so nothing is sorted twice and nothing is paged by OFFSET. The source is
// neither reordered nor copied: the page set keeps the rowid of every row in report order, which
// is what drawing a page needs to read the records that were placed.
#include <algorithm>

#include "dbbuilder/data/foundset/order_text.h"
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
  // The report order, checked against the table as the found set checks an order text; one it
  // refuses (a group field the table lacks) reads in rowid order, as the found set would. Without
  // the flag (or with the source already in that order) the rows come in the source's order.
  std::u16string readOrder;
  const std::u16string order = BuildReportOrderBy(definition, extraSortColumn, extraSortDirection);
  if (applyOrder && !order.empty() && order != DbbTableSource_OrderText(source)) {
    if (!ParseFoundSetOrderText(DbbTableSource_Database(source), DbbTableSource_TableName(source), order,
                                &readOrder))
      readOrder = u"rowid ASC";
  }

  // The cells pagination reads: the group fields and the accumulated columns.
  std::vector<std::u16string> needed;
  if (!definition->label_grid.enabled) {
    const size_t levels = std::min<size_t>(definition->group_header_bands.size(), size_t(kReportMaxGroupLevels));
    for (size_t i = 0; i < levels; ++i) needed.push_back(definition->group_header_bands[i].group_field);
    for (std::u16string& column : BuildReportColumnSet(*definition)) needed.push_back(std::move(column));
  }
  ReportRowCursor cursor;
  if (!OpenReportRowCursor(&cursor, source, readOrder, needed)) return 0;
  // The stored rows of the found set; a pending new row has no record to report yet.
  FoundSet* found = DbbTableSource_FoundSet(source);
  const int64_t rows =
      found ? FoundSetFoundCount(found) : DbbTableSource_RowCount(source) - DbbTableSource_IsNewRowPending(source);
  if (!PaginateReport(definition, rows, ReportRowValue, &cursor, pages, state)) return 0;

  FinishReportRowCursor(&cursor, rows);
  pages->row_ids = std::move(cursor.row_ids);
  pages->row_ids.resize(size_t(std::max<int64_t>(rows, 0)), -1);
  for (ReportPage& page : pages->pages) {
    for (ReportPageItem& item : page.items) {
      if (item.row >= 0 && item.row < rows) item.row_id = pages->row_ids[size_t(item.row)];
    }
  }
  return 1;
}

}  // namespace Dbb
