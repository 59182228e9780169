// The text a report widget shows: fixed labels with placeholders, field values, expressions and
// aggregates, evaluated against the record the context is bound to and the totals of the state.
//
// Placeholders come in two spellings, <<expression>> and {expression}, the earlier handled first.
// An aggregate call inside one reads the totals (in every band); anything else is evaluated in
// the context: a null value shows nothing, a failure leaves the placeholder (its inner text
// trimmed). Pure functions of their inputs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

class ReportExprCache;
struct ExprContext;
struct ReportAggState;
struct ReportWidget;

// By widget type; empty for no widget, lines, rectangles, images and unknown types. Field
// widgets need a context and a row (row -1: group footers and the summary show none). A cache,
// when given, keeps the compiled expressions for the next records; the texts are the same.
std::u16string ReportWidgetText(const ReportWidget* widget, const ExprContext* context, const ReportAggState* state,
                                int64_t bandKind, int64_t groupLevel, int64_t row, ReportExprCache* cache = nullptr);

std::u16string ExpandReportTemplate(std::u16string_view text, const ExprContext* context,
                                    const ReportAggState* state, int64_t bandKind, int64_t groupLevel,
                                    ReportExprCache* cache = nullptr);

}  // namespace Dbb
