// Rows for the report engine's tests: a table of texts in memory behind the row-value function,
// and small definition builders.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dbbuilder/reports/model/report_definition.h"

namespace ReportTest {

// Columns by name; a cell of std::nullopt-like "\x01NULL" reads as null.
struct Rows {
  std::vector<std::u16string> names;
  std::vector<std::vector<std::u16string>> cells;  // row -> column
  mutable std::map<std::u16string, int> reads;     // column -> times read

  static constexpr char16_t kNull[] = u"\x01NULL";

  static std::u16string Value(int64_t row, std::u16string_view column, int64_t* isNull, void* context) {
    const Rows& rows = *static_cast<const Rows*>(context);
    rows.reads[std::u16string(column)] += 1;
    for (size_t c = 0; c < rows.names.size(); ++c) {
      if (rows.names[c] != column || row < 0 || size_t(row) >= rows.cells.size()) continue;
      const std::u16string& cell = rows.cells[size_t(row)][c];
      if (cell == kNull) break;
      *isNull = cell.empty() ? 1 : 0;
      return cell;
    }
    *isNull = 1;
    return u"";
  }
};

inline Dbb::ReportBand Band(int64_t kind, double height) {
  Dbb::ReportBand b;
  b.kind = kind;
  b.name = Dbb::ReportBandKindName(kind);
  b.height = height;
  return b;
}

inline Dbb::ReportBand Group(int64_t kind, const std::u16string& field, int64_t level, double height) {
  Dbb::ReportBand b = Band(kind, height);
  b.group_field = field;
  b.group_level = level;
  return b;
}

inline Dbb::ReportWidget AggWidget(const std::u16string& function, const std::u16string& column) {
  Dbb::ReportWidget w;
  w.type = Dbb::kWidgetAggregate;
  w.agg_func_name = function;
  w.agg_column = column;
  return w;
}

// A page of 100 x 200 points with margins 10 and a detail band of the given height.
inline Dbb::ReportDefinition SmallPage(double detailHeight) {
  Dbb::ReportDefinition d;
  Dbb::NewReportDefinition(&d, u"t", u"");
  d.page_setup.width = 100;
  d.page_setup.height = 200;
  d.page_setup.margin_top = d.page_setup.margin_bottom = d.page_setup.margin_left = d.page_setup.margin_right = 10;
  d.detail_band.height = detailHeight;
  return d;
}

}  // namespace ReportTest
