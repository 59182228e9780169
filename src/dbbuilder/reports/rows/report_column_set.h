// Which columns a report keeps aggregates of, and how an aggregate call is read from a text.
#pragma once

#include <string>
#include <string_view>

#include "dbbuilder/reports/rows/report_aggregates.h"

namespace Dbb {

struct ReportDefinition;

// An aggregate call "name(argument)": the text before the first "(" trimmed and lower-cased,
// and the text between it and the first ")" after it, trimmed. False without both brackets.
bool SplitReportAggregateCall(std::u16string_view text, std::u16string* function, std::u16string* argument);

// Whether the lower-cased name is one of sum, count, avg, min, max.
bool IsReportAggregateName(std::u16string_view function);

// The column an aggregate call names ("sum(Amount, 0)" names Amount); empty when the text is no
// such call or names none.
std::u16string ReportAggregateCallColumn(std::u16string_view text);

// The columns of the detail band's widgets, then those that the aggregates of the group footers
// and of the summary (when present) run over: agg_column, the first call of expr and the calls
// in the {…} placeholders of label. Distinct names, compared exactly, in first-use order.
ReportColumnSet BuildReportColumnSet(const ReportDefinition& definition);

}  // namespace Dbb
