// Text from expressions: templates with <<expression>> placeholders, and auto-enter values.
#pragma once

#include <string>
#include <string_view>

#include "dbbuilder/data/expr/expr_context.h"

namespace Dbb {

// Replaces every <<expression>> by its value's text (nothing for null). A placeholder that
// fails stays as written and its message goes to errorOut (the caller empties it first; the
// last failure wins). "<<" without a later ">>" leaves the rest as it is; there is no escape.
std::u16string ExprMergeTemplate(std::u16string_view templateText, const ExprContext* ctx,
                                 std::u16string* errorOut = nullptr);

// The text an auto-enter expression gives a new record; "" with a message in errorOut when it
// fails to compile or evaluate. Globals come from the resolver set with ExprSetGlobalResolver;
// there is no record, so field references fail.
std::u16string DBB_EvalAutoEnterExpr(std::u16string_view expression, std::u16string* errorOut = nullptr);

}  // namespace Dbb
