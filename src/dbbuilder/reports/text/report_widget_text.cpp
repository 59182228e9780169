// Widget texts and templates; see report_widget_text.h.
#include "dbbuilder/reports/text/report_widget_text.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_value.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/model/report_names.h"
#include "dbbuilder/reports/text/report_aggregate_text.h"
#include "dbbuilder/reports/text/report_expr_cache.h"

namespace Dbb {

namespace {

// Whether the text (lower-cased, not trimmed) starts an aggregate call.
bool StartsAggregateCall(std::u16string_view text) {
  const std::u16string lower = AsciiLowerCopy(text);
  for (std::u16string_view prefix : {u"sum(", u"count(", u"avg(", u"min(", u"max("}) {
    if (std::u16string_view(lower).substr(0, prefix.size()) == prefix) return true;
  }
  return lower == u"count()";
}

}  // namespace

std::u16string ExpandReportTemplate(std::u16string_view text, const ExprContext* context,
                                    const ReportAggState* state, int64_t bandKind, int64_t groupLevel,
                                    ReportExprCache* cache) {
  std::u16string result;
  size_t position = 0;
  while (position < text.size()) {
    const size_t angle = text.find(u"<<", position);
    const size_t brace = text.find(u'{', position);
    const bool useAngle = angle != std::u16string_view::npos && (brace == std::u16string_view::npos || angle < brace);
    if (!useAngle && brace == std::u16string_view::npos) {
      result += text.substr(position);
      break;
    }
    const size_t opener = useAngle ? angle : brace;
    const std::u16string_view open = useAngle ? u"<<" : u"{";
    const std::u16string_view close = useAngle ? u">>" : u"}";
    result += text.substr(position, opener - position);
    const size_t closer = text.find(close, opener + open.size());
    if (closer == std::u16string_view::npos) {
      result += text.substr(opener);
      break;
    }
    const std::u16string inner(TrimBlanks(text.substr(opener + open.size(), closer - opener - open.size())));
    position = closer + close.size();
    if (state && StartsAggregateCall(inner)) {
      result += EvalReportAggregate(state, bandKind, groupLevel, inner);
      continue;
    }
    ExprValue value;
    if (!context || !ReportEvaluate(cache, inner, context, &value) || value.kind == Value_Error) {
      result += open;
      result += inner;
      result += close;
      continue;
    }
    if (value.kind == Value_Null) continue;
    result += value.kind == Value_Text ? value.text : ExprValueToText(&value);
  }
  return result;
}

std::u16string ReportWidgetText(const ReportWidget* widget, const ExprContext* context, const ReportAggState* state,
                                int64_t bandKind, int64_t groupLevel, int64_t row, ReportExprCache* cache) {
  if (!widget) return {};
  const ReportWidget& w = *widget;
  switch (w.type) {
    case kWidgetStaticText:
      if (w.label.find(u'{') == std::u16string::npos && w.label.find(u"<<") == std::u16string::npos) return w.label;
      return ExpandReportTemplate(w.label, context, state, bandKind, groupLevel, cache);
    case kWidgetField: {
      if (!context || row < 0) return {};
      ExprValue value;
      return ReportEvaluate(cache, w.column_name, context, &value) ? ExprValueToText(&value) : std::u16string();
    }
    case kWidgetExpr: {
      if ((bandKind == kBandGroupFooter || bandKind == kBandSummary) && state && StartsAggregateCall(w.expr))
        return EvalReportAggregate(state, bandKind, groupLevel, w.expr);
      if (!context) return {};
      ExprValue value;
      return ReportEvaluate(cache, w.expr, context, &value) ? ExprValueToText(&value) : u"ERROR";
    }
    case kWidgetAggregate: {
      const std::u16string function(w.agg_func_name.empty() ? AggregateFuncName(w.agg_func)
                                                            : std::u16string_view(w.agg_func_name));
      const std::u16string& column = w.agg_column.empty() ? w.column_name : w.agg_column;
      return EvalReportAggregate(state, bandKind, groupLevel, function + u"(" + column + u")");
    }
    default:
      return {};
  }
}

}  // namespace Dbb
