// The compiler of the expression language: text -> Expression (a syntax tree, or the first
// error with its message and position).
//
// Recursive descent over nine levels, loosest first: OR, AND, NOT, comparison (=, <>, <, <=,
// >, >=, IS [NOT] NULL, [NOT] LIKE, [NOT] BETWEEN, [NOT] IN; not associative), concatenation
// (& and ||), + and -, * / %, prefix - and +, primary. Each level returns null as soon as an
// error has been recorded. Nesting beyond kExprMaxNesting ends the compilation with "Expression
// is nested too deeply at position N".
#pragma once

#include <string>
#include <string_view>

#include "dbbuilder/data/expr/expr_tree.h"

namespace Dbb {

// Always returns a new Expression (free it with ExprFree); on failure ok is 0 and, when
// errorOut is given, it receives the message.
Expression* ExprCompile(std::u16string_view text, std::u16string* errorOut = nullptr);

ExprNode* ExprParseExpression(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParseOr(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParseAnd(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParseNot(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParseComparison(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParseConcat(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParseAdditive(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParseMultiplicative(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParseUnary(Expression* expr, ExprLexer& lexer);
ExprNode* ExprParsePrimary(Expression* expr, ExprLexer& lexer);

}  // namespace Dbb
