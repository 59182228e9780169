// Group breaks and running aggregates while a report is paginated.
//
// One state per pagination run: for each group level (0 = outermost, at most 8 tracked) the
// group it is in now (current slot) and the group that last closed there (previous slot), and a
// grand slot over every row. Each slot keeps, per accumulated column, a running count, sum, min
// and max of the numbers its rows held, and its own row count. A NULL or empty cell adds nothing
// to its column (as SQL's aggregates skip NULL), but the row still counts for count().
// Memory does not grow with the rows: only running values are kept.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dbbuilder/reports/rows/report_rows.h"

namespace Dbb {

struct ReportAggregate {
  int64_t count = 0;  // numbers added
  double sum = 0;
  double min = 0;
  double max = 0;
  int64_t seen = 0;  // 0 until the first number sets min and max
};

// Column name (case as written) -> its running aggregate.
using ReportAggregateMap = std::map<std::u16string, ReportAggregate>;

// What a group footer shows: the totals of the group it closes.
struct ReportGroupTotals {
  ReportAggregateMap aggregates;
  int64_t rows = 0;
};

struct ReportGroupSlot {
  std::u16string group_field;
  std::u16string value;  // the group's value: the cell text of the group field
  int64_t null = 0;      // 1 when that cell was empty or missing
  ReportAggregateMap aggregates;
  int64_t rows = 0;  // rows of the group (every row, whatever its cells hold)
};

constexpr int64_t kReportAggSlots = 9;  // levels 0..8

struct ReportAggState {
  int64_t group_count = 0;  // 0..8
  std::array<ReportGroupSlot, kReportAggSlots> current;
  std::array<ReportGroupSlot, kReportAggSlots> previous;
  ReportGroupSlot grand;  // only its aggregates and rows are used
  int64_t rows_accumulated = 0;
  int64_t started = 0;
  int64_t break_flag = 0;    // the row just fed started a new group at some level
  int64_t break_level = -1;  // the outermost level that changed; -1 for none
  // While a group footer is drawn: the totals of the group it closes and its level, which the
  // group-level reads of that level use (report_aggregate_text.h). Null otherwise.
  const ReportGroupTotals* footer_totals = nullptr;
  int64_t footer_level = -1;
};

// The distinct columns whose aggregates a definition keeps, in first-use order.
using ReportColumnSet = std::vector<std::u16string>;

ReportAggState* NewReportAggState(int64_t groupCount, const std::vector<std::u16string>& groupFields);
// Empties every slot's aggregates and row count (texts and counters stay).
void ClearReportAggState(ReportAggState* state);
void FreeReportAggState(ReportAggState* state);

// Feeds row r: detects a break, closes the groups that end, then adds the row's numbers. 1; 0
// and nothing done without a state or a function.
int64_t AccumulateReportRow(ReportAggState* state, int64_t row, ReportRowValueFn value, void* context,
                            const ReportColumnSet& columns);
// After the last row: every current slot becomes the previous one of its level.
void CloseReportGroups(ReportAggState* state);
void CopyAggregateMap(ReportAggregateMap* target, const ReportAggregateMap& source);
void AddAggregateValue(ReportAggregate* aggregate, double number);

// The decimal value of a cell as read from its leading characters (sign, digits, one ".",
// an exponent); 0 when there are none. "12abc" is 12, as SQLite's sum reads it.
double ReportCellNumber(std::u16string_view text);

}  // namespace Dbb
