// Group breaks and running aggregates; see report_aggregates.h.
#include "dbbuilder/reports/rows/report_aggregates.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <new>

#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Leaves group_field, value and null alone. AccumulateReportRow calls this right after reading a
// group's value; clearing the text here as well would make the next row of the same group look
// like a break.
void EmptySlot(ReportGroupSlot* slot) {
  slot->aggregates.clear();
  slot->rows = 0;
}

void CopySlot(ReportGroupSlot* target, const ReportGroupSlot& source) {
  target->group_field = source.group_field;
  target->value = source.value;
  target->null = source.null;
  CopyAggregateMap(&target->aggregates, source.aggregates);
  target->rows = source.rows;
}

// Reads the level's group field of row r into the slot.
void ReadGroupValue(ReportGroupSlot* slot, int64_t row, ReportRowValueFn value, void* context) {
  int64_t isNull = 0;
  slot->value = value(row, slot->group_field, &isNull, context);
  slot->null = isNull ? 1 : 0;
}

// The incoming flag is reduced to 0 or 1 first because slot.null holds only those, so a reader
// answering 2 for null still matches. Null and empty text count as different groups.
bool Changed(const ReportGroupSlot& slot, const std::u16string& text, int64_t isNull) {
  if ((isNull ? 1 : 0) != slot.null) return true;
  return !slot.null && text != slot.value;  // two null values are equal
}

// The entry is made even when there is no number, so a column whose cells were all null still
// appears in the map, with count 0 and seen 0.
void AddToSlot(ReportGroupSlot* slot, const std::u16string& column, bool hasNumber, double number) {
  ReportAggregate& aggregate = slot->aggregates[column];  // made empty the first time
  if (hasNumber) AddAggregateValue(&aggregate, number);
}

}  // namespace

// Copies the numeric prefix into plain ASCII for from_chars: " -12.5kg" becomes "-12.5". Only
// signs, digits, the point and an exponent are copied, so narrowing to char loses nothing.
double ReportCellNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
  std::string ascii;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ascii += char(text[i++]);
  size_t digits = 0;
  auto takeDigits = [&] {
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) ascii += char(text[i]);
  };
  takeDigits();
  if (i < text.size() && text[i] == u'.') {
    ascii += '.';
    ++i;
    takeDigits();
  }
  // Text such as "abc", "-" or "." ends here with 0. Past this point ascii holds at least one
  // digit, which the reads of ascii[0] below rely on.
  if (digits == 0) return 0;
  if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    // The exponent is gathered apart and joined only once a digit is found, so "5e+" reads as 5.
    // Its letter is written in lower case, the form the later search for 'e' expects.
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'-' || text[j] == u'+')) exponent += char(text[j++]);
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j]) && exponent.size() < 12) exponent += char(text[j++]);
      ascii += exponent;
    }
  }
  // from_chars takes a leading minus but no plus; without this skip "+5" would fail to parse and
  // give 0.
  const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  double value = 0;
  const auto result = std::from_chars(begin, ascii.data() + ascii.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large is infinite, too small is zero, with the sign kept.
    const bool negative = ascii[0] == '-';
    const size_t e = ascii.find('e');
    const bool tiny = e != std::string::npos && ascii.find('-', e) != std::string::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    if (negative) value = -value;
  }
  return value;
}

// The caller owns the result and releases it with FreeReportAggState; null means the allocation
// failed. A negative count becomes 0 levels, and levels beyond the end of groupFields keep an
// empty group_field.
ReportAggState* NewReportAggState(int64_t groupCount, const std::vector<std::u16string>& groupFields) {
  auto* state = new (std::nothrow) ReportAggState();
  if (!state) return nullptr;
  state->group_count = std::clamp<int64_t>(groupCount, 0, kReportMaxGroupLevels);
  for (int64_t i = 0; i < state->group_count; ++i) {
    if (size_t(i) < groupFields.size()) state->current[size_t(i)].group_field = groupFields[size_t(i)];
  }
  return state;
}

