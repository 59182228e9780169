// Evaluation of compiled expressions for one record.
//
// Failures are values: an evaluation that fails returns 0 and leaves an error value (kind 5)
// with a whole-sentence message in `out`. The evaluator keeps no state; the expression and the
// context are only read, so one compiled expression serves any number of records.
#pragma once

#include <string_view>

#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/expr_tree.h"
#include "dbbuilder/data/expr/expr_value.h"

namespace Dbb {

// 1 when `out` holds the value, 0 when it holds an error. ctx may be null.
int ExprEvaluate(const Expression* expr, const ExprContext* ctx, ExprValue* out);

// Compiles, evaluates and frees; a compile error arrives as an error value with its message.
int ExprCompileAndEvaluate(std::u16string_view text, const ExprContext* ctx, ExprValue* out);

// One node (null for an absent node); the recursive worker behind ExprEvaluate.
int ExprEvalNode(const ExprNode* node, const ExprContext* ctx, ExprValue* out);

}  // namespace Dbb
