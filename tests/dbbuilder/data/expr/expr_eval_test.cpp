/*
 * Runs expression texts through compile and evaluate and compares a short description of each
 * result with the expected one. Eval wraps that path and turns the ExprValue into a string,
 * RunTable repeats it over a list of cases, and an optional ExprContext supplies variables, field
 * overrides and the current record. Several inputs are process-wide: the number separators, the
 * clock, the USERNAME variable and the column access slots. A test that changes one resets or
 * clears it, by a scope object or by hand, so that later tests do not inherit it.
 */
#include <gtest/gtest.h>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/expr/value_format.h"

using namespace Dbb;

namespace {

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// "int:3", "real:3.5", "text:abc", "bool:1", "null" or "error:<message>".
std::string Describe(const ExprValue& v) {
  switch (v.kind) {
    case Value_Null: return "null";
    case Value_Integer: return "int:" + FormatInt(v.intValue);
    // The point is passed in explicitly, so expected strings such as real:3.5 hold even while a
    // test has the comma set as the decimal separator.
    case Value_Real: return "real:" + U8(DBB_FormatReal(v.realValue, -1, u"."));
    case Value_Text: return "text:" + U8(v.text);
    case Value_Boolean: return "bool:" + FormatInt(v.intValue);
    case Value_Error: return "error:" + U8(v.errorMessage);
    default: return "?";
  }
}

std::string Eval(const std::u16string& text, const ExprContext* ctx = nullptr) {
  ExprValue v;
  const int r = ExprCompileAndEvaluate(text, ctx, &v);
  // Return code and value must agree: 0 exactly when the result is an error. Checking it here
  // covers each expression the tables run, so they need no status column.
  EXPECT_EQ(r == 0, v.kind == Value_Error) << U8(text);
  return Describe(v);
}

struct Case {
  std::u16string text;
  std::string expected;
};

void RunTable(const std::vector<Case>& cases, const ExprContext* ctx = nullptr) {
  // EXPECT lets the remaining cases run after a mismatch, and the streamed text names the
  // expression that failed.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text, ctx), c.expected) << U8(c.text);
}

// Swaps the process-wide separators for the length of a block. The destructor also runs when an
// ASSERT leaves the test early, so the pair cannot outlive its block.
struct SeparatorsScope {
  SeparatorsScope(const std::u16string& dec, const std::u16string& thou) { SetLocaleSeparators(dec, thou); }
  ~SeparatorsScope() { SetLocaleSeparators(u"", u""); }
};

}  // namespace

TEST(ExprEval, Arithmetic) {
  SeparatorsScope point(u".", u",");
  // Division stays an integer when it comes out even and turns real otherwise, and a remainder
  // takes the sign of the left operand: -7 is -2 * 3 - 1, hence -1. With text that is no number, +
  // falls back to joining while - reports the leftmost offender. Unary minus is stricter than the
  // binary operators and refuses even '5'. The smallest 64-bit integer % -1 has its own case
  // because the plain C++ remainder overflows there.
  RunTable({
      {u"7 / 2", "real:3.5"},
      {u"6 / 3", "int:2"},
      {u"7 % 0", "error:Division by zero"},
      {u"7 / 0.0", "error:Division by zero"},
      {u"-7 % 3", "int:-1"},
      {u"5.5 % 2", "real:1.5"},
      {u"'3' + 4", "int:7"},
      {u"'2.5' * 2", "real:5"},
      {u"'abc' + 4", "text:abc4"},
      {u"'abc' - 4", "error:Type mismatch: cannot perform arithmetic on text 'abc'"},
      {u"4 - 'x' - 'y'", "error:Type mismatch: cannot perform arithmetic on text 'x'"},
      {u"TRUE + 1", "int:2"},
      {u"(0 - 9223372036854775807 - 1) % -1", "int:0"},
      {u"1 & 2", "text:12"},
      {u"0.1 + 0.2 & ''", "text:0.3"},
      {u"(1 = 1) & 'x'", "text:1x"},
      {u"-TRUE", "error:Type mismatch: Unary '-' expects numeric operand"},
      {u"-'5'", "error:Type mismatch: Unary '-' expects numeric operand"},
      {u"- -2.5", "real:2.5"},
  });
}

