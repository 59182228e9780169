// Pagination: which band instance goes on which page, where, for which row and group.
//
// It draws and measures nothing: every band has the fixed height of its definition. One pass
// over the rows in report order; group breaks and totals come from the aggregate state
// (rows/report_aggregates.h). A definition whose label grid is enabled is laid out as label
// sheets instead (one detail band per row in the grid's cells).
//
// Fit rule: a band of height h fits when y + h <= the bottom limit (H - margin_bottom - the page
// footer's height). When it does not fit a new page is started and the band placed there without
// a second test, so a band taller than the page runs past the bottom limit. A new page carries the
// page footer of the page it ends, the page header, and the headers asked to repeat
// (repeat_on_every_page) of the outer groups that run on, with their current values, marked
// continued. A page started while the footers of levels >= b are placed repeats levels 0..b-1
// only; one started for the summary repeats none, since every group has ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbbuilder/reports/layout/report_pages.h"
#include "dbbuilder/reports/rows/report_aggregates.h"
#include "dbbuilder/reports/rows/report_rows.h"

namespace Dbb {

struct DbbTableSource;
struct ReportDefinition;

// Paginates the rows of the table source's found set in report order (group fields, the extra
// column, rowid; without applyOrder the source's own order), read in one pass by one statement.
// The page set keeps every row's rowid in that order; the source keeps its own order and is not
// copied. 0 without a definition, source or page set, or when the statement cannot be made.
int64_t PaginateReportFromSource(const ReportDefinition* definition, DbbTableSource* source, ReportPageSet* pages,
                                 ReportAggState* state, std::u16string_view extraSortColumn,
                                 int64_t extraSortDirection, int64_t applyOrder);

// The core over rows 0..rowCount-1. Without a state it makes and frees its own. 0 (and an empty
// page set) when the page leaves no room: W, H, the content width or the space between the top
// margin and the bottom limit not above 0.
int64_t PaginateReport(const ReportDefinition* definition, int64_t rowCount, ReportRowValueFn value, void* context,
                       ReportPageSet* pages, ReportAggState* state);

// Label sheets: rows fill the grid's cells from the start cell (the override, or when it is
// negative the definition's start_cell_index), sheet after sheet. 0 for an unusable grid or a
// start at or past the sheet's capacity.
int64_t PaginateLabelSheet(const ReportDefinition* definition, int64_t rowCount, ReportRowValueFn value,
                           void* context, ReportPageSet* pages, int64_t startCellOverride);

}  // namespace Dbb
