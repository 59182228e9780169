/*
 * Checks the translation of compiled expressions into SQLite expressions from three sides: the
 * exact SQL text, the values that relationship subqueries return for real rows, and agreement
 * between translated scalars and the evaluator. Sql compiles and translates a text, and Query runs
 * a statement and returns the first column of its first row. The column list handed to the
 * translator must match the Orders table that the database tests create. A connection is needed
 * just for relationships, which are resolved from the schema.
 */
#include "dbbuilder/data/expr/expr_sql.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dbb_test_files.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_parser.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// The spelling here is what the SQL uses: qty in an expression comes out as "Qty".
const std::vector<std::u16string> kColumns = {u"id", u"Qty", u"Price", u"x", u"a", u"b"};

// Order 1 has three lines, with amounts that sum to 19.5 and average 6.5, and order 2 has none,
// which shows what each aggregate gives over no rows. The foreign key in Lines is what ties the
// relationship to Orders.
const char kOrders[] =
    "CREATE TABLE Orders (id INTEGER PRIMARY KEY, Qty INTEGER, Price REAL, x, a, b);"
    "CREATE TABLE Lines (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES Orders (id), Amount REAL);"
    "INSERT INTO Orders VALUES (1, 3, 2.5, 'v', 4, 9), (2, 1, 1.0, NULL, NULL, 1);"
    "INSERT INTO Lines (order_id, Amount) VALUES (1, 10), (1, 5.5), (1, 4);";

// The translation of one expression, or "ERROR: " + its message.
std::string Sql(const std::u16string& text, sqlite3* db = nullptr) {
  ExprPtr expr(ExprCompile(text));
  // Both outputs start with junk, so the checks below prove that a failure clears the SQL and a
  // success clears the message.
  std::u16string sql = u"stale", error = u"stale";
  if (!ExprCompiledToSql(expr.get(), u"Orders", kColumns, sql, &error, db)) {
    EXPECT_EQ(sql, u"");
    return "ERROR: " + U8(error);
  }
  EXPECT_EQ(error, u"");
  return U8(sql);
}

struct Cell {
  int type = SQLITE_NULL;
  double number = 0;
  std::string text;
};

// Returns the first column of the first row; without a row the Cell keeps its default type,
// SQLITE_NULL. A statement that does not prepare is reported with its SQL, and s then stays null,
// which sqlite3_finalize accepts.
Cell Query(sqlite3* db, const std::string& sql) {
  Cell c;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  if (s && sqlite3_step(s) == SQLITE_ROW) {
    c.type = sqlite3_column_type(s, 0);
    c.number = sqlite3_column_double(s, 0);
    // The text is copied before the statement is finalized, since SQLite frees its buffer then.
    if (c.type == SQLITE_TEXT) c.text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  return c;
}

}  // namespace

