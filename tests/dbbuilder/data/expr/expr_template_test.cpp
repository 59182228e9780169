/*
 * Checks two ways of turning expressions into text: merging <<...>> placeholders into a template,
 * and computing the value that an auto-enter expression puts in a field. They fail differently: a
 * template keeps the broken placeholder as written and carries on, while auto-enter gives an empty
 * result and a message that quotes the trimmed expression.
 */
#include "dbbuilder/data/expr/expr_template.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"

using namespace Dbb;

namespace {
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// Fills the context it is given and returns 1, or returns 0 when there is none to fill.
int ResolveTotalFive(ExprContext* ctx) {
  if (!ctx) return 0;
  ExprSetVarInt(ctx, u"total", 5);
  ExprSetVarNull(ctx, u"none");
  return 1;
}
}  // namespace

// The last failure is the one reported, and a later success does not clear it. A placeholder ends
// at the first >> even inside quotes, so <<'a>>b'>> holds the expression 'a and fails.
TEST(ExprTemplate, PlaceholdersAreReplacedOrKept) {
  struct Case {
    std::u16string templ, result;
    std::string error;
  } cases[] = {
      {u"Hello <<'World'>>!", u"Hello World!", ""},
      {u"Total: <<1+2>>", u"Total: 3", ""},
      {u"<<0.1 + 0.2>>", u"0.3", ""},
      {u"<<NULL>>x", u"x", ""},
      {u"<<TRUE>>", u"1", ""},
      {u"<<1/0>> ok", u"<<1/0>> ok", "Division by zero"},
      {u"<<1/0>> and <<x>>", u"<<1/0>> and <<x>>", "Unknown field: 'x'"},
      {u"<<(>> <<2>>", u"<<(>> 2", "Unexpected token '' at position 2"},
      {u"a << b", u"a << b", ""},
      {u"a >> b", u"a >> b", ""},
      {u"<<'a>>b'>>", u"<<'a>>b'>>", "Unterminated string literal starting at position 1"},
      {u"<<>>", u"<<>>", "Empty expression"},
      {u"", u"", ""},
      {u"<<1>><<2>>", u"12", ""},
  };
  for (const Case& c : cases) {
    std::u16string error;
    EXPECT_EQ(U8(ExprMergeTemplate(c.templ, nullptr, &error)), U8(c.result)) << U8(c.templ);
    EXPECT_EQ(U8(error), c.error) << U8(c.templ);
  }
  ExprContext ctx;
  ctx.fields[u"name"] = VarEntry{3, 0, 0, 0, u"Ann"};
  EXPECT_EQ(ExprMergeTemplate(u"Dear <<[Name]>>,", &ctx), u"Dear Ann,");
}

TEST(ExprTemplate, AutoEnterValues) {
  setenv("USERNAME", "dave", 1);
  struct Case {
    std::u16string expr, result;
    std::string error;
  } cases[] = {
      {u"   ", u"", ""},
      {u"@USERNAME", u"dave", ""},
      {u"2.50", u"2.5", ""},
      {u"TRUE", u"1", ""},
      {u"NULL", u"", ""},
      {u"'x' & 1", u"x1", ""},
      {u" 6 / 3 ", u"2", ""},
      {u"1/0", u"", "Auto-enter expression evaluation failed for '1/0': Division by zero"},
      {u"[Name]", u"", "Auto-enter expression evaluation failed for '[Name]': Unknown field: 'Name'"},
      {u" (1 ", u"", "Auto-enter expression compilation failed for '(1': Unbalanced parenthesis: missing ')' at position 3"},
      {u"$$total * 2", u"", "Auto-enter expression evaluation failed for '$$total * 2': Unknown global variable: '$$total'"},
  };
  for (const Case& c : cases) {
    // Junk at the start proves that success clears the message.
    std::u16string error = u"stale";
    EXPECT_EQ(U8(DBB_EvalAutoEnterExpr(c.expr, &error)), U8(c.result)) << U8(c.expr);
    EXPECT_EQ(U8(error), c.error) << U8(c.expr);
  }
  unsetenv("USERNAME");

  // The resolver is process-wide. With it, the expression that failed in the table above finds
  // total and gives 5 * 2 = 10; it is removed at the end for the sake of later tests.
  ExprSetGlobalResolver(ResolveTotalFive);
  std::u16string error;
  EXPECT_EQ(DBB_EvalAutoEnterExpr(u"$$total * 2", &error), u"10");
  EXPECT_EQ(error, u"");
  EXPECT_EQ(DBB_EvalAutoEnterExpr(u"$$none"), u"");
  ExprSetGlobalResolver(nullptr);
}
