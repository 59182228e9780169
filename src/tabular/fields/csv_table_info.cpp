/*
 * Linear, case-sensitive search over the header names; among duplicate names the leftmost one
 * wins.
 */
#include "tabular/fields/csv_table_info.h"

int64_t FindCsvColumnIndex(const CsvTableInfo* table, std::u16string_view name) {
  if (!table || name.empty()) return -1;
  for (size_t i = 0; i < table->columns.size(); ++i)
    if (table->columns[i] == name) return int64_t(i);
  return -1;
}