TEST(ExprSql, TranslationTable) {
  // Several forms differ from the source for SQLite's sake. The left side of / is cast because
  // SQLite gives 0 for 1/2 on integers, and COALESCE with one argument gets an extra NULL because
  // SQLite's version needs two. A qualifier such as Anything is dropped as long as the column
  // exists. Lines::Amount fails in this table because no connection is passed.
  struct Case {
    const char16_t* expression;
    const char* sql;
  } cases[] = {
      {u"1/2", "((CAST(1 AS REAL)) / (2))"},
      {u"7 % 2", "(7 % 2)"},
      {u"'it''s' & 1", "('it''s' || 1)"},
      {u"TRUE AND NOT FALSE", "(1 AND (NOT (0)))"},
      {u"-x", "(-\"x\")"},
      {u"2.50 + 3.0", "(2.5 + 3)"},
      {u"0.00000000001", "0"},
      {u"qty * Price", "(\"Qty\" * \"Price\")"},
      {u"Orders.Qty", "\"Qty\""},
      {u"Anything.QTY", "\"Qty\""},
      {u"ISEMPTY(x)", "((\"x\" IS NULL) OR (\"x\" = ''))"},
      {u"MIN(a, b)", "min(\"a\", \"b\")"},
      {u"Len(x) + length(x)", "(length(\"x\") + length(\"x\"))"},
      {u"Round(Price, 2)", "round(\"Price\", 2)"},
      {u"COALESCE(a, b, 0)", "coalesce(\"a\", \"b\", 0)"},
      {u"COALESCE(a)", "coalesce(\"a\", NULL)"},
      {u"IF(a > 1, 'big', 'small')", "(CASE WHEN (\"a\" > 1) THEN 'big' ELSE 'small' END)"},
      {u"x IS NOT NULL", "(\"x\" IS NOT NULL)"},
      {u"x NOT LIKE 'a%'", "(\"x\" NOT LIKE 'a%')"},
      {u"a NOT BETWEEN 1 AND 5", "(\"a\" NOT BETWEEN 1 AND 5)"},
      {u"x IN ()", "(\"x\" IN ())"},
      {u"a NOT IN (1, 'two', NULL)", "(\"a\" NOT IN (1, 'two', NULL))"},
      {u"a <> b OR a >= b", "((\"a\" <> \"b\") OR (\"a\" >= \"b\"))"},
      {u"Orders.Price", "\"Price\""},
      {u"Orders.Cost", "ERROR: Unknown column 'Orders.Cost' in table 'Orders'"},
      {u"$$Rate * 2", "ERROR: Global variable '$$rate' is not supported in SQL-generated columns"},
      {u"@RECORDNUMBER", "ERROR: System variable '@RECORDNUMBER' is not supported in SQL-generated columns"},
      {u"SUM(a)", "ERROR: Aggregate function 'SUM' expects a relationship field reference (e.g. Relationship::Field)"},
      {u"Lines::Amount", "ERROR: Database connection required to resolve relationship 'Lines'"},
      {u"(1 + 2", "ERROR: Unbalanced parenthesis: missing ')' at position 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sql(c.expression), c.sql) << U8(c.expression);

  std::u16string sql, error;
  EXPECT_FALSE(ExprCompiledToSql(nullptr, u"Orders", kColumns, sql, &error, nullptr));
  EXPECT_EQ(error, u"Expression pointer is null");
  Expression empty;
  // A default Expression cannot be translated either, and the error pointer may be null.
  EXPECT_FALSE(ExprCompiledToSql(&empty, u"Orders", kColumns, sql, nullptr, nullptr));
}

// Checks each translation both as text and by running it for the two orders. COUNT and SUM are
// wrapped to give 0 for an order without lines, while AVG, MIN, MAX and a plain field stay NULL.
// For the last case order 1 gives 10 - 3 = 7, and order 2 gives NULL because NULL - 1 is NULL.
TEST(ExprSql, RelationshipsBecomeSubqueries) {
  TestDb f(kOrders);
  struct Case {
    const char16_t* expression;
    const char* sql;
    double order1, order2;  // the value for each order; NAN for NULL
  } cases[] = {
      {u"Lines::Amount",
       "(SELECT \"Lines\".\"Amount\" FROM \"Lines\" WHERE \"Lines\".\"order_id\" = \"Orders\".\"id\" LIMIT 1)", 10,
       NAN},
      {u"COUNT(Lines::*)",
       "COALESCE((SELECT COUNT(*) FROM \"Lines\" WHERE \"Lines\".\"order_id\" = \"Orders\".\"id\"), 0)", 3, 0},
      {u"COUNT(lines::Amount)",
       "COALESCE((SELECT COUNT(*) FROM \"lines\" WHERE \"lines\".\"order_id\" = \"Orders\".\"id\"), 0)", 3, 0},
      {u"SUM(Lines::Amount)",
       "COALESCE((SELECT SUM(\"Lines\".\"Amount\") FROM \"Lines\" WHERE \"Lines\".\"order_id\" = \"Orders\".\"id\"), "
       "0)",
       19.5, 0},
      {u"AVG(Lines::Amount)",
       "(SELECT AVG(\"Lines\".\"Amount\") FROM \"Lines\" WHERE \"Lines\".\"order_id\" = \"Orders\".\"id\")", 6.5, NAN},
      {u"MIN(Lines::Amount)",
       "(SELECT MIN(\"Lines\".\"Amount\") FROM \"Lines\" WHERE \"Lines\".\"order_id\" = \"Orders\".\"id\")", 4, NAN},
      {u"MAX(Lines::Amount) - Qty",
       "((SELECT MAX(\"Lines\".\"Amount\") FROM \"Lines\" WHERE \"Lines\".\"order_id\" = \"Orders\".\"id\") - \"Qty\")",
       7, NAN},
  };
  for (const Case& c : cases) {
    const std::string sql = Sql(c.expression, f.db);
    EXPECT_EQ(sql, c.sql) << U8(c.expression);
    const double expected[] = {c.order1, c.order2};
    for (int id = 1; id <= 2; ++id) {
      // The subquery refers to "Orders"."id", so it works just inside a query over Orders; the id
      // filter picks the row it is tied to.
      const Cell v = Query(f.db, "SELECT " + sql + " FROM Orders WHERE id = " + std::to_string(id) + ";");
      // NAN equals nothing, itself included, so it needs isnan. The column type is then checked
      // because sqlite3_column_double reads NULL as 0.
      if (std::isnan(expected[id - 1])) {
        EXPECT_EQ(v.type, SQLITE_NULL) << sql << " for order " << id;
      } else {
        EXPECT_EQ(v.number, expected[id - 1]) << sql << " for order " << id;
      }
    }
  }
  // "*" stands for whole records: only COUNT can take it (the library would refuse the rest).
  for (const char16_t* star : {u"Lines::*", u"SUM(Lines::*)", u"AVG(Lines::*) + 1", u"MIN(Lines::*)"})
    EXPECT_EQ(Sql(star, f.db),
              "ERROR: The field '*' of relationship 'Lines' stands for whole records and is allowed only in COUNT "
              "(e.g. COUNT(Lines::*))")
        << U8(star);
  EXPECT_EQ(Sql(u"Parts::Amount", f.db), "ERROR: Unknown relationship 'Parts' for table 'Orders'");
  // A name that must be quoted stays one name.
  EXPECT_EQ(Sql(u"x & 'a\"b'"), "(\"x\" || 'a\"b')");
}

// Each scalar translation, run by SQLite, gives what the evaluator gives (numbers compared as
// numbers: the evaluator's 6/3 is the integer 2, SQLite's the real 2.0).
TEST(ExprSql, ScalarTranslationsAgreeWithTheEvaluator) {
  // The cases use no columns, so the database serves merely as a connection to run them on.
  TestDb f(kOrders);
  const char16_t* cases[] = {
      u"1 + 2 * 3",
      u"7 / 2",
      u"6 / 3",
      u"7 % 2",
      u"-7 % 3",
      u"2.5 * 4",
      u"0.1 + 0.2",
      u"-2 * 3",
      u"2.0 + 1",
      u"'5' + 1",
      u"'a' & 'b'",
      u"'it''s' & 1",
      u"'a' || 2.5",
      u"1 = 1",
      u"1 <> 2",
      u"3 < 2",
      u"2 <= 2",
      u"10 > '5'",
      u"'b' >= 'a'",
      u"NULL + 1",
      u"NULL = NULL",
      u"TRUE AND NULL",
      u"FALSE AND NULL",
      u"TRUE OR NULL",
      u"NOT TRUE",
      u"NOT 0",
      u"ISEMPTY('')",
      u"ISEMPTY(NULL)",
      u"ISEMPTY('a')",
      u"IF(1 > 2, 'yes', 'no')",
      u"IF(NULL, 1, 2)",
      u"LENGTH('hello')",
      u"LEN('')",
      u"UPPER('abc')",
      u"LOWER('AbC')",
      u"TRIM('  x  ')",
      u"ROUND(2.5)",
      u"ROUND(-2.5)",
      u"ROUND(3.14159, 2)",
      u"ROUND(1234.5678, 1)",
      u"COALESCE(NULL, 2)",
      u"COALESCE(NULL)",
      u"ABS(-3)",
      u"ABS(-2.5)",
      u"MIN(3, 5)",
      u"MAX(3, 5.5)",
      u"MIN(NULL, 1)",
      u"'abc' LIKE 'A%'",
      u"'abc' NOT LIKE '_b_'",
      u"5 BETWEEN 1 AND 10",
      u"5 NOT BETWEEN 6 AND 10",
      u"3 IN (1, 2, 3)",
      u"4 IN (1, NULL)",
      u"4 NOT IN (1, 2)",
      u"1 IN ()",
      u"NULL IS NULL",
      u"1 IS NOT NULL",
      u"(1 + 2) * (3 - 4) / 2",
  };
  for (const char16_t* text : cases) {
    ExprValue value;
    // ASSERT ends the test here, because a failed evaluation leaves nothing to compare SQLite's
    // answer with.
    ASSERT_EQ(ExprCompileAndEvaluate(text, nullptr, &value), 1) << U8(text) << ": " << U8(value.errorMessage);
    const std::string sql = Sql(text);
    const Cell cell = Query(f.db, "SELECT " + sql + ";");
    switch (value.kind) {
      case Value_Null:
        EXPECT_EQ(cell.type, SQLITE_NULL) << U8(text) << " as " << sql;
        break;
      case Value_Text:
        EXPECT_EQ(cell.type, SQLITE_TEXT) << U8(text) << " as " << sql;
        EXPECT_EQ(cell.text, U8(value.text)) << U8(text) << " as " << sql;
        break;
      // Booleans land here too: the evaluator's TRUE carries the integer 1, which is what SQLite
      // returns for a true comparison. Either numeric type is accepted, and then the values must
      // be exactly equal.
      default:
        ASSERT_TRUE(cell.type == SQLITE_INTEGER || cell.type == SQLITE_FLOAT) << U8(text) << " as " << sql;
        EXPECT_EQ(cell.number, value.kind == Value_Real ? value.realValue : double(value.intValue))
            << U8(text) << " as " << sql;
    }
  }
}

// Reals are written as plain decimals without an exponent, and a value too small for the digits
// kept, such as 1e-11, becomes 0. A whole real loses its point, so 3.0 reaches SQLite as the
// integer 3; division therefore has to cast its left side.
TEST(ExprSql, RealLiterals) {
  struct Case {
    double value;
    const char* sql;
  } cases[] = {{0.1, "0.1"},
               {2.5, "2.5"},
               {3.0, "3"},
               {1e-11, "0"},
               {123456789.125, "123456789.125"},
               {1e20, "100000000000000000000"}};
  for (const Case& c : cases) EXPECT_EQ(U8(ExprRealToSql(c.value)), c.sql) << c.value;
}
