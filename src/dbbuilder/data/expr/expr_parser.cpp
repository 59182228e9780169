// Recursive-descent compiler of the expression language (see expr_parser.h).
#include "dbbuilder/data/expr/expr_parser.h"

#include "core/text/number_text.h"
#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/expr/expr_lexer.h"
#include "dbbuilder/data/expr/value_format.h"

namespace Dbb {

namespace {

std::u16string At(int64_t position) { return u" at position " + FormatIntU16(position); }

const ExprToken& Tok(const ExprLexer& lx) { return lx.token; }

// Records "what at position N" for the current token; a token that is itself an error says
// what is wrong with it better than what was expected there.
void ErrorAtToken(Expression* expr, const ExprLexer& lx, std::u16string_view what) {
  if (Tok(lx).kind == Tok_Error)
    ExprSetError(expr, Tok(lx).text, Tok(lx).position);
  else
    ExprSetError(expr, std::u16string(what) + At(Tok(lx).position), Tok(lx).position);
}

void UnexpectedToken(Expression* expr, const ExprLexer& lx) {
  if (Tok(lx).kind == Tok_Error)
    ExprSetError(expr, Tok(lx).text, Tok(lx).position);
  else
    ExprSetError(expr, u"Unexpected token '" + Tok(lx).text + u"'" + At(Tok(lx).position), Tok(lx).position);
}

void TooDeep(Expression* expr, int64_t position) {
  ExprSetError(expr, u"Expression is nested too deeply" + At(position), position);
}

// Counts one level of parser recursion for as long as it lives.
class NestingGuard {
 public:
  NestingGuard(Expression* expr, ExprLexer& lx) : lx_(lx) {
    if (++lx_.depth > kExprMaxNesting) TooDeep(expr, Tok(lx).position);
  }
  ~NestingGuard() { --lx_.depth; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  ExprLexer& lx_;
};

// Sets the height of a node whose children are linked; refuses a tree deeper than the limit.
ExprNode* Finish(Expression* expr, ExprNode* node, int64_t position) {
  int64_t h = 0;
  for (const ExprNode* child : {node->left, node->right, node->third})
    if (child) h = std::max(h, child->height);
  for (const ExprNode* arg : node->args) h = std::max(h, arg->height);
  node->height = h + 1;
  if (node->height > kExprMaxNesting) {
    TooDeep(expr, position);
    return nullptr;
  }
  return node;
}

ExprNode* Binary(Expression* expr, int64_t op, ExprNode* left, ExprNode* right, int64_t position) {
  ExprNode* node = ExprNewNode(expr, Node_Binary);
  node->op = op;
  node->left = left;
  node->right = right;
  return Finish(expr, node, position);
}

// A left-grouping level: operands from `next`, operators from `opOf` (-1 = not one of ours).
template <typename Next, typename OpOf>
ExprNode* JoinedLevel(Expression* expr, ExprLexer& lx, Next next, OpOf opOf) {
  if (!expr->ok) return nullptr;
  ExprNode* result = next(expr, lx);
  while (expr->ok && result) {
    const int64_t op = opOf(Tok(lx).kind);
    if (op < 0) break;
    const int64_t position = Tok(lx).position;
    ExprNextToken(lx);
    ExprNode* right = next(expr, lx);
    if (!right) return nullptr;
    result = Binary(expr, op, result, right, position);
  }
  return expr->ok ? result : nullptr;
}

// Items of an IN list or the arguments of a call, after the "(": whole expressions separated
// by ",", up to and including the ")".
bool ParseList(Expression* expr, ExprLexer& lx, std::vector<ExprNode*>& items, std::u16string_view message) {
  if (Tok(lx).kind == Tok_RParen) {
    ExprNextToken(lx);
    return true;
  }
  for (;;) {
    ExprNode* item = ExprParseExpression(expr, lx);
    if (!item) return false;
    items.push_back(item);
    if (Tok(lx).kind == Tok_Comma) {
      ExprNextToken(lx);
      continue;
    }
    if (Tok(lx).kind == Tok_RParen) {
      ExprNextToken(lx);
      return true;
    }
    ErrorAtToken(expr, lx, message);
    return false;
  }
}

struct FunctionRule {
  std::u16string_view name;
  int64_t minArgs, maxArgs;  // maxArgs -1: no upper bound
};

const FunctionRule* FindFunction(const std::u16string& upper) {
  static const FunctionRule rules[] = {
      {u"ISEMPTY", 1, 1}, {u"UPPER", 1, 1}, {u"LOWER", 1, 1},     {u"LENGTH", 1, 1}, {u"LEN", 1, 1},
      {u"TRIM", 1, 1},    {u"ABS", 1, 1},   {u"IF", 3, 3},        {u"ROUND", 1, 2},  {u"COALESCE", 1, -1},
      {u"MIN", 1, 2},     {u"MAX", 1, 2},   {u"SUM", 1, 1},       {u"AVG", 1, 1},    {u"COUNT", 1, 1}};
  for (const FunctionRule& r : rules)
    if (upper == r.name) return &r;
  return nullptr;
}

// The message for a wrong argument count, as each function words it.
std::u16string CountMessage(const std::u16string& upper, const std::u16string& written, int64_t count) {
  const std::u16string got = u", got " + FormatIntU16(count);
  if (upper == u"IF") return u"Function 'If' expects 3 arguments" + got;
  if (upper == u"ROUND") return u"Function 'Round' expects 1 or 2 arguments" + got;
  if (upper == u"COALESCE") return u"Function 'Coalesce' expects at least 1 argument";
  if (upper == u"MIN" || upper == u"MAX") return u"Function '" + written + u"' expects 1 or 2 arguments" + got;
  if (upper == u"SUM" || upper == u"AVG" || upper == u"COUNT")
    return u"Aggregate function '" + written + u"' expects 1 argument" + got;
  return u"Function '" + written + u"' expects 1 argument" + got;
}

// After "name(" has been read.
ExprNode* ParseCall(Expression* expr, ExprLexer& lx, const std::u16string& name, int64_t namePos) {
  ExprNode* node = ExprNewNode(expr, Node_Call);
  node->name = name;
  const std::u16string upper = AsciiUpperCopy(name);
  const FunctionRule* rule = FindFunction(upper);
  if (!rule) {
    ExprSetError(expr, u"Unknown function: '" + name + u"'", namePos);
    return nullptr;
  }
  if (!ParseList(expr, lx, node->args, u"Expected ',' or ')' in function arguments")) return nullptr;
  const int64_t count = int64_t(node->args.size());
  if (count < rule->minArgs || (rule->maxArgs >= 0 && count > rule->maxArgs)) {
    ExprSetError(expr, CountMessage(upper, name, count), namePos);
    return nullptr;
  }
  const bool aggregate = upper == u"SUM" || upper == u"AVG" || upper == u"COUNT" ||
                         ((upper == u"MIN" || upper == u"MAX") && count == 1);
  if (aggregate) {
    node->kind = Node_Aggregate;
    node->name = upper;
  }
  return Finish(expr, node, namePos);
}

// The comparison forms that start with LIKE, BETWEEN or IN (after the keyword's token).
ExprNode* ParseLikeBetweenIn(Expression* expr, ExprLexer& lx, ExprNode* operand, int64_t kind, bool negated,
                             int64_t position) {
  ExprNextToken(lx);
  const std::u16string_view prefix = negated ? u"NOT " : u"";
  if (kind == Tok_Like) {
    ExprNode* pattern = ExprParseConcat(expr, lx);
    if (!pattern) return nullptr;
    ExprNode* node = ExprNewNode(expr, Node_Like);
    node->left = operand;
    node->right = pattern;
    node->negated = negated;
    return Finish(expr, node, position);
  }
  if (kind == Tok_Between) {
    ExprNode* lower = ExprParseConcat(expr, lx);
    if (!lower) return nullptr;
    if (Tok(lx).kind != Tok_And) {
      ErrorAtToken(expr, lx, u"Expected 'AND' in " + std::u16string(prefix) + u"BETWEEN expression");
      return nullptr;
    }
    ExprNextToken(lx);
    ExprNode* upper = ExprParseConcat(expr, lx);
    if (!upper) return nullptr;
    ExprNode* node = ExprNewNode(expr, Node_Between);
    node->left = operand;
    node->right = lower;
    node->third = upper;
    node->negated = negated;
    return Finish(expr, node, position);
  }
  if (Tok(lx).kind != Tok_LParen) {
    ErrorAtToken(expr, lx, u"Expected '(' after " + std::u16string(prefix) + u"IN");
    return nullptr;
  }
  ExprNextToken(lx);
  ExprNode* node = ExprNewNode(expr, Node_In);
  node->left = operand;
  node->negated = negated;
  if (!ParseList(expr, lx, node->args, u"Expected ',' or ')' in " + std::u16string(prefix) + u"IN list"))
    return nullptr;
  return Finish(expr, node, position);
}

}  // namespace

Expression* ExprCompile(std::u16string_view text, std::u16string* errorOut) {
  auto* expr = new Expression;
  expr->source = std::u16string(text);
  if (text.find_first_not_of(u' ') == std::u16string_view::npos) {
    ExprSetError(expr, u"Empty expression", 1);
  } else {
    ExprLexer lx;
    ExprLexerStart(lx, expr->source);
    ExprNextToken(lx);
    expr->root = ExprParseExpression(expr, lx);
    if (expr->ok && Tok(lx).kind != Tok_End) UnexpectedToken(expr, lx);
  }
  if (!expr->ok) {
    expr->root = nullptr;
    if (errorOut) *errorOut = expr->error;
  }
  return expr;
}

ExprNode* ExprParseExpression(Expression* expr, ExprLexer& lx) {
  if (!expr->ok) return nullptr;
  NestingGuard guard(expr, lx);
  if (!expr->ok) return nullptr;
  return ExprParseOr(expr, lx);
}

ExprNode* ExprParseOr(Expression* expr, ExprLexer& lx) {
  return JoinedLevel(expr, lx, ExprParseAnd, [](int64_t k) { return k == Tok_Or ? int64_t(Op_Or) : -1; });
}

ExprNode* ExprParseAnd(Expression* expr, ExprLexer& lx) {
  return JoinedLevel(expr, lx, ExprParseNot, [](int64_t k) { return k == Tok_And ? int64_t(Op_And) : -1; });
}

ExprNode* ExprParseNot(Expression* expr, ExprLexer& lx) {
  if (!expr->ok) return nullptr;
  if (Tok(lx).kind != Tok_Not) return ExprParseComparison(expr, lx);
  const int64_t position = Tok(lx).position;
  NestingGuard guard(expr, lx);
  if (!expr->ok) return nullptr;
  ExprNextToken(lx);
  ExprNode* operand = ExprParseNot(expr, lx);
  if (!operand) return nullptr;
  ExprNode* node = ExprNewNode(expr, Node_Unary);
  node->op = Unary_Not;
  node->left = operand;
  return Finish(expr, node, position);
}

ExprNode* ExprParseComparison(Expression* expr, ExprLexer& lx) {
  if (!expr->ok) return nullptr;
  ExprNode* operand = ExprParseConcat(expr, lx);
  if (!operand) return nullptr;
  const int64_t kind = Tok(lx).kind;
  const int64_t position = Tok(lx).position;
  if (kind >= Tok_Eq && kind <= Tok_Ge) {
    static const int64_t ops[] = {Op_Eq, Op_Ne, Op_Lt, Op_Le, Op_Gt, Op_Ge};
    ExprNextToken(lx);
    ExprNode* right = ExprParseConcat(expr, lx);
    if (!right) return nullptr;
    return Binary(expr, ops[kind - Tok_Eq], operand, right, position);
  }
  if (kind == Tok_Is) {
    ExprNextToken(lx);
    int64_t negated = 0;
    if (Tok(lx).kind == Tok_Not) {
      negated = 1;
      ExprNextToken(lx);
    }
    if (Tok(lx).kind != Tok_Null) {
      ErrorAtToken(expr, lx, u"Expected NULL after IS [NOT]");
      return nullptr;
    }
    ExprNextToken(lx);
    ExprNode* node = ExprNewNode(expr, Node_IsNull);
    node->left = operand;
    node->negated = negated;
    return Finish(expr, node, position);
  }
  if (kind == Tok_Like || kind == Tok_Between || kind == Tok_In)
    return ParseLikeBetweenIn(expr, lx, operand, kind, false, position);
  if (kind == Tok_Not) {
    ExprNextToken(lx);
    const int64_t next = Tok(lx).kind;
    if (next == Tok_Like || next == Tok_Between || next == Tok_In)
      return ParseLikeBetweenIn(expr, lx, operand, next, true, position);
    ExprSetError(expr, u"Unexpected 'NOT'" + At(position), position);
    return nullptr;
  }
  return operand;
}

ExprNode* ExprParseConcat(Expression* expr, ExprLexer& lx) {
  return JoinedLevel(expr, lx, ExprParseAdditive,
                     [](int64_t k) { return k == Tok_Concat ? int64_t(Op_Concat) : -1; });
}

ExprNode* ExprParseAdditive(Expression* expr, ExprLexer& lx) {
  return JoinedLevel(expr, lx, ExprParseMultiplicative, [](int64_t k) {
    return k == Tok_Plus ? int64_t(Op_Add) : k == Tok_Minus ? int64_t(Op_Sub) : -1;
  });
}

ExprNode* ExprParseMultiplicative(Expression* expr, ExprLexer& lx) {
  return JoinedLevel(expr, lx, ExprParseUnary, [](int64_t k) {
    return k == Tok_Star ? int64_t(Op_Mul) : k == Tok_Slash ? int64_t(Op_Div) : k == Tok_Percent ? int64_t(Op_Mod) : -1;
  });
}

ExprNode* ExprParseUnary(Expression* expr, ExprLexer& lx) {
  if (!expr->ok) return nullptr;
  const int64_t kind = Tok(lx).kind;
  if (kind != Tok_Plus && kind != Tok_Minus) return ExprParsePrimary(expr, lx);
  const int64_t position = Tok(lx).position;
  NestingGuard guard(expr, lx);
  if (!expr->ok) return nullptr;
  ExprNextToken(lx);
  ExprNode* operand = ExprParseUnary(expr, lx);
  if (!operand || kind == Tok_Plus) return operand;
  ExprNode* node = ExprNewNode(expr, Node_Unary);
  node->op = Unary_Negate;
  node->left = operand;
  return Finish(expr, node, position);
}

ExprNode* ExprParsePrimary(Expression* expr, ExprLexer& lx) {
  if (!expr->ok) return nullptr;
  const ExprToken& t = Tok(lx);
  switch (t.kind) {
    case Tok_Integer:
    case Tok_Real:
    case Tok_Text:
    case Tok_Bool:
    case Tok_Null: {
      ExprNode* node = ExprNewNode(expr, Node_Literal);
      if (t.kind == Tok_Integer) {
        node->valueKind = 1;
        node->intValue = t.intValue;
      } else if (t.kind == Tok_Real) {
        node->valueKind = 2;
        node->realValue = t.realValue;
      } else if (t.kind == Tok_Text) {
        node->valueKind = 3;
        node->text = t.text;
      } else if (t.kind == Tok_Bool) {
        node->valueKind = 4;
        node->intValue = t.intValue;
        node->realValue = double(t.intValue);
        node->text = DBB_BoolToText(t.intValue);
      }
      ExprNextToken(lx);
      return node;
    }
    case Tok_Global:
    case Tok_System: {
      ExprNode* node = ExprNewNode(expr, t.kind == Tok_Global ? Node_Global : Node_System);
      node->name = t.text;
      ExprNextToken(lx);
      return node;
    }
    case Tok_Ident: {
      const std::u16string name = t.text;
      const int64_t namePos = t.position;
      ExprNextToken(lx);
      if (Tok(lx).kind == Tok_LParen) {
        ExprNextToken(lx);
        return ParseCall(expr, lx, name, namePos);
      }
      if (Tok(lx).kind == Tok_RelSep) {
        ExprNextToken(lx);
        if (Tok(lx).kind != Tok_Ident && Tok(lx).kind != Tok_Star) {
          ErrorAtToken(expr, lx, u"Expected field name or '*' after '::'");
          return nullptr;
        }
        ExprNode* node = ExprNewNode(expr, Node_RelField);
        node->relationship = name;
        node->field = Tok(lx).kind == Tok_Star ? u"*" : Tok(lx).text;
        node->name = name + u"::" + node->field;
        ExprNextToken(lx);
        return node;
      }
      ExprNode* node = ExprNewNode(expr, Node_Field);
      node->name = name;
      return node;
    }
    case Tok_LParen: {
      ExprNextToken(lx);
      ExprNode* inner = ExprParseExpression(expr, lx);
      if (!inner) return nullptr;
      if (Tok(lx).kind != Tok_RParen) {
        ErrorAtToken(expr, lx, u"Unbalanced parenthesis: missing ')'");
        return nullptr;
      }
      ExprNextToken(lx);
      return inner;
    }
    default:
      UnexpectedToken(expr, lx);
      return nullptr;
  }
}

}  // namespace Dbb
