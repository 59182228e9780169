// The in-memory evaluator of the expression language.
//
// Null propagates through operators and functions; AND, OR, IF and COALESCE evaluate only the
// operands that decide; the first failing child ends the evaluation with its message.
// Relationship references and aggregates are computed only by the SQL translation and are
// refused here.
#include "dbbuilder/data/expr/expr_eval.h"

#include <cmath>

#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/like_match.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/expr/value_format.h"

namespace Dbb {

namespace {

// Evaluates a parsed expression tree recursively against a context. ExprEvaluate checks the
// compiled expression and hands its root to Eval, which picks the work by node kind; the helpers
// evaluate operands through Child, which calls Eval one level deeper. Each step returns 1 with a
// value in out, or 0 with an error value there, so a failure passes up by returning 0 at once.
// Null is a successful result, not a failure. The context is only read.
int Fail(ExprValue* out, std::u16string message) {
  *out = ExprValue{};
  out->kind = Value_Error;
  out->isError = 1;
  out->errorMessage = std::move(message);
  return 0;
}

// A default-constructed value is the null value; the answer is 1 because null is a valid result.
int SetNull(ExprValue* out) {
  *out = ExprValue{};
  return 1;
}

int SetBool(ExprValue* out, bool value) {
  *out = ExprValue{};
  out->kind = Value_Boolean;
  out->intValue = value ? 1 : 0;
  out->realValue = value ? 1.0 : 0.0;
  out->text = value ? u"1" : u"0";
  return 1;
}

// The text stays empty here. Code that needs the digits goes through ExprTextForm or LikeText
// instead of reading text directly.
int SetInt(ExprValue* out, int64_t value) {
  *out = ExprValue{};
  out->kind = Value_Integer;
  out->intValue = value;
  out->realValue = double(value);
  return 1;
}

int SetReal(ExprValue* out, double value) {
  *out = ExprValue{};
  out->kind = Value_Real;
  out->realValue = value;
  out->intValue = TruncToInt64(value);
  return 1;
}

int SetText(ExprValue* out, std::u16string text) {
  *out = ExprValue{};
  out->kind = Value_Text;
  out->text = std::move(text);
  return 1;
}

bool IsNull(const ExprValue& v) { return v.kind == Value_Null; }
// Booleans count as integers 0 and 1 in comparisons, logic and arithmetic.
bool IsIntLike(const ExprValue& v) { return v.kind == Value_Integer || v.kind == Value_Boolean; }
bool IsNumeric(const ExprValue& v) { return IsIntLike(v) || v.kind == Value_Real; }

// The number of a value where a function or BETWEEN needs one: an integer or boolean by its
// value, a real by its value, a text by what it reads as (0 when it is no number).
double NumberOf(const ExprValue& v) {
  if (IsIntLike(v)) return double(v.intValue);
  if (v.kind == Value_Text) {
    double real = 0;
    if (ParseNumberText(v.text, nullptr, nullptr, &real, u"")) return real;
  }
  return v.realValue;
}

// -1, 0, 1, or 2 when unordered (NaN). Integers compare exactly.
int CompareNumbers(const ExprValue& a, const ExprValue& b) {
  // As doubles, 9007199254740993 and 9007199254740992 would come out equal, so two integers never
  // go through NumberOf.
  if (IsIntLike(a) && IsIntLike(b)) return a.intValue < b.intValue ? -1 : a.intValue > b.intValue ? 1 : 0;
  const double x = NumberOf(a), y = NumberOf(b);
  if (x < y) return -1;
  if (x > y) return 1;
  if (x == y) return 0;
  return 2;
}

// A computed number has no text of its own; LIKE matches its text form then.
std::u16string LikeText(const ExprValue& v) {
  if (v.text.empty() && (v.kind == Value_Integer || v.kind == Value_Real)) return ExprTextForm(v);
  return v.text;
}

int Eval(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth);

// Evaluates a child into `v`; on failure `out` takes over the child's message.
bool Child(const ExprNode* node, const ExprContext* ctx, ExprValue& v, ExprValue* out, int64_t depth) {
  // The depth grows here, which is what lets Eval stop a tree that is nested too deeply.
  if (Eval(node, ctx, &v, depth + 1)) return true;
  Fail(out, v.errorMessage);
  return false;
}

int EvalSystem(const ExprNode* node, const ExprContext* ctx, ExprValue* out) {
  const std::u16string name = AsciiUpperCopy(node->name);
  if (name == u"CURRENTDATE") return SetText(out, DBB_FormatDateIso(CurrentLocalDate()));
  if (name == u"CURRENTTIME") return SetText(out, FormatIsoDateTime(CurrentLocalDate(), 1, 0));
  if (name == u"USERNAME") return SetText(out, CurrentUserName());
  // Without a context the number is 1, the same as the default of a new context.
  if (name == u"RECORDNUMBER") return SetInt(out, ctx ? ctx->recordNumber : 1);
  return Fail(out, u"Unknown system variable: '@" + node->name + u"'");
}

int EvalUnary(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth) {
  ExprValue v;
  if (!Child(node->left, ctx, v, out, depth)) return 0;
  if (IsNull(v)) return SetNull(out);
  if (node->op == Unary_Not) {
    // Any non-zero number is true, so NOT 5 gives false. A text must read as a boolean, otherwise
    // the evaluation fails.
    if (IsIntLike(v)) return SetBool(out, v.intValue == 0);
    if (v.kind == Value_Real) return SetBool(out, v.realValue == 0.0);
    int64_t b = 0;
    if (v.kind == Value_Text && ParseBoolText(v.text, &b)) return SetBool(out, b == 0);
    return Fail(out, u"Type mismatch: NOT expects boolean or numeric value, got '" + v.text + u"'");
  }
  // The negative of INT64_MIN does not fit in 64 bits, so it becomes a real. Booleans and texts
  // are refused, even a text that holds digits.
  if (v.kind == Value_Integer)
    return v.intValue == INT64_MIN ? SetReal(out, -double(v.intValue)) : SetInt(out, -v.intValue);
  if (v.kind == Value_Real) return SetReal(out, -v.realValue);
  return Fail(out, u"Type mismatch: Unary '-' expects numeric operand");
}

// Three-valued logic: a deciding operand wins over null on either side. NULL AND 0 is false,
// because the right operand decides, while NULL AND 1 is null.
int EvalLogic(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth) {
  const bool isAnd = node->op == Op_And;
  ExprValue a, b;
  if (!Child(node->left, ctx, a, out, depth)) return 0;
  // The left operand decides alone when it is an integer or boolean: 0 for AND, non-0 for OR.
  if (IsIntLike(a) && (a.intValue == 0) == isAnd) return SetBool(out, !isAnd);
  // Reached only when the left operand did not decide, so 0 AND (1 / 0) gives false without a
  // division error.
  if (!Child(node->right, ctx, b, out, depth)) return 0;
  if (IsIntLike(b) && (b.intValue == 0) == isAnd) return SetBool(out, !isAnd);
  if (IsNull(a) || IsNull(b)) return SetNull(out);
  if (!isAnd) return SetBool(out, false);
  auto truthy = [](const ExprValue& v) { return v.intValue != 0 || v.realValue != 0.0; };
  return SetBool(out, truthy(a) && truthy(b));
}

// Makes an operand numeric for arithmetic; false for a text that reads as no number.
bool ToNumber(const ExprValue& v, bool& isInt, int64_t& i, double& r) {
  if (IsIntLike(v)) {
    isInt = true;
    i = v.intValue;
    return true;
  }
  if (v.kind == Value_Real) {
    isInt = false;
    r = v.realValue;
    return true;
  }
  int64_t readInt = 0;
  // The text "12" takes part as an integer and "1.5" as a real, so texts follow the same integer
  // and real paths as numbers.
  if (v.kind == Value_Text && ParseNumberText(v.text, &readInt, &i, &r, u"")) {
    isInt = readInt != 0;
    return true;
  }
  return false;
}

int EvalArithmetic(int64_t op, const ExprValue& a, const ExprValue& b, ExprValue* out) {
  // Plus joins texts when at least one of them is no number: "12" + 3 gives 15, but "ab" + 3 gives
  // "ab3". The other operators fail on such a text.
  if (op == Op_Add && (a.kind == Value_Text || b.kind == Value_Text)) {
    auto reads = [](const ExprValue& v) {
      return v.kind != Value_Text || ParseNumberText(v.text, nullptr, nullptr, nullptr, u"");
    };
    if (!reads(a) || !reads(b)) return SetText(out, ExprTextForm(a) + ExprTextForm(b));
  }
  bool aInt = false, bInt = false;
  int64_t ai = 0, bi = 0;
  double ar = 0, br = 0;
  if (!ToNumber(a, aInt, ai, ar)) return Fail(out, u"Type mismatch: cannot perform arithmetic on text '" + a.text + u"'");
  if (!ToNumber(b, bInt, bi, br)) return Fail(out, u"Type mismatch: cannot perform arithmetic on text '" + b.text + u"'");
  // Must come before the integer branch, where dividing by 0 is undefined behaviour. The real
  // branch depends on it too, as it would otherwise return infinity or NaN.
  if ((op == Op_Div || op == Op_Mod) && (bInt ? bi == 0 : br == 0.0)) return Fail(out, u"Division by zero");
  if (aInt && bInt) {
    // A result that does not fit in 64 bits is computed as a real below, never wrapped.
    int64_t r = 0;
    bool fits = true;
    switch (op) {
      case Op_Add: fits = !__builtin_add_overflow(ai, bi, &r); break;
      case Op_Sub: fits = !__builtin_sub_overflow(ai, bi, &r); break;
      case Op_Mul: fits = !__builtin_mul_overflow(ai, bi, &r); break;
      // INT64_MIN / -1 is the only integer quotient that overflows; it goes on to the real
      // division.
      case Op_Div: fits = !(ai == INT64_MIN && bi == -1); break;
      default: break;
    }
    if (fits) {
      switch (op) {
        case Op_Add:
        case Op_Sub:
        case Op_Mul: return SetInt(out, r);
        case Op_Div:
          // Division stays an integer only when it is exact: 6 / 3 gives 2, while 7 / 2 gives the
          // real 3.5.
          if (ai % bi == 0) return SetInt(out, ai / bi);
          return SetReal(out, double(ai) / double(bi));
        // Every remainder by -1 is 0. It is answered without dividing because INT64_MIN % -1 is
        // undefined in C++.
        default: return SetInt(out, bi == -1 ? 0 : ai % bi);
      }
    }
  }
  // Reached when an operand is real or the integer result did not fit; integers are widened to
  // double first.
  const double x = aInt ? double(ai) : ar;
  const double y = bInt ? double(bi) : br;
  switch (op) {
    case Op_Add: return SetReal(out, x + y);
    case Op_Sub: return SetReal(out, x - y);
    case Op_Mul: return SetReal(out, x * y);
    case Op_Div: return SetReal(out, x / y);
    // The remainder takes the sign of the left operand: -7.5 and 2 give a quotient of -3.75, cut
    // to -3, and so -7.5 + 6 = -1.5.
    default: return SetReal(out, x - std::trunc(x / y) * y);
  }
}

int EvalComparison(int64_t op, const ExprValue& a, const ExprValue& b, ExprValue* out) {
  int c;
  if (IsNumeric(a) && IsNumeric(b)) {
    c = CompareNumbers(a, b);
  } else {
    // If one side is not numeric, both are compared as text, code unit by code unit and with case.
    // The integer 10 is therefore less than the text "9", since "1" sorts before "9".
    const std::u16string x = ExprTextForm(a), y = ExprTextForm(b);
    c = x < y ? -1 : x > y ? 1 : 0;
  }
  // For an unordered pair c is 2, so only the not-equal operator answers true.
  switch (op) {
    case Op_Eq: return SetBool(out, c == 0);
    case Op_Ne: return SetBool(out, c != 0);
    case Op_Lt: return SetBool(out, c == -1);
    case Op_Le: return SetBool(out, c == -1 || c == 0);
    case Op_Gt: return SetBool(out, c == 1);
    default: return SetBool(out, c == 1 || c == 0);
  }
}

int EvalBinary(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth) {
  // AND and OR branch off before both operands are evaluated and before the null check, as either
  // step would break their own rules.
  if (node->op == Op_And || node->op == Op_Or) return EvalLogic(node, ctx, out, depth);
  ExprValue a, b;
  if (!Child(node->left, ctx, a, out, depth) || !Child(node->right, ctx, b, out, depth)) return 0;
  if (IsNull(a) || IsNull(b)) return SetNull(out);
  if (node->op == Op_Concat) return SetText(out, ExprTextForm(a) + ExprTextForm(b));
  // The range tests rely on the order of the operator constants: arithmetic up to Op_Mod, then
  // comparisons up to Op_Ge. A new operator must be placed with that in mind.
  if (node->op <= Op_Mod) return EvalArithmetic(node->op, a, b, out);
  if (node->op <= Op_Ge) return EvalComparison(node->op, a, b, out);
  return Fail(out, u"Unrecognized AST node");
}

bool InItemMatches(const ExprValue& v, const ExprValue& item) {
  if (item.kind == v.kind) {
    if (IsIntLike(v)) return item.intValue == v.intValue;
    if (v.kind == Value_Real) return item.realValue == v.realValue;
    return item.text == v.text;
  }
  // Values of different kinds match by their text form, so the integer 1 matches the text "1".
  return ExprTextForm(item) == ExprTextForm(v);
}

int EvalIn(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth) {
  ExprValue v;
  if (!Child(node->left, ctx, v, out, depth)) return 0;
  if (IsNull(v)) return SetNull(out);
  bool sawNull = false;
  // Items are evaluated in order and the first match ends the loop, so a later item that would
  // fail does no harm.
  for (const ExprNode* itemNode : node->args) {
    ExprValue item;
    if (!Child(itemNode, ctx, item, out, depth)) return 0;
    if (IsNull(item)) {
      // A null item leaves the answer open but does not end the search: 2 IN (NULL, 2) is true, 3
      // IN (NULL, 2) is null, and so is 3 NOT IN (NULL, 2).
      sawNull = true;
      continue;
    }
    if (InItemMatches(v, item)) return SetBool(out, !node->negated);
  }
  if (sawNull) return SetNull(out);
  // Without a match IN is false and NOT IN is true, also for an empty list.
  return SetBool(out, node->negated != 0);
}

int EvalRound(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth) {
  ExprValue x, n;
  if (!Child(node->args[0], ctx, x, out, depth)) return 0;
  if (IsNull(x)) return SetNull(out);
  int64_t digits = 0;
  const bool hasDigits = node->args.size() > 1;
  if (hasDigits) {
    if (!Child(node->args[1], ctx, n, out, depth)) return 0;
    digits = n.kind == Value_Integer ? n.intValue : TruncToInt64(n.realValue);
  }
  const double value = NumberOf(x);
  // Without decimals the result is an integer, with halves going away from zero: 2.5 gives 3 and
  // -2.5 gives -3.
  if (!hasDigits || digits == 0) return SetInt(out, TruncToInt64(std::round(value)));
  // The product is formed in extended precision, so a double just below a half (2.345 is
  // 2.34499999...) rounds down instead of being pushed onto the half by the multiplication.
  const long double power = digits < 1 ? 1.0L : std::pow(10.0L, (long double)std::min<int64_t>(digits, 400));
  // A negative digit count leaves the power at 1, so it rounds to a whole number but returns it as
  // a real.
  const long double scaled = (long double)value * power;
  // So many decimals that the double cannot change: the value is already rounded.
  if (!std::isfinite(scaled) || !std::isfinite(power)) return SetReal(out, value);
  // For 1.239 and 2 digits, 123.9 rounds to 124 and divides back to 1.24.
  return SetReal(out, double(std::round(scaled) / power));
}

// Compares by number but returns the chosen operand unchanged, with its kind and text: the smaller
// of "3" and 5 is the text "3". On a tie the first operand is taken.
int EvalMinMax(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth, bool isMin) {
  ExprValue a, b;
  if (!Child(node->args[0], ctx, a, out, depth) || !Child(node->args[1], ctx, b, out, depth)) return 0;
  if (IsNull(a) || IsNull(b)) return SetNull(out);
  const int c = CompareNumbers(a, b);
  const bool takeA = isMin ? (c == -1 || c == 0) : (c == 1 || c == 0);
  *out = takeA ? a : b;
  return 1;
}

int EvalCall(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth) {
  const std::u16string name = AsciiUpperCopy(node->name);
  const size_t argc = node->args.size();
  // On failure the message is already in out, so callers only return 0.
  auto arg = [&](size_t i, ExprValue& v) { return Child(node->args[i], ctx, v, out, depth); };
  if (name == u"IF" && argc == 3) {
    ExprValue c;
    if (!arg(0, c)) return 0;
    // A null condition leaves this false and selects the third argument. A text is true unless it
    // is empty or "0", so even "false" counts as true.
    bool truth = false;
    if (IsIntLike(c)) truth = c.intValue != 0;
    else if (c.kind == Value_Real) truth = c.realValue != 0.0;
    else if (c.kind == Value_Text) truth = !c.text.empty() && c.text != u"0";
    // Only the chosen branch is evaluated; an error in the other one never shows.
    return Eval(node->args[truth ? 1 : 2], ctx, out, depth + 1);
  }
  if (name == u"COALESCE") {
    // Stops at the first value that is not null, so later arguments are not evaluated. An error
    // before that point still fails the call.
    for (size_t i = 0; i < argc; ++i) {
      ExprValue v;
      if (!arg(i, v)) return 0;
      if (!IsNull(v)) {
        *out = v;
        return 1;
      }
    }
    return SetNull(out);
  }
  if (name == u"ROUND" && (argc == 1 || argc == 2)) return EvalRound(node, ctx, out, depth);
  if ((name == u"MIN" || name == u"MAX") && argc == 2) return EvalMinMax(node, ctx, out, depth, name == u"MIN");
  // Also catches the functions above when they are called with a wrong number of arguments, so
  // their helpers can index args without checking.
  if (argc != 1) return Fail(out, u"Unrecognized AST node");
  // The name is checked before the argument is evaluated, so an unknown function is reported
  // rather than an error inside its argument.
  const bool known = name == u"ISEMPTY" || name == u"UPPER" || name == u"LOWER" || name == u"TRIM" ||
                     name == u"LENGTH" || name == u"LEN" || name == u"ABS";
  if (!known) return Fail(out, u"Unrecognized AST node");
  ExprValue v;
  if (!arg(0, v)) return 0;
  // Must come before the null check below, because a null argument has to give true here and not
  // null.
  if (name == u"ISEMPTY") return SetBool(out, IsNull(v) || (v.kind == Value_Text && v.text.empty()));
  if (IsNull(v)) return SetNull(out);
  if (name == u"ABS") {
    // The absolute value of INT64_MIN does not fit in 64 bits and is returned as a real. Booleans
    // and texts also give a real.
    if (v.kind == Value_Integer && v.intValue != INT64_MIN) return SetInt(out, v.intValue < 0 ? -v.intValue : v.intValue);
    return SetReal(out, std::fabs(NumberOf(v)));
  }
  // The remaining functions work on the text form, so LENGTH(123) gives 3.
  const std::u16string text = ExprTextForm(v);
  if (name == u"UPPER") return SetText(out, Utf16ToUpper(text));
  if (name == u"LOWER") return SetText(out, Utf16ToLower(text));
  if (name == u"TRIM") return SetText(out, std::u16string(TrimSpaces(text)));
  // Counts UTF-16 code units: a character outside the basic plane counts as 2.
  return SetInt(out, int64_t(text.size()));
}

int Eval(const ExprNode* node, const ExprContext* ctx, ExprValue* out, int64_t depth) {
  // A missing node evaluates to null and counts as success.
  if (!node) return SetNull(out);
  // Compiled trees are never this deep; a tree put together by hand must not overflow the stack.
  if (depth > kExprMaxNesting) return Fail(out, u"Expression is nested too deeply");
  switch (node->kind) {
    case Node_Literal:
      *out = ExprValue{};
      out->kind = node->valueKind;
      out->intValue = node->intValue;
      out->realValue = node->realValue;
      out->text = node->text;
      return 1;
    case Node_Field: return ExprReadField(ctx, node->name, out);
    case Node_Global: {
      if (ctx) {
        // The name is looked up as the node holds it, while the context's keys are lower case, so
        // the tree must carry lower-case global names.
        auto it = ctx->globals.find(node->name);
        if (it != ctx->globals.end()) {
          *out = ExprValue{};
          if (it->second.isNull) return 1;
          out->kind = it->second.kind;
          out->intValue = it->second.intValue;
          out->realValue = it->second.realValue;
          out->text = it->second.text;
          return 1;
        }
      }
      return Fail(out, u"Unknown global variable: '$$" + node->name + u"'");
    }
    case Node_System: return EvalSystem(node, ctx, out);
    case Node_Unary: return EvalUnary(node, ctx, out, depth);
    case Node_Binary: return EvalBinary(node, ctx, out, depth);
    case Node_Call: return EvalCall(node, ctx, out, depth);
    case Node_IsNull: {
      ExprValue v;
      if (!Child(node->left, ctx, v, out, depth)) return 0;
      // The inequality flips the answer when negated. The result is a boolean even for a null
      // operand: NULL IS NOT NULL gives false.
      return SetBool(out, IsNull(v) != (node->negated != 0));
    }
    case Node_Like: {
      ExprValue text, pattern;
      if (!Child(node->left, ctx, text, out, depth) || !Child(node->right, ctx, pattern, out, depth)) return 0;
      if (IsNull(text) || IsNull(pattern)) return SetNull(out);
      return SetBool(out, LikeMatch(LikeText(pattern), LikeText(text)) != (node->negated != 0));
    }
    case Node_Between: {
      ExprValue v, lo, hi;
      if (!Child(node->left, ctx, v, out, depth) || !Child(node->right, ctx, lo, out, depth) ||
          !Child(node->third, ctx, hi, out, depth))
        return 0;
      if (IsNull(v) || IsNull(lo) || IsNull(hi)) return SetNull(out);
      // Both bounds are included and all three values are taken as numbers: the text "5" lies
      // between 1 and 10, and a text that is no number counts as 0.
      const double x = NumberOf(v);
      const bool inside = NumberOf(lo) <= x && x <= NumberOf(hi);
      return SetBool(out, inside != (node->negated != 0));
    }
    case Node_In: return EvalIn(node, ctx, out, depth);
    default: return Fail(out, u"Unrecognized AST node");
  }
}

}  // namespace

// The text used for joining, comparing and the text functions. Null and error values give an empty
// text, unlike in ExprValueToText, which spells them out.
std::u16string ExprTextForm(const ExprValue& v) {
  switch (v.kind) {
    case Value_Integer: return DBB_IntToText(v.intValue);
    case Value_Real: return DBB_FormatReal(v.realValue, -1, u".");
    case Value_Text: return v.text;
    case Value_Boolean: return DBB_BoolToText(v.intValue);
    default: return u"";
  }
}

std::u16string ExprValueToText(const ExprValue* value) {
  if (!value || value->kind == Value_Null) return u"NULL";
  if (value->kind == Value_Error) return u"ERROR: " + value->errorMessage;
  // Relies on Value_Error being the highest kind; a kind outside the range gives an empty text.
  if (value->kind > Value_Error || value->kind < 0) return u"";
  return ExprTextForm(*value);
}

// Needs a non-null out, which it does not check; ExprEvaluate does.
int ExprEvalNode(const ExprNode* node, const ExprContext* ctx, ExprValue* out) { return Eval(node, ctx, out, 0); }

int ExprEvaluate(const Expression* expr, const ExprContext* ctx, ExprValue* out) {
  if (!expr || !out) {
    if (out) Fail(out, u"Null expression pointer");
    return 0;
  }
  // A compile error becomes the evaluation's error value, so callers handle both in one place.
  if (!expr->ok) return Fail(out, expr->error);
  out->isError = 0;
  out->errorMessage.clear();
  return ExprEvalNode(expr->root, ctx, out);
}

// Compiles the text anew on each call. To evaluate one expression over many records, compile it
// once and call ExprEvaluate for each record.
int ExprCompileAndEvaluate(std::u16string_view text, const ExprContext* ctx, ExprValue* out) {
  ExprPtr expr(ExprCompile(text));
  return ExprEvaluate(expr.get(), ctx, out);
}

}  // namespace Dbb