// Integers that leave 64 bits go on as reals, never wrapped around.
TEST(ExprEval, BigIntegersNeverWrap) {
  SeparatorsScope point(u".", u",");
  // Comparing with 0 exposes a wrap by its sign or value: 4294967296 is 2^32, so its square would
  // wrap to 0, and 9223372036854775807 + 1 would turn negative. The smallest integer is built as 0
  // - 9223372036854775807 - 1 because its digits without the sign do not fit in 64 bits and would
  // already be read as a real.
  RunTable({
      {u"9223372036854775807", "int:9223372036854775807"},
      {u"'-9223372036854775808' + 0", "int:-9223372036854775808"},
      {u"99999999999999999999999999 > 1", "bool:1"},
      {u"99999999999999999999999999 / 10000000000000000000000000", "real:10"},
      {u"'18446744073709551617' + 0 > 10000000000000000000", "bool:1"},
      {u"9223372036854775807 + 1 > 0", "bool:1"},
      {u"9223372036854775807 + 1", "real:9223372036854775808"},
      {u"(0 - 9223372036854775807 - 1) - 1 < 0", "bool:1"},
      {u"4294967296 * 4294967296 > 0", "bool:1"},
      {u"(0 - 9223372036854775807 - 1) / -1 > 0", "bool:1"},
      {u"ABS(0 - 9223372036854775807 - 1) > 0", "bool:1"},
      {u"-(0 - 9223372036854775807 - 1) > 0", "bool:1"},
      {u"ABS(-5)", "int:5"},
      {u"9223372036854775806 + 1", "int:9223372036854775807"},
  });
}

TEST(ExprEval, NullAndLogic) {
  // NULL means unknown, so AND and OR give null unless the other side settles the answer: FALSE
  // for AND, TRUE for OR. A left side that settles it also keeps 1/0 on the right from being
  // evaluated. The operators do not share one truth test: 0.5 counts as true under AND but not
  // under OR, and 'yes' is true for NOT but not for AND.
  RunTable({
      {u"NULL + 1", "null"},
      {u"NULL & 'x'", "null"},
      {u"NULL = NULL", "null"},
      {u"NULL < 1", "null"},
      {u"NULL IS NULL", "bool:1"},
      {u"1 IS NOT NULL", "bool:1"},
      {u"FALSE AND 1/0", "bool:0"},
      {u"TRUE OR 1/0", "bool:1"},
      {u"TRUE AND 1/0", "error:Division by zero"},
      {u"NULL AND FALSE", "bool:0"},
      {u"NULL AND TRUE", "null"},
      {u"NULL OR TRUE", "bool:1"},
      {u"NULL OR FALSE", "null"},
      {u"0.5 AND TRUE", "bool:1"},
      {u"0.5 OR FALSE", "bool:0"},
      {u"'yes' AND TRUE", "bool:0"},
      {u"NOT 'yes'", "bool:0"},
      {u"NOT 'maybe'", "error:Type mismatch: NOT expects boolean or numeric value, got 'maybe'"},
      {u"NOT 0.0", "bool:1"},
      {u"NOT NULL", "null"},
      {u"NOT 3", "bool:0"},
  });
}

TEST(ExprEval, ComparisonsAndTests) {
  // A number against text is compared as text, so 10 > '5' is false because "1" sorts before "5".
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so that case passes only if integers
  // are compared as integers. IN stops at the first match, before it reaches 1/0; without a match,
  // a NULL in the list makes the answer null, since the unknown member might have been equal.
  RunTable({
      {u"2 = 2.0", "bool:1"},
      {u"10 > '5'", "bool:0"},
      {u"'b' > 'a'", "bool:1"},
      {u"'a' = 'A'", "bool:0"},
      {u"'ABC' LIKE 'a%'", "bool:1"},
      {u"'ABC' NOT LIKE 'a%'", "bool:0"},
      {u"123 LIKE '1%'", "bool:1"},
      {u"NULL LIKE 'a'", "null"},
      {u"TRUE = '1'", "bool:1"},
      {u"1 <> 1.5", "bool:1"},
      {u"9007199254740993 > 9007199254740992", "bool:1"},
      {u"2 IN (1, NULL)", "null"},
      {u"2 NOT IN (1, NULL)", "null"},
      {u"1 IN (NULL, 1)", "bool:1"},
      {u"1 IN (1.0)", "bool:1"},
      {u"1 IN ('1')", "bool:1"},
      {u"'1.50' IN (1.5)", "bool:0"},
      {u"1 NOT IN (2, 3)", "bool:1"},
      {u"1 IN (1, 1/0)", "bool:1"},
      {u"NULL IN (1)", "null"},
      {u"1 IN ()", "bool:0"},
      {u"5 BETWEEN 1 AND 5", "bool:1"},
      {u"5 NOT BETWEEN 6 AND 9", "bool:1"},
      {u"5 BETWEEN NULL AND 9", "null"},
      {u"'5' BETWEEN 1 AND 9", "bool:1"},
  });
}

