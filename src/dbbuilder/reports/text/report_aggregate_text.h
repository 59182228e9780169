// Reading the totals pagination accumulated: per group level and for the whole report, and one
// aggregate call such as "sum(amount)" or "count()" written as the renderer draws it.
//
// A group-level read at level L uses the totals of the group footer being drawn when the state
// carries them for level L (footer_totals), else the last group that closed at L. Sums,
// averages, minima and maxima are written with two decimals, counts as whole numbers, both with
// "." and no separators whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbbuilder/reports/rows/report_aggregates.h"

namespace Dbb {

// The formatted result of one call in a band of that kind; empty for no state, a malformed call
// or an unknown function. "sum(amount, 0)" reads level 0, "sum(amount, -1)" the grand total; a
// summary band reads grand totals.
std::u16string EvalReportAggregate(const ReportAggState* state, int64_t bandKind, int64_t groupLevel,
                                   std::u16string_view call);

// Function codes as ReportAggFunc (1 sum, 2 count, 3 min, 4 max, 5 avg; others give the sum).
// 0.0 for no state, a level outside 0..group count - 1 or a column without an aggregate.
double GroupAggregateValue(const ReportAggState* state, int64_t level, std::u16string_view column, int64_t function);
double GrandAggregateValue(const ReportAggState* state, std::u16string_view column, int64_t function);
// The numbers the column held in the group; the group's rows for an empty column or one
// without an aggregate.
int64_t GroupAggregateCount(const ReportAggState* state, int64_t level, std::u16string_view column);
int64_t GrandRowCount(const ReportAggState* state);

// "3.00", "-0.50": rounded to two places, locale-free.
std::u16string ReportTwoDecimals(double value);

}  // namespace Dbb
