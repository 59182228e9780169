// The description of one CSV file that the join, split, compare and peek features pass around,
// and the lookups over its column list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CsvTableInfo {
  std::string path;                        // UTF-8, as the file system gives it
  std::u16string delimiter;                // one character; empty means ","
  int64_t columnCount = 0;                 // fields of the header line
  std::vector<std::u16string> columns;     // column names, in header order
  int64_t estimatedRowCount = 0;           // data rows (header excluded), an estimate for big files
  std::vector<std::u16string> previewLines;  // the first lines, as read
  int64_t previewLineCount = 0;            // entries of previewLines
  int64_t fromOpenTab = 0;                 // 1 when the lines came from an open tab's text
};

// 0-based index of the first column whose name equals `name` exactly (case-sensitive); -1 when
// the table is missing, the name is empty or no column matches.
int64_t FindCsvColumnIndex(const CsvTableInfo* table, std::u16string_view name);
