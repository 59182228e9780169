// Reading accumulated totals; see report_aggregate_text.h.
#include "dbbuilder/reports/text/report_aggregate_text.h"

#include <charconv>

#include "core/text/ascii_text.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/rows/report_column_set.h"

namespace Dbb {

namespace {

std::u16string Widen(const char* begin, const char* end) { return std::u16string(begin, end); }

std::u16string Decimal(int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Widen(buffer, result.ptr);
}

// A whole number as written ("-1", " 2 "); 0 for anything else.
int64_t WholeNumber(std::u16string_view text) {
  const std::u16string_view t = TrimBlanks(text);
  std::string ascii;
  for (char16_t c : t) {
    if (c > 0x7f) return 0;
    ascii += char(c);
  }
  int64_t value = 0;
  const char* begin = ascii.data() + (!ascii.empty() && ascii[0] == '+' ? 1 : 0);
  const auto result = std::from_chars(begin, ascii.data() + ascii.size(), value);
  return result.ec == std::errc() && result.ptr == ascii.data() + ascii.size() ? value : 0;
}

struct LevelTotals {
  const ReportAggregateMap* map = nullptr;
  int64_t rows = 0;
};

// The totals a read at this level uses; none outside 0..group count - 1.
LevelTotals TotalsAt(const ReportAggState* state, int64_t level) {
  if (!state || level < 0 || level >= state->group_count || level >= kReportAggSlots) return {};
  if (state->footer_totals && state->footer_level == level)
    return {&state->footer_totals->aggregates, state->footer_totals->rows};
  const ReportGroupSlot& slot = state->previous[size_t(level)];
  return {&slot.aggregates, slot.rows};
}

double ValueOf(const ReportAggregateMap* map, std::u16string_view column, int64_t function) {
  if (!map) return 0.0;
  auto it = map->find(std::u16string(column));
  if (it == map->end()) return 0.0;
  const ReportAggregate& a = it->second;
  switch (function) {
    case kAggCount: return double(a.count);
    case kAggMin: return a.min;
    case kAggMax: return a.max;
    case kAggAvg: return a.count > 0 ? a.sum / double(a.count) : 0.0;
    default: return a.sum;
  }
}

}  // namespace

std::u16string ReportTwoDecimals(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return result.ec == std::errc() ? Widen(buffer, result.ptr) : std::u16string();
}

double GroupAggregateValue(const ReportAggState* state, int64_t level, std::u16string_view column,
                           int64_t function) {
  return ValueOf(TotalsAt(state, level).map, column, function);
}

double GrandAggregateValue(const ReportAggState* state, std::u16string_view column, int64_t function) {
  return state ? ValueOf(&state->grand.aggregates, column, function) : 0.0;
}

int64_t GroupAggregateCount(const ReportAggState* state, int64_t level, std::u16string_view column) {
  const LevelTotals totals = TotalsAt(state, level);
  if (!totals.map) return 0;
  if (!column.empty()) {
    auto it = totals.map->find(std::u16string(column));
    if (it != totals.map->end()) return it->second.count;
  }
  return totals.rows;
}

int64_t GrandRowCount(const ReportAggState* state) { return state ? state->rows_accumulated : 0; }

std::u16string EvalReportAggregate(const ReportAggState* state, int64_t bandKind, int64_t groupLevel,
                                   std::u16string_view call) {
  if (!state) return {};
  std::u16string function, argument;
  if (!SplitReportAggregateCall(TrimBlanks(call), &function, &argument)) return {};
  std::u16string column = argument;
  int64_t level = bandKind == kBandSummary ? -1 : groupLevel;
  const size_t comma = argument.find(u',');
  if (comma != std::u16string::npos) {
    column = TrimBlanks(std::u16string_view(argument).substr(0, comma));
    level = WholeNumber(std::u16string_view(argument).substr(comma + 1));
  }
  const bool grand = level == -1;
  if (function == u"count") return Decimal(grand ? GrandRowCount(state) : GroupAggregateCount(state, level, column));
  int64_t code = kAggNone;
  if (function == u"sum") code = kAggSum;
  if (function == u"avg") code = kAggAvg;
  if (function == u"min") code = kAggMin;
  if (function == u"max") code = kAggMax;
  if (code == kAggNone) return {};
  return ReportTwoDecimals(grand ? GrandAggregateValue(state, column, code)
                                 : GroupAggregateValue(state, level, column, code));
}

}  // namespace Dbb
