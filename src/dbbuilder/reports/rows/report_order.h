// The ORDER BY text a report reads its rows in: its group fields, outermost first, then an
// optional extra column, then the rowid, so rows of equal group values keep their table order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

struct ReportDefinition;

// Without the keyword; "rowid ASC" without group fields; empty for no definition. A field is
// quoted as an identifier; "DESC" in any case sorts it descending. The extra column sorts
// descending for direction code 2.
std::u16string BuildReportOrderBy(const ReportDefinition* definition, std::u16string_view extraColumn,
                                  int64_t extraDirection);

}  // namespace Dbb