TEST(ExprEval, Functions) {
  // IF and COALESCE evaluate just what they need, which the 1/0 arguments prove. ROUND takes
  // halves away from zero and gives an integer for no places or 0 places, while a negative count
  // rounds to a whole number that stays real. LENGTH(12.50) is 4 because the number's text is
  // 12.5. On a tie MAX keeps the first argument, so MAX(2, 2.0) stays an integer. Aggregates and
  // relationship fields are errors here, as the evaluator has no rows to run them over.
  RunTable({
      {u"IF('0', 1, 2)", "int:2"},
      {u"IF('false', 1, 2)", "int:1"},
      {u"IF(NULL, 1, 2)", "int:2"},
      {u"IF(TRUE, 1, 1/0)", "int:1"},
      {u"IF(0.0, 1/0, 'no')", "text:no"},
      {u"ISEMPTY('')", "bool:1"},
      {u"ISEMPTY(NULL)", "bool:1"},
      {u"ISEMPTY(' ')", "bool:0"},
      {u"ISEMPTY(0)", "bool:0"},
      {u"ROUND(2.5)", "int:3"},
      {u"ROUND(-2.5)", "int:-3"},
      {u"ROUND(1.2345, 2)", "real:1.23"},
      {u"ROUND(1.25, 1)", "real:1.3"},
      {u"ROUND(2.5, -1)", "real:3"},
      {u"ROUND(2.675, 2)", "real:2.67"},  // the double is 2.67499999...: just below the half
      {u"ROUND(2.345, 2)", "real:2.35"},  // the double is 2.34500000...2: just above it
      {u"ROUND(2.5, 0)", "int:3"},
      {u"ROUND(1.5, 500)", "real:1.5"},
      {u"ROUND(NULL, 2)", "null"},
      {u"LENGTH(12.50)", "int:4"},
      {u"LEN('h\u00e9')", "int:2"},
      {u"UPPER(TRUE)", "text:1"},
      {u"upper('stra\u00dfe \u00e9')", "text:STRA\u00dfE \u00c9"},
      {u"LOWER('ABC')", "text:abc"},
      {u"TRIM('  a b  ')", "text:a b"},
      {u"TRIM(NULL)", "null"},
      {u"COALESCE(NULL, NULL, 3, 1/0)", "int:3"},
      {u"COALESCE(NULL)", "null"},
      {u"ABS(-4)", "int:4"},
      {u"ABS(-2.5)", "real:2.5"},
      {u"MIN(3, 2.5)", "real:2.5"},
      {u"MAX(2, 2.0)", "int:2"},
      {u"MIN(NULL, 1)", "null"},
      {u"MAX('b', 1)", "int:1"},
      {u"SUM(Orders::Total)", "error:Unrecognized AST node"},
      {u"Orders::Total", "error:Unrecognized AST node"},
  });
}

TEST(ExprEval, SystemVariablesAndGlobals) {
  // A fixed clock makes the date and time results predictable.
  G_DbbClock = [] { return DateFromFields(2024, 5, 6, 7, 8, 9); };
  RunTable({
      {u"@CURRENTDATE", "text:2024-05-06"},
      {u"@currenttime", "text:2024-05-06T07:08:09"},
      {u"@recordnumber", "int:1"},
      {u"@NOW", "error:Unknown system variable: '@NOW'"},
      {u"$$total", "error:Unknown global variable: '$$total'"},
  });
  // Drops the fixed clock so that later tests do not see it.
  G_DbbClock = nullptr;
  // The last argument makes setenv replace a USERNAME that the environment already holds.
  setenv("USERNAME", "carol", 1);
  EXPECT_EQ(Eval(u"@UserName"), "text:carol");
  unsetenv("USERNAME");

  ExprContext ctx;
  // The row index counts from 0 and the record number from 1, so row 41 answers @RECORDNUMBER with
  // 42.
  ExprContextSetRecord(&ctx, nullptr, 41);
  ExprSetVarInt(&ctx, u"Total", 5);
  ExprSetVarReal(&ctx, u"rate", 0.25);
  // A nonzero integer is reduced to 1 as a boolean, so $$flag reads as bool:1 and not bool:7.
  ExprSetVarBool(&ctx, u"flag", 7);
  ExprSetVarText(&ctx, u"name", u"Ann");
  ExprSetVarNull(&ctx, u"nothing");
  RunTable({{u"$$total * 2", "int:10"},
            {u"$$TOTAL", "int:5"},
            {u"$$rate & ''", "text:0.25"},
            {u"$$flag", "bool:1"},
            {u"$$Name", "text:Ann"},
            {u"$$nothing", "null"},
            {u"@RECORDNUMBER", "int:42"}},
           &ctx);
  // Sets the number itself, with no shift by one: 7 is read back as 7.
  ExprContextSetRecordNumber(&ctx, 7);
  EXPECT_EQ(Eval(u"@RECORDNUMBER", &ctx), "int:7");
  // A real variable carries its text form beside the number.
  EXPECT_EQ(ctx.globals.at(u"rate").text, u"0.25");
}

