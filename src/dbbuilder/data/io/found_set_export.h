// Found-set export: the rows of a table source, in the order of its found set, as CSV or JSON.
//
// One column per visible column in display order, headed by its label (its name when it has
// none). CSV is UTF-8 with a byte-order mark and CR LF line ends; JSON is an array with one
// compact object per line. Cell values are what the source shows as values, staged edits
// included; a real stored in a cell is written at full precision. The file is written beside
// the target and moved onto it only when every byte is on disk, so a failed export leaves the
// old target whole. One last-error text for the module, cleared when an export starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Dbb {

struct DbbTableSource;

struct ExportColumn {
  int64_t column_index = 0;
  std::u16string Name;
  std::u16string Label;
  std::u16string header;      // Label, or Name when Label is empty
  std::u16string type_upper;  // declared type, trimmed and upper-cased
};

bool DBB_ExportFoundSetCsv(DbbTableSource* source, const std::u16string& target, std::u16string* errorOut = nullptr);
bool DBB_ExportFoundSetJson(DbbTableSource* source, const std::u16string& target, std::u16string* errorOut = nullptr);

std::u16string DBB_Export_GetLastError();
void DBB_Export_SetLastError(const std::u16string& text, std::u16string* errorOut = nullptr);

// True when an export to target may start; otherwise the error is set.
bool DBB_ExportPrecheck(DbbTableSource* source, const std::u16string& target, std::u16string* errorOut = nullptr);
int64_t DBB_CollectExportColumns(DbbTableSource* source, std::vector<ExportColumn>* columns);

}  // namespace Dbb
