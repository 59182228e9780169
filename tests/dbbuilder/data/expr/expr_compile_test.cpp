/*
 * Tests the expression language from source text to value: ExprCompile must give either a tree or
 * one error with a position, and ExprEvaluate a value or an error. Tables pair an input with its
 * expected error, or with its tree written out by Dump. LikeMatch is tested directly. The later
 * tests push nesting past the limits of the compiler and the evaluator, then feed in random tokens
 * and check only the rules that hold for whatever comes out.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/like_match.h"

using namespace Dbb;

namespace {

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// The tree as a compact prefix text, so a table can say what an input compiles to.
std::string Dump(const ExprNode* n) {
  // Children are dumped by recursion, so a missing one shows up as "null" in the compared text
  // instead of crashing the test.
  if (!n) return "null";
  auto list = [](const std::vector<ExprNode*>& args) {
    std::string s;
    for (const ExprNode* a : args) s += " " + Dump(a);
    return s;
  };
  switch (n->kind) {
    case Node_Literal:
      // valueKind says which member holds the value. Reals get an "r", so that "5." (r5) can't
      // pass for the integer 5, and text is quoted without doubling inner quotes: 'it''s' prints
      // as 'it's'.
      switch (n->valueKind) {
        case 0: return "NULL";
        case 1: return std::to_string(n->intValue);
        case 2: return "r" + FormatDouble(n->realValue);
        case 3: return "'" + U8(n->text) + "'";
        default: return n->intValue ? "TRUE" : "FALSE";
      }
    case Node_Field: return "[" + U8(n->name) + "]";
    case Node_Global: return "$$" + U8(n->name);
    case Node_System: return "@" + U8(n->name);
    case Node_Unary: return std::string(n->op == Unary_Negate ? "(neg " : "(not ") + Dump(n->left) + ")";
    case Node_Binary: {
      // Indexed by n->op, so the order must match the operator enum: "=" is at index 6, and Op_Eq
      // must have that value. An operator added to the enum needs its text at the same place here.
      static const char* ops[] = {"+", "-", "*", "/", "%", "&", "=", "<>", "<", "<=", ">", ">=", "and", "or"};
      return std::string("(") + ops[n->op] + " " + Dump(n->left) + " " + Dump(n->right) + ")";
    }
    case Node_Call: return "(call " + U8(n->name) + list(n->args) + ")";
    case Node_Aggregate: return "(agg " + U8(n->name) + list(n->args) + ")";
    // NOT written inside IS NULL, LIKE, BETWEEN or IN sets a flag on that node, whereas a leading
    // NOT becomes a unary node of its own. Hence "x ! LIKE 'a%'" gives (notlike ...) but "NOT a =
    // b" gives (not (= ...)).
    case Node_IsNull: return std::string(n->negated ? "(notnull " : "(isnull ") + Dump(n->left) + ")";
    case Node_Like: return std::string(n->negated ? "(notlike " : "(like ") + Dump(n->left) + " " + Dump(n->right) + ")";
    // The tested value is in left, the lower bound in right and the upper bound in third.
    case Node_Between:
      return std::string(n->negated ? "(notbetween " : "(between ") + Dump(n->left) + " " + Dump(n->right) + " " +
             Dump(n->third) + ")";
    // The tested value is in left and the list in args; an empty list is legal and prints as "(in
    // [x])".
    case Node_In: return std::string(n->negated ? "(notin " : "(in ") + Dump(n->left) + list(n->args) + ")";
    case Node_RelField: return "{" + U8(n->relationship) + "::" + U8(n->field) + "}";
    default: return "?";
  }
}

}  // namespace

TEST(ExprCompile, CompileErrorsCarryMessageAndPosition) {
  // Positions count from 1, and an error at the end of the input points one past the last
  // character: "1 +" has three characters and reports 4. A wrong argument count or unknown
  // function is reported where the name starts, so "x + Len()" gives 5, not the place of the
  // parenthesis.
  struct Case {
    std::u16string text;
    std::string message;
    int64_t position;
  } cases[] = {
      {u"", "Empty expression", 1},
      {u"   ", "Empty expression", 1},
      {u"\t", "Unexpected token '' at position 2", 2},
      {u"-- note", "Unexpected token '' at position 8", 8},
      {u"1 +", "Unexpected token '' at position 4", 4},
      {u"(1 + 2", "Unbalanced parenthesis: missing ')' at position 7", 7},
      {u"a = b = c", "Unexpected token '=' at position 7", 7},
      {u"'abc", "Unterminated string literal starting at position 1", 1},
      {u"'ab''", "Unterminated string literal starting at position 1", 1},
      {u"x + \"open", "Unterminated string literal starting at position 5", 5},
      {u"[Order Date", "Unterminated bracketed identifier starting at position 1", 1},
      {u"$x", "Use '$$name' for global variables; single '$' is reserved for script-local variables at position 1", 1},
      {u"$$", "Expected identifier after '$$' at position 1", 1},
      {u"1 + @", "Expected identifier after '@' at position 5", 5},
      {u"1.2.3", "Malformed numeric literal '1.2.3' at position 1", 1},
      {u"1e5", "Unexpected token 'e5' at position 2", 2},
      {u"x ^ 2", "Unexpected character '^' at position 3", 3},
      {u"a | b", "Unexpected character '|' at position 3", 3},
      {u"a : b", "Unexpected character ':' at position 3", 3},
      {u"\u00e9", "Unexpected character '\u00e9' at position 1", 1},
      {u"x NOT = 1", "Unexpected 'NOT' at position 3", 3},
      {u"a = NOT b", "Unexpected token 'NOT' at position 5", 5},
      {u"a IS 1", "Expected NULL after IS [NOT] at position 6", 6},
      {u"a IS NOT x", "Expected NULL after IS [NOT] at position 10", 10},
      {u"a BETWEEN 1 OR 2", "Expected 'AND' in BETWEEN expression at position 13", 13},
      {u"a NOT BETWEEN 1 , 2", "Expected 'AND' in NOT BETWEEN expression at position 17", 17},
      {u"a IN 1", "Expected '(' after IN at position 6", 6},
      {u"a NOT IN 1", "Expected '(' after NOT IN at position 10", 10},
      {u"a IN (1 2)", "Expected ',' or ')' in IN list at position 9", 9},
      {u"a NOT IN (1 2)", "Expected ',' or ')' in NOT IN list at position 13", 13},
      {u"upper(a, b)", "Function 'upper' expects 1 argument, got 2", 1},
      {u"x + Len()", "Function 'Len' expects 1 argument, got 0", 5},
      {u"if(a, b)", "Function 'If' expects 3 arguments, got 2", 1},
      {u"round(1, 2, 3)", "Function 'Round' expects 1 or 2 arguments, got 3", 1},
      {u"coalesce()", "Function 'Coalesce' expects at least 1 argument", 1},
      {u"Max(1, 2, 3)", "Function 'Max' expects 1 or 2 arguments, got 3", 1},
      {u"sum(a, b)", "Aggregate function 'sum' expects 1 argument, got 2", 1},
      {u"Foo(1)", "Unknown function: 'Foo'", 1},
      {u"abs(1 2)", "Expected ',' or ')' in function arguments at position 7", 7},
      {u"abs(1,)", "Unexpected token ')' at position 7", 7},
      {u"Orders::", "Expected field name or '*' after '::' at position 9", 9},
      {u"Orders::1", "Expected field name or '*' after '::' at position 9", 9},
      {u"1 2", "Unexpected token '2' at position 3", 3},
      {u")", "Unexpected token ')' at position 1", 1},
      // A bad character where a ")" was expected reports the character, not the parenthesis.
      {u"(x ^ 2)", "Unexpected character '^' at position 4", 4},
  };
  for (const Case& c : cases) {
    // The starting text proves that a failed compile overwrites the caller's string. A failure
    // still returns an Expression, which carries the error, its position and the source.
    std::u16string error = u"untouched";
    ExprPtr e(ExprCompile(c.text, &error));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ok, 0) << U8(c.text);
    EXPECT_EQ(U8(e->error), c.message) << U8(c.text);
    EXPECT_EQ(e->errorPos, c.position) << U8(c.text);
    EXPECT_EQ(U8(error), c.message);
    EXPECT_EQ(e->source, c.text);
  }
}

TEST(ExprCompile, TreesFollowPrecedenceAndGrouping) {
  // Some rows pin down rules that are easy to break: "+" binds tighter than "&", "||" compiles to
  // the same operator as "&", and a unary plus leaves no node. MIN is an ordinary call with two
  // arguments but an aggregate with one. The name of a $$ global comes out in lower case, while
  // field and function names keep their spelling.
  struct Case {
    std::u16string text;
    std::string tree;
  } cases[] = {
      {u"1--2", "1"},
      {u"1 - -2", "(- 1 (neg 2))"},
      {u"1 == 2", "(= 1 2)"},
      {u"a & b + c", "(& [a] (+ [b] [c]))"},
      {u"-2 * 3", "(* (neg 2) 3)"},
      {u"+ + 4", "4"},
      {u"NOT a = b", "(not (= [a] [b]))"},
      {u"! ! x", "(not (not [x]))"},
      {u"1 - 2 - 3", "(- (- 1 2) 3)"},
      {u"a OR b AND c", "(or [a] (and [b] [c]))"},
      {u"a || 'x' = 'y'", "(= (& [a] 'x') 'y')"},
      {u"'it''s'", "'it's'"},
      {u"\"say \"\"hi\"\"\"", "'say \"hi\"'"},
      {u"[Order Date]", "[Order Date]"},
      {u"[]", "[]"},
      {u"Orders.Total", "[Orders.Total]"},
      {u"$$Total", "$$total"},
      {u"@RecordNumber", "@RecordNumber"},
      {u".5 + 5.", "(+ r0.5 r5)"},
      {u"true AND False", "(and TRUE FALSE)"},
      {u"x IS NOT NULL", "(notnull [x])"},
      {u"x ! LIKE 'a%'", "(notlike [x] 'a%')"},
      {u"x BETWEEN 1 AND 2 + 3", "(between [x] 1 (+ 2 3))"},
      {u"x NOT IN (1, 'a', NULL)", "(notin [x] 1 'a' NULL)"},
      {u"x IN ()", "(in [x])"},
      {u"MIN(a, b)", "(call MIN [a] [b])"},
      {u"min(Orders::Amount)", "(agg MIN {Orders::Amount})"},
      {u"COUNT(Orders::*)", "(agg COUNT {Orders::*})"},
      {u"[My Rel]::[Unit Price]", "{My Rel::Unit Price}"},
      {u"If(a > 1, 'big', 'small')", "(call If (> [a] 1) 'big' 'small')"},
      {u"coalesce(a, b, c)", "(call coalesce [a] [b] [c])"},
      {u"  7  \r\n", "7"},
  };
  for (const Case& c : cases) {
    ExprPtr e(ExprCompile(c.text));
    ASSERT_EQ(e->ok, 1) << U8(c.text) << ": " << U8(e->error);
    EXPECT_EQ(Dump(e->root), c.tree) << U8(c.text);
  }
  // A block comment left open runs to the end; "1 +" then lacks its operand.
  ExprPtr open(ExprCompile(u"1 /* c */ + /* open"));
  // The input has 19 characters, so the missing operand is reported at 20, the end of the text,
  // not where the comment opens.
  EXPECT_EQ(U8(open->error), "Unexpected token '' at position 20");
  ExprPtr eq(ExprCompile(u"1 == 2"));
  // Checks the enum value itself, since the tree text only shows which entry of Dump's table was
  // picked.
  EXPECT_EQ(eq->root->op, Op_Eq);
}

TEST(ExprCompile, LikeMatchWildcards) {
  // The pattern must cover the whole text, so "abc" fails on "abcd". "%" takes any run, even an
  // empty one, "_" takes exactly one character, and case is ignored for accented letters too.
  // Wildcards count only in the pattern: in "%a" against "%ba" the wildcard takes the two
  // characters "%b".
  struct Case {
    std::u16string pattern, text;
    bool match;
  } cases[] = {{u"a_c", u"ABC", true},  {u"%", u"", true},       {u"a%", u"a%b", true},   {u"%a", u"%ba", true},
               {u"abc", u"abcd", false}, {u"", u"", true},       {u"", u"x", false},      {u"%b%", u"abc", true},
               {u"a%c%e", u"abxcyde", true}, {u"a%c%e", u"abxcyd", false}, {u"_", u"", false},
               {u"%%x", u"yyx", true},   {u"\u00c9t\u00e9", u"\u00e9T\u00c9", true}};
  for (const Case& c : cases) EXPECT_EQ(LikeMatch(c.pattern, c.text), c.match) << U8(c.pattern) << " / " << U8(c.text);
}

TEST(ExprCompile, DeepNestingEndsWithAMessage) {
  struct Case {
    std::u16string text;
  } cases[] = {
      {std::u16string(10000, u'(') + u"1" + std::u16string(10000, u')')},
      {std::u16string(10000, u'(')},
      {std::u16string(100000, u'-') + u"1"},  // no nesting at all: "--" starts a comment
      {[] {
         // The space keeps two minus signs from joining into a comment, so these really are 20000
         // nested negations.
         std::u16string s;
         for (int i = 0; i < 20000; ++i) s += u"- ";
         return s + u"1";
       }()},
      {[] {
         // No parentheses here, but "+" groups to the left, so each term puts the earlier sum one
         // level deeper. Long flat chains must therefore hit the limit as well.
         std::u16string s = u"1";
         for (int i = 0; i < 50000; ++i) s += u" + 1";
         return s;
       }()},
      {[] {
         std::u16string s;
         for (int i = 0; i < 5000; ++i) s += u"NOT ";
         return s + u"x";
       }()},
      {[] {
         // The calls are left open, so the depth error has to come before the one for a missing
         // parenthesis.
         std::u16string s;
         for (int i = 0; i < 5000; ++i) s += u"abs(";
         return s + u"1";
       }()},
      {[] {
         std::u16string s;
         for (int i = 0; i < 5000; ++i) s += u"x IN (";
         return s + u"1";
       }()},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    ExprPtr e(ExprCompile(cases[i].text));
    if (i == 2) {  // a run of minus signs is a line comment after the first "--"
      // 100000 signs and the "1" make 100001 characters, and the end is one past them.
      EXPECT_EQ(U8(e->error), "Unexpected token '' at position 100002");
      continue;
    }
    ASSERT_EQ(e->ok, 0) << i;
    // rfind with start 0 is a prefix test. The exact position isn't checked, only that it lies
    // inside the text, so the limit can change without breaking this.
    EXPECT_EQ(U8(e->error).rfind("Expression is nested too deeply at position ", 0), 0u) << i << ": " << U8(e->error);
    EXPECT_GT(e->errorPos, 1);
    EXPECT_LE(e->errorPos, int64_t(cases[i].text.size()));
  }
  // Just inside the limit still compiles and evaluates.
  std::u16string fine = std::u16string(200, u'(') + u"2" + std::u16string(200, u')');
  // 2 plus forty times 1 gives the 42 expected below. With no names in the expression, it can be
  // evaluated without a context.
  for (int i = 0; i < 40; ++i) fine += u" + 1";
  ExprPtr ok(ExprCompile(fine));
  ASSERT_EQ(ok->ok, 1) << U8(ok->error);
  ExprValue v;
  ASSERT_EQ(ExprEvaluate(ok.get(), nullptr, &v), 1);
  EXPECT_EQ(v.intValue, 42);
}

TEST(ExprCompile, HandBuiltDeepTreeFailsInsteadOfOverflowing) {
  Expression e;
  // Built by hand, the tree never meets the compiler's limit, so the evaluator has to keep its
  // own. Each round wraps the tree so far in another negation, 100000 levels in all. The message
  // has no position, unlike the compiler's.
  ExprNode* node = ExprNewNode(&e, Node_Literal);
  node->valueKind = 1;
  for (int i = 0; i < 100000; ++i) {
    ExprNode* neg = ExprNewNode(&e, Node_Unary);
    neg->op = Unary_Negate;
    neg->left = node;
    node = neg;
  }
  e.root = node;
  ExprValue v;
  EXPECT_EQ(ExprEvaluate(&e, nullptr, &v), 0);
  EXPECT_EQ(U8(v.errorMessage), "Expression is nested too deeply");
}

// Random token soup: every input compiles to a tree or to one positioned error, and whatever
// compiles evaluates to a value or an error, never a crash or a hang.
TEST(ExprCompile, RandomTokenStringsNeverCrash) {
  static const std::u16string_view pieces[] = {
      u"(", u")", u",", u"+", u"-", u"*", u"/", u"%", u"&", u"||", u"|", u"=", u"==", u"!=", u"<>", u"<", u"<=",
      u">", u">=", u"!", u"::", u":", u"AND", u"or", u"NOT", u"IS", u"NULL", u"IN", u"BETWEEN", u"LIKE", u"TRUE",
      u"false", u"1", u"0", u"2.5", u"1.2.3", u".5", u"'a'", u"'b''c'", u"'open", u"\"q\"", u"[F g]", u"[open",
      u"x", u"Orders.Total", u"Rel", u"$$g", u"$$", u"$", u"@RECORDNUMBER", u"@", u"@NOW", u"abs", u"IF", u"round",
      u"coalesce", u"MIN", u"sum", u"Foo", u"--c\n", u"/*c*/", u"/*", u"^", u"\u00e9", u" ", u"\t", u"9223372036854775808"};
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  ExprContext ctx;
  // Gives $$g and x a value, so that some expressions get past name lookup.
  ExprSetVarInt(&ctx, u"g", 3);
  ctx.fields[u"x"] = VarEntry{1, 0, 7, 7.0, u"7"};
  for (int round = 0; round < 5000; ++round) {
    std::u16string text;
    // Between 0 and 13 pieces; 0 gives the empty text.
    const int n = int(rng() % 14);
    for (int i = 0; i < n; ++i) {
      text += pieces[rng() % std::size(pieces)];
      // Without a space, neighbouring pieces can merge into other tokens, such as two "-" into a
      // comment start.
      if (rng() % 2) text += u' ';
    }
    ExprPtr e(ExprCompile(text));
    ASSERT_TRUE(e);
    if (e->ok) {
      ASSERT_NE(e->root, nullptr) << U8(text);
      ASSERT_TRUE(e->error.empty());
      ExprValue v;
      const int r = ExprEvaluate(e.get(), &ctx, &v);
      // The return value and the kind must agree in both directions: 0 exactly when the value is
      // an error.
      ASSERT_EQ(r == 0, v.kind == Value_Error) << U8(text);
      if (r == 0) {
        ASSERT_FALSE(v.errorMessage.empty()) << U8(text);
      }
    } else {
      ASSERT_FALSE(e->error.empty()) << U8(text);
      ASSERT_GE(e->errorPos, 1) << U8(text);
      // The end of the text counts as a position, hence the + 1. For empty input both bounds meet
      // at 1.
      ASSERT_LE(e->errorPos, int64_t(text.size()) + 1) << U8(text);
    }
  }
}