TEST(ExprEval, ResultRecordsAndTexts) {
  ExprValue v;
  EXPECT_EQ(ExprEvaluate(nullptr, nullptr, &v), 0);
  EXPECT_EQ(U8(v.errorMessage), "Null expression pointer");
  EXPECT_EQ(ExprEvaluate(nullptr, nullptr, nullptr), 0);
  // A failed compile still returns an object, which holds the message and must be freed like a
  // good one. Evaluating it fails with that same message.
  ExprPtr bad(ExprCompile(u"(1"));
  EXPECT_EQ(ExprEvaluate(bad.get(), nullptr, &v), 0);
  EXPECT_EQ(v.errorMessage, bad->error);
  // Positions count from 1, and the missing operand is reported one past the end: the text has
  // three characters, so position 4.
  EXPECT_EQ(Eval(u"1 +"), "error:Unexpected token '' at position 4");

  // A compiled expression is evaluated any number of times with the same result.
  ExprPtr e(ExprCompile(u"7 / 2"));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ExprEvaluate(e.get(), nullptr, &v), 1);
    EXPECT_EQ(v.realValue, 3.5);
    EXPECT_EQ(v.intValue, 3);  // a computed real carries its truncation
  }
  ASSERT_EQ(ExprCompileAndEvaluate(u"6 / 3", nullptr, &v), 1);
  EXPECT_EQ(v.realValue, 2.0);  // a computed integer carries its double
  EXPECT_EQ(ExprValueToText(&v), u"2");
  ExprValue texts[6];
  texts[0].kind = Value_Null;
  // The sum is 0.30000000000000004 as a double; the text form must drop that noise and give 0.3.
  texts[1].kind = Value_Real, texts[1].realValue = 0.1 + 0.2;
  texts[2].kind = Value_Boolean, texts[2].intValue = 1;
  texts[3].kind = Value_Error, texts[3].errorMessage = u"boom";
  texts[4].kind = Value_Text, texts[4].text = u"t";
  // A kind outside the known set, which must give empty text.
  texts[5].kind = 9;
  const char* expected[] = {"NULL", "0.3", "1", "ERROR: boom", "t", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(U8(ExprValueToText(&texts[i])), expected[i]);
  EXPECT_EQ(ExprValueToText(nullptr), u"NULL");
}

TEST(ExprEval, UserSeparatorReadsTextNumbers) {
  {
    SeparatorsScope comma(u",", u".");
    // With the comma as decimal separator '2.5' is no number, so + joins it into 2.51 while * has
    // no such fallback and fails.
    RunTable({{u"'2,5' + 1", "real:3.5"}, {u"'2.5' + 1", "text:2.51"}, {u"'2.5' * 1",
              "error:Type mismatch: cannot perform arithmetic on text '2.5'"}});
    // Literals always use the point, and a real's text form too.
    RunTable({{u"2.5 * 2", "real:5"}, {u"1.5 & ''", "text:1.5"}});
  }
  {
    SeparatorsScope point(u".", u",");
    // The thousands separator is not accepted inside a text number either, so '2,5' + 1 joins to
    // 2,51.
    RunTable({{u"'2,5' + 1", "text:2,51"}, {u"'2.5' + 1", "real:3.5"}});
  }
}

// A table source stand-in: the column access slot reads from this table.
namespace {
struct FakeTable {
  std::vector<std::pair<std::u16string, std::u16string>> columns;  // name, declared type
  std::vector<std::vector<std::u16string>> rows;
};
}  // namespace

