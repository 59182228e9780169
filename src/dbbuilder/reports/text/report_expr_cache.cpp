// Compiled widget expressions: see report_expr_cache.h.
#include "dbbuilder/reports/text/report_expr_cache.h"

#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_parser.h"

namespace Dbb {

const Expression* ReportExprCache::Get(std::u16string_view text) {
  auto it = compiled_.find(std::u16string(text));
  if (it == compiled_.end()) it = compiled_.emplace(std::u16string(text), ExprPtr(ExprCompile(text))).first;
  return it->second.get();
}

int ReportExprCache::Evaluate(std::u16string_view text, const ExprContext* context, ExprValue* out) {
  return ExprEvaluate(Get(text), context, out);
}

int ReportEvaluate(ReportExprCache* cache, std::u16string_view text, const ExprContext* context, ExprValue* out) {
  return cache ? cache->Evaluate(text, context, out) : ExprCompileAndEvaluate(text, context, out);
}

}  // namespace Dbb
