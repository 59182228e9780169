// The report's ORDER BY text; see report_order.h.
#include "dbbuilder/reports/rows/report_order.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

// Group fields come first, outermost level leading, so that rows of one group are adjacent;
// AccumulateReportRow starts a new group at every change of value.
std::u16string BuildReportOrderBy(const ReportDefinition* definition, std::u16string_view extraColumn,
                                  int64_t extraDirection) {
  if (!definition) return {};
  std::u16string order;
  auto add = [&order](std::u16string_view column, bool descending) {
    if (!order.empty()) order += u", ";
    order += QuoteSqlIdent(column);
    order += descending ? u" DESC" : u" ASC";
  };
  for (const ReportBand& header : definition->group_header_bands) {
    // Any direction other than DESC, in whatever case, sorts ascending, an empty one included.
    if (!header.group_field.empty()) add(header.group_field, AsciiUpperCopy(header.sort_direction) == u"DESC");
  }
  if (!extraColumn.empty()) add(extraColumn, extraDirection == 2);
  // The closing rowid gives rows with equal keys a fixed order.
  return order.empty() ? u"rowid ASC" : order + u", rowid ASC";
}

}  // namespace Dbb
