// The column filter's row test and inline run; see csv_filter_match.h.
#include "tabular/filter/csv_filter_match.h"

#include <new>

#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "tabular/fields/csv_fields.h"

int CsvFilterMatchLine(int64_t handle, std::u16string_view line, std::u16string_view delimiter, int64_t column,
                       std::u16string& cell) {
  int64_t start = 1, length = 0, quoted = 0;
  // CsvLocateField counts start from 1, hence the start - 1 below: start 3 with length 2 means
  // line[2] and line[3].
  if (CsvLocateField(line, delimiter, column, &start, &length, &quoted)) {
    // Most cells have no quotes: they are matched in place.
    if (!quoted) return RegexMatchRange(handle, line.substr(size_t(start - 1), size_t(length)), 0, nullptr, nullptr);
    cell = CsvFieldText(line, start, length, quoted);
  } else {
    // The scratch may still hold an earlier row's cell, which a row without the column would
    // otherwise be matched against.
    cell.clear();
  }
  return RegexMatchRange(handle, cell, 0, nullptr, nullptr);
}

int CSV_ApplyColumnFilterSync(CsvFilterTask* task) {
  if (!task) return 0;
  // Set up front so that each early return 0 below already reports a failure.
  task->state = kCsvFilterRunFailed;
  if (!task->lineCallback || task->pattern.empty()) return 0;
  // Tested before the compile, so with no rows even a pattern that does not compile ends as done.
  if (task->rowCount < 1) {
    task->resultCount = 0;
    task->state = kCsvFilterRunDone;
    return 1;
  }
  const std::u16string delimiter = task->delimiter.empty() ? std::u16string(u",") : task->delimiter;
  const int64_t handle = RegexCompile(task->pattern, uint32_t(task->flags), 1);
  if (!handle) return 0;
  std::vector<int32_t>().swap(task->resultRows);
  task->resultCount = task->resultCapacity = 0;
  try {
    // A row adds at most one entry, so the push_back in the loop never reallocates and running out
    // of memory for the results shows up here, before any row is read.
    task->resultRows.reserve(size_t(task->rowCount));
  } catch (const std::bad_alloc&) {
    RegexFree(handle);
    return 0;
  }
  task->resultCapacity = task->rowCount;
  RegexBudgetScope budget;  // one budget for the whole scan
  std::u16string cell;
  task->state = kCsvFilterRunDone;
  for (int64_t r = 0; r < task->rowCount; ++r) {
    if ((task->cancelFlag && task->cancelFlag->load(std::memory_order_relaxed)) ||
        (task->cancelCallback && task->cancelCallback(task->userData, task->generation))) {
      task->state = kCsvFilterRunStopped;
      break;
    }
    const int64_t doc = task->rowMap && r < task->rowMapCount ? task->rowMap[r] : r;
    if (doc < 0) continue;
    const std::u16string line = task->lineCallback(task->userData, doc);
    const int found = CsvFilterMatchLine(handle, line, delimiter, task->column, cell);
    if (found < 0) {
      task->state = kCsvFilterRunTooComplex;
      std::vector<int32_t>().swap(task->resultRows);
      task->resultCount = 0;
      break;
    }
    if (found) task->resultRows.push_back(int32_t(doc));
  }
  // The loop is left by break, not return, so stopped and failed scans also free the handle here.
  RegexFree(handle);
  task->resultCount = int64_t(task->resultRows.size());
  return task->state == kCsvFilterRunTooComplex ? 0 : 1;
}
