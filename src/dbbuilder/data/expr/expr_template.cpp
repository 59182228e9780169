// Templates and auto-enter expressions.
#include "dbbuilder/data/expr/expr_template.h"

#include <memory>

#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/value_format.h"

namespace Dbb {

// Turns expression source into text in two ways: as pieces spliced into a template, and as one
// auto-enter value. Both paths compile, evaluate and convert the result, with an ExprPtr freeing
// the compiled form on every exit. The template path copies literal text up to a placeholder,
// appends the value and resumes behind the closing marker, so inserted text is never scanned for
// further placeholders. It evaluates in the caller's context, while the auto-enter path builds its
// own.
std::u16string ExprMergeTemplate(std::u16string_view text, const ExprContext* ctx, std::u16string* errorOut) {
  std::u16string result;
  size_t scan = 0;
  for (;;) {
    const size_t open = text.find(u"<<", scan);
    if (open == std::u16string_view::npos) {
      result += text.substr(scan);
      break;
    }
    result += text.substr(scan, open - scan);
    const size_t close = text.find(u">>", open + 2);
    if (close == std::u16string_view::npos) {
      result += text.substr(open);
      break;
    }
    // For "a <<b>> c", open is 2 and close is 5, so inner is the single character at 4 and
    // scanning resumes at 7.
    const std::u16string_view inner = text.substr(open + 2, close - open - 2);
    ExprValue value;
    ExprPtr expr(ExprCompile(inner));
    if (!ExprEvaluate(expr.get(), ctx, &value)) {
      result += text.substr(open, close + 2 - open);
      if (errorOut) *errorOut = value.errorMessage;
    } else if (value.kind == Value_Text) {
      result += value.text;
    } else if (value.kind != Value_Null) {
      result += ExprValueToText(&value);
    }
    scan = close + 2;
  }
  return result;
}

std::u16string DBB_EvalAutoEnterExpr(std::u16string_view expression, std::u16string* errorOut) {
  if (errorOut) errorOut->clear();
  const std::u16string trimmed(TrimSpaces(expression));
  if (trimmed.empty()) return u"";
  std::u16string compileError;
  ExprPtr expr(ExprCompile(trimmed, &compileError));
  if (!expr->ok) {
    if (errorOut)
      *errorOut = u"Auto-enter expression compilation failed for '" + trimmed + u"': " + compileError;
    return u"";
  }
  ExprContext ctx;
  // Without a registered resolver the context stays as constructed and evaluation still goes
  // ahead.
  if (ExprGlobalResolver resolver = ExprGetGlobalResolver()) resolver(&ctx);
  ExprValue value;
  if (!ExprEvaluate(expr.get(), &ctx, &value)) {
    if (errorOut)
      *errorOut = u"Auto-enter expression evaluation failed for '" + trimmed + u"': " + value.errorMessage;
    return u"";
  }
  // Null takes the default branch and returns "" with errorOut still empty, which is how a caller
  // tells it from a failure.
  switch (value.kind) {
    case Value_Text: return value.text;
    case Value_Integer: return DBB_IntToText(value.intValue);
    case Value_Real: return DBB_FormatReal(value.realValue, -1, u".");
    case Value_Boolean: return DBB_BoolToText(value.intValue);
    default: return u"";
  }
}

}  // namespace Dbb
