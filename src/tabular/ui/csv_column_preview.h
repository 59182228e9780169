// The value preview of the CSV wizards (join, compare): the first values of one column.
#pragma once

#include <cstdint>

struct CsvTableInfo;

// Clears the list gadget and adds the field `column` of each of the table's first three preview
// lines ("" for a line without it); without a table the list is only cleared.
void FillColumnPreviewList(const CsvTableInfo* table, int64_t column, int list);
