// Compiled widget expressions kept across the records and pages of one render, so that each
// distinct expression text is parsed once however many records show it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "dbbuilder/data/expr/expr_tree.h"
#include "dbbuilder/data/expr/expr_value.h"

namespace Dbb {

struct ExprContext;

class ReportExprCache {
 public:
  // The compiled form of the text, compiled on first use (a compile error is kept too and is
  // reported by every evaluation, as a fresh compile would).
  const Expression* Get(std::u16string_view text);

  // As ExprCompileAndEvaluate, through the cache.
  int Evaluate(std::u16string_view text, const ExprContext* context, ExprValue* out);

 private:
  std::unordered_map<std::u16string, ExprPtr> compiled_;
};

// Evaluates through the cache when there is one, else compiles for this call only.
int ReportEvaluate(ReportExprCache* cache, std::u16string_view text, const ExprContext* context, ExprValue* out);

}  // namespace Dbb