// Points the process-wide column access slots at a FakeTable. The lambdas hold the table by
// reference, so it must be declared before the scope and outlive it. They ignore the source
// handle, which means one table can be served at a time.
struct DbbSourceScope {
  explicit DbbSourceScope(FakeTable& table) {
    G_ExprSourceAccess.columnCount = [&table](DbbTableSource*) { return int64_t(table.columns.size()); };
    G_ExprSourceAccess.column = [&table](DbbTableSource*, int64_t col, std::u16string& name, std::u16string& type) {
      if (col < 0 || col >= int64_t(table.columns.size())) return false;
      name = table.columns[size_t(col)].first;
      type = table.columns[size_t(col)].second;
      return true;
    };
    G_ExprSourceAccess.cellValue = [&table](DbbTableSource*, int64_t row, int64_t col) {
      // Neither index is checked here, so a record of -1 has to be turned away before the cell is
      // asked for.
      return table.rows[size_t(row)][size_t(col)];
    };
  }
  ~DbbSourceScope() { G_ExprSourceAccess = ExprSourceAccess{}; }
};

TEST(ExprEval, FieldReferencesReadOverridesThenTheRecord) {
  FakeTable table{{{u"Price", u"REAL"}, {u"Qty", u"INT"}, {u"Count", u"integer"}, {u"Name", u"TEXT"},
                   {u"Total", u"DOUBLE"}},
                  {{u"9.5", u"9", u"1.5", u"", u"3"}, {u"x", u"5", u"abc", u"Bo", u"2.25"}}};
  DbbSourceScope scope(table);
  // The handle is passed around but not followed: the installed lambdas ignore it, so the cast to
  // an unrelated type does no harm here.
  auto* source = reinterpret_cast<DbbTableSource*>(&table);
  ExprContext ctx;
  ExprContextSetRecord(&ctx, source, 0);
  RunTable({{u"[Price]", "real:9.5"},
            {u"[Qty] > 10", "bool:1"},  // INT is not INTEGER: the cell is text, "9" sorts after "10"
            {u"[Qty]", "text:9"},
            {u"count", "int:1"},        // INTEGER holding 1.5 reads as the integer 1 ...
            {u"count * 2", "int:2"},
            {u"[Name]", "null"},        // an empty cell is null
            {u"Orders.Total", "real:3"},  // the part before the point plays no role
            {u"[Missing]", "error:Unknown field: 'Missing'"}},
           &ctx);
  ExprValue v;
  ASSERT_EQ(ExprCompileAndEvaluate(u"count", &ctx, &v), 1);
  EXPECT_EQ(v.realValue, 1.5);  // ... that keeps the real and the raw text
  EXPECT_EQ(v.text, u"1.5");

  ExprContextSetRecord(&ctx, source, 1);
  // A cell that does not parse as its declared type falls back to text, so abc in an INTEGER
  // column and x in a REAL one are not errors.
  RunTable({{u"[Count]", "text:abc"}, {u"[Price]", "text:x"}, {u"Name & '!'", "text:Bo!"}}, &ctx);

  // Override keys are lower case, and lookups in other spellings such as [PRICE] find them. The
  // override hides the record's own cell, x in this row.
  ctx.fields[u"price"] = VarEntry{Value_Integer, 0, 100, 100.0, u"100"};
  // The second member marks the entry as null, which outweighs both its kind and its text.
  ctx.fields[u"name"] = VarEntry{Value_Text, 1, 0, 0, u"ignored"};
  RunTable({{u"[PRICE]", "int:100"}, {u"Orders.Price", "int:100"}, {u"[Name]", "null"}}, &ctx);
  // The key with the qualifier is tried before the bare name, so Orders.Price now gives this text
  // instead of 100.
  ctx.fields[u"orders.price"] = VarEntry{Value_Text, 0, 0, 0, u"exact"};
  EXPECT_EQ(Eval(u"Orders.Price", &ctx), "text:exact");

  // Without a record only the overrides answer; without a context nothing does.
  ExprContextSetRecord(&ctx, source, -1);
  // The row used before holds 2.25 for Total, so the error shows that row -1 cuts off the record.
  EXPECT_EQ(Eval(u"[Total]", &ctx), "error:Unknown field: 'Total'");
  EXPECT_EQ(Eval(u"[Price]", &ctx), "int:100");
  EXPECT_EQ(Eval(u"[Price]"), "error:Unknown field: 'Price'");
}

TEST(ExprEval, NoTableSourceModuleMeansNoColumns) {
  ExprContext ctx;
  int dummy = 0;
  // The handle is not null and the row is valid, so the lookup gets as far as the access slots,
  // which are at their defaults because the earlier scope restored them.
  ExprContextSetRecord(&ctx, reinterpret_cast<DbbTableSource*>(&dummy), 0);
  EXPECT_EQ(Eval(u"[Price]", &ctx), "error:Unknown field: 'Price'");
}
