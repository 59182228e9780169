// The compiled form of an expression: tokens, syntax-tree nodes and the Expression that owns
// them.
//
// Positions and lengths count UTF-16 code units of the source text and start at 1. A compiled
// Expression never changes: the evaluator and the SQL translation only read its tree, so one
// Expression may be evaluated any number of times. Invariants:
//   1. ok == 1 <=> error is empty and root is the tree of the whole source.
//   2. Every node reachable from root is in nodes; references between nodes never own.
//   3. No node's height exceeds kExprMaxNesting (the compiler refuses deeper trees), so every
//      recursive walk of a compiled tree is bounded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Dbb {

// Deepest nesting the compiler accepts: parentheses, prefix operators, calls and operator
// chains together. Far beyond any hand-written expression, far below what the stack holds.
inline constexpr int64_t kExprMaxNesting = 256;

enum ExprTokenKind : int64_t {
  Tok_End = 0,
  Tok_Integer = 1,
  Tok_Real = 2,
  Tok_Text = 3,
  Tok_Bool = 4,
  Tok_Null = 5,
  Tok_Ident = 6,
  Tok_Global = 7,
  Tok_System = 8,
  Tok_Plus = 9,
  Tok_Minus = 10,
  Tok_Star = 11,
  Tok_Slash = 12,
  Tok_Percent = 13,
  Tok_Concat = 14,
  Tok_Eq = 15,
  Tok_Ne = 16,
  Tok_Lt = 17,
  Tok_Le = 18,
  Tok_Gt = 19,
  Tok_Ge = 20,
  Tok_And = 21,
  Tok_Or = 22,
  Tok_Not = 23,
  Tok_Is = 24,
  Tok_In = 25,
  Tok_Between = 26,
  Tok_Like = 27,
  Tok_RelSep = 28,
  Tok_LParen = 29,
  Tok_RParen = 30,
  Tok_Comma = 31,
  Tok_Error = 32,
};

enum ExprNodeKind : int64_t {
  Node_Literal = 0,
  Node_Field = 1,
  Node_Global = 2,
  Node_System = 3,
  Node_Unary = 4,
  Node_Binary = 5,
  Node_Call = 6,
  Node_IsNull = 7,
  Node_Like = 8,
  Node_Between = 9,
  Node_In = 10,
  Node_RelField = 11,
  Node_Aggregate = 12,
};

enum ExprUnaryOp : int64_t { Unary_Negate = 1, Unary_Not = 2 };

enum ExprBinaryOp : int64_t {
  Op_Add = 0,
  Op_Sub = 1,
  Op_Mul = 2,
  Op_Div = 3,
  Op_Mod = 4,
  Op_Concat = 5,
  Op_Eq = 6,
  Op_Ne = 7,
  Op_Lt = 8,
  Op_Le = 9,
  Op_Gt = 10,
  Op_Ge = 11,
  Op_And = 12,
  Op_Or = 13,
};

struct ExprToken {
  int64_t kind = Tok_End;
  std::u16string text;   // see ExprNextToken; the whole message for Tok_Error
  int64_t intValue = 0;  // integer literals; 1 or 0 for TRUE and FALSE
  double realValue = 0;  // real literals
  int64_t position = 1;  // first character; length + 1 for the end of input
};

struct ExprLexer {
  std::u16string_view text;
  int64_t length = 0;
  int64_t pos = 1;  // next character to read
  ExprToken token;
  int64_t depth = 0;  // parser levels entered through parentheses, calls and prefix operators
};

struct ExprNode {
  int64_t kind = Node_Literal;
  int64_t valueKind = 0;  // literals: 0 null, 1 integer, 2 real, 3 text, 4 boolean
  int64_t intValue = 0;
  double realValue = 0;
  std::u16string text;
  std::u16string name;
  std::u16string relationship;
  std::u16string field;
  int64_t op = 0;
  int64_t negated = 0;  // IS NOT NULL, NOT LIKE, NOT BETWEEN, NOT IN
  ExprNode* left = nullptr;
  ExprNode* right = nullptr;
  ExprNode* third = nullptr;
  std::vector<ExprNode*> args;
  int64_t height = 1;  // levels of the subtree rooted here (a leaf is 1)
};

struct Expression {
  std::u16string source;  // exactly as passed in; all positions refer to it
  int64_t ok = 1;
  std::u16string error;
  int64_t errorPos = 0;
  ExprNode* root = nullptr;
  std::vector<std::unique_ptr<ExprNode>> nodes;  // every node made, in creation order
};

ExprNode* ExprNewNode(Expression* expr, int64_t kind);
void ExprSetError(Expression* expr, std::u16string_view message, int64_t position);
int64_t ExprIsOk(const Expression* expr);
void ExprFree(Expression* expr);

struct ExprDeleter {
  void operator()(Expression* e) const { ExprFree(e); }
};
using ExprPtr = std::unique_ptr<Expression, ExprDeleter>;

}  // namespace Dbb
