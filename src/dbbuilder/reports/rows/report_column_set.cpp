// The accumulated column set; see report_column_set.h.
#include "dbbuilder/reports/rows/report_column_set.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

namespace {

// Dropping empty names here lets callers pass on the empty result of ReportAggregateCallColumn
// unchecked.
void AddColumn(ReportColumnSet* set, const std::u16string& name) {
  if (name.empty() || std::find(set->begin(), set->end(), name) != set->end()) return;
  set->push_back(name);
}

// Every {…} placeholder of a label, up to the first "{" that has no "}" after it.
void AddLabelCalls(ReportColumnSet* set, std::u16string_view label) {
  size_t from = 0;
  for (;;) {
    const size_t open = label.find(u'{', from);
    if (open == std::u16string_view::npos) return;
    const size_t close = label.find(u'}', open + 1);
    if (close == std::u16string_view::npos) return;
    AddColumn(set, ReportAggregateCallColumn(label.substr(open + 1, close - open - 1)));
    // Resumes after the closing brace, so "{sum(Amount)} of {count(Id)}" adds Amount, then Id.
    from = close + 1;
  }
}

void AddAggregateWidgets(ReportColumnSet* set, const ReportBand& band) {
  for (const ReportWidget& widget : band.widgets) {
    AddColumn(set, widget.agg_column);
    AddColumn(set, ReportAggregateCallColumn(TrimBlanks(widget.expr)));
    AddLabelCalls(set, widget.label);
  }
}

}  // namespace

// Both outputs are left untouched when the answer is false. Text after the closing bracket is
// ignored: "Sum( Amount ) / 2" gives "sum" and "Amount".
bool SplitReportAggregateCall(std::u16string_view text, std::u16string* function, std::u16string* argument) {
  const size_t open = text.find(u'(');
  if (open == std::u16string_view::npos) return false;
  const size_t close = text.find(u')', open);
  if (close == std::u16string_view::npos) return false;
  *function = AsciiLowerCopy(TrimBlanks(text.substr(0, open)));
  *argument = TrimBlanks(text.substr(open + 1, close - open - 1));
  return true;
}

bool IsReportAggregateName(std::u16string_view function) {
  return function == u"sum" || function == u"count" || function == u"avg" || function == u"min" ||
         function == u"max";
}

// "Avg( Price , 2)" splits into "avg" and "Price , 2"; the cut at the comma and a second trim
// leave "Price". A bracketed text with another name, such as "upper(Name)", gives an empty result.
std::u16string ReportAggregateCallColumn(std::u16string_view text) {
  std::u16string function, argument;
  if (!SplitReportAggregateCall(text, &function, &argument) || text.find(u'(') == 0) return {};
  if (!IsReportAggregateName(function)) return {};
  const size_t comma = argument.find(u',');
  if (comma != std::u16string::npos) argument = TrimBlanks(std::u16string_view(argument).substr(0, comma));
  return argument;
}

// Detail columns go in whether or not a footer totals them. Details Name and Amount, a footer with
// sum(Amount) and a summary with avg(Price) give Name, Amount, Price. AccumulateReportRow reads
// one cell per entry for each row, so duplicates would cost reads and double the sums.
ReportColumnSet BuildReportColumnSet(const ReportDefinition& definition) {
  ReportColumnSet set;
  for (const ReportWidget& widget : definition.detail_band.widgets) AddColumn(&set, widget.column_name);
  for (const ReportBand& footer : definition.group_footer_bands) AddAggregateWidgets(&set, footer);
  if (definition.has_summary) AddAggregateWidgets(&set, definition.summary_band);
  return set;
}

}  // namespace Dbb