void ClearReportAggState(ReportAggState* state) {
  if (!state) return;
  for (ReportGroupSlot& slot : state->current) EmptySlot(&slot);
  for (ReportGroupSlot& slot : state->previous) EmptySlot(&slot);
  EmptySlot(&state->grand);
}

void FreeReportAggState(ReportAggState* state) {
  ClearReportAggState(state);
  delete state;
}

void AddAggregateValue(ReportAggregate* aggregate, double number) {
  aggregate->count += 1;
  aggregate->sum += number;
  // The first number sets both bounds. Comparing it with the initial zeros instead would give 5
  // and 7 a minimum of 0.
  if (!aggregate->seen) {
    aggregate->min = aggregate->max = number;
    aggregate->seen = 1;
    return;
  }
  if (number < aggregate->min) aggregate->min = number;
  if (number > aggregate->max) aggregate->max = number;
}

void CopyAggregateMap(ReportAggregateMap* target, const ReportAggregateMap& source) {
  // Copying a map onto itself would otherwise clear the source before it is read.
  if (target == &source) return;
  target->clear();
  for (const auto& [name, aggregate] : source) target->emplace(name, aggregate);
}

int64_t AccumulateReportRow(ReportAggState* state, int64_t row, ReportRowValueFn value, void* context,
                            const ReportColumnSet& columns) {
  if (!state || !value) return 0;
  ReportAggState& s = *state;
  s.break_flag = 0;
  s.break_level = -1;
  const size_t levels = size_t(s.group_count);
  // The first row opens every level without raising break_flag, since no group has ended yet.
  if (!s.started) {
    s.started = 1;
    for (size_t i = 0; i < levels; ++i) {
      ReadGroupValue(&s.current[i], row, value, context);
      EmptySlot(&s.current[i]);
    }
    EmptySlot(&s.grand);
  } else {
    // Levels are tested from the outermost inwards and the first change wins, as it ends every
    // group nested below it too. With Region and City, a new Region closes the City group even if
    // the city's text is the same.
    for (size_t i = 0; i < levels; ++i) {
      int64_t isNull = 0;
      const std::u16string text = value(row, s.current[i].group_field, &isNull, context);
      if (!Changed(s.current[i], text, isNull)) continue;
      s.break_flag = 1;
      s.break_level = int64_t(i);
      break;
    }
    if (s.break_flag) {
      // Runs from the innermost level down to break_level: with 3 levels and a break at 1, j is 2,
      // then 1. Each slot must be copied to previous before the new value is read over it. Levels
      // outside the break keep running.
      for (size_t j = levels; j-- > size_t(s.break_level);) {
        CopySlot(&s.previous[j], s.current[j]);
        ReadGroupValue(&s.current[j], row, value, context);
        EmptySlot(&s.current[j]);
      }
    }
  }
  s.rows_accumulated += 1;
  // Counting comes after the break handling, so the row that causes a break belongs to the new
  // group and not to the closed one.
  for (size_t i = 0; i < levels; ++i) s.current[i].rows += 1;
  s.grand.rows += 1;
  for (const std::u16string& column : columns) {
    int64_t isNull = 0;
    const std::u16string text = value(row, column, &isNull, context);
    // Non-empty text without digits still counts, as the number 0. A name listed twice in columns
    // would be added twice per row; BuildReportColumnSet keeps them distinct.
    const bool hasNumber = !isNull && !text.empty();
    const double number = hasNumber ? ReportCellNumber(text) : 0;
    for (size_t i = 0; i < levels; ++i) AddToSlot(&s.current[i], column, hasNumber, number);
    AddToSlot(&s.grand, column, hasNumber, number);
  }
  return 1;
}

// A group otherwise closes only when a later row differs, so the last groups would never reach
// previous. The current slots are copied, not emptied.
void CloseReportGroups(ReportAggState* state) {
  if (!state) return;
  for (size_t i = 0; i < size_t(state->group_count); ++i) CopySlot(&state->previous[i], state->current[i]);
}

}  // namespace Dbb
