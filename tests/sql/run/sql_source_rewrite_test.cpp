// Join keys read as text, the types option, source expressions, and the rewrite of FROM/JOIN
// references into engine sources, ending with a rewritten join that the engine runs.
#include "sql/run/sql_source_rewrite.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "tests/sql/engine_test_support.h"

namespace {

using Columns = std::vector<std::u16string>;

// Kind, delimiter and text columns keep the defaults of SqlTableRef. The rewrite cases below rely
// on this: their expected text is a read_csv call with no delim and no types entry.
SqlTableRef Ref(std::u16string name, std::u16string alias, std::u16string path = u"/d/x.csv") {
  SqlTableRef ref;
  ref.tableName = std::move(name);
  ref.alias = std::move(alias);
  ref.filePath = std::move(path);
  return ref;
}

TEST(SqlSourceRewrite, JoinKeysGoToTheTablesTheirQualifiersName) {
  const struct {
    const char* what;
    const char16_t* query;
    // Expected text columns of customers, orders and items, in the order the loop builds the
    // tables. Order and spelling both count: a key keeps the letter case it has in the query, so
    // o.BRAND_ID is expected as BRAND_ID although the other side says brand_id.
    Columns first, second, third;
  } cases[] = {
      {"two equalities joined by a lower-case and",
       u"SELECT * FROM customers c JOIN orders o ON c.id = o.cust_id and c.region = o.region WHERE c.id > 1",
       {u"id", u"region"},
       {u"cust_id", u"region"},
       {}},
      {"unqualified keys go to every table once", u"SELECT * FROM customers c JOIN orders o ON id = id", {u"id"}, {u"id"}, {u"id"}},
      {"quoted columns lose their quotes", u"SELECT * FROM customers c JOIN orders o ON c.\"Cust Id\" = o . \"Ref\"",
       {u"Cust Id"},
       {u"Ref"},
       {}},
      {"a qualifier may be the table name in any case", u"SELECT * FROM customers c JOIN orders o ON CUSTOMERS.id = Orders.cid",
       {u"id"},
       {u"cid"},
       {}},
      {"AND inside a name does not split", u"SELECT * FROM customers c JOIN orders o ON c.brand_id = o.BRAND_ID",
       {u"brand_id"},
       {u"BRAND_ID"},
       {}},
      {"a condition ends at the next join of any kind",
       u"SELECT * FROM customers c JOIN orders o ON c.id = o.cid LEFT JOIN items i ON o.oid = i.oid ORDER BY 1",
       {u"id"},
       {u"cid", u"oid"},
       {u"oid"}},
      {"parts without = are skipped", u"SELECT * FROM customers c JOIN orders o ON c.flag AND c.id = o.cid", {u"id"}, {u"cid"}, {}},
      {"no join, no keys", u"SELECT * FROM customers c WHERE c.id = 1", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, because the call adds to textColumns in place. All three tables
    // are listed even when the query joins only two, which is why the unqualified "id = id" is
    // expected on items as well.
    std::vector<SqlTableRef> tables = {Ref(u"customers", u"c"), Ref(u"orders", u"o"), Ref(u"items", u"i")};
    CollectJoinKeyColumns(c.query, tables);
    EXPECT_EQ(tables[0].textColumns, c.first);
    EXPECT_EQ(tables[1].textColumns, c.second);
    EXPECT_EQ(tables[2].textColumns, c.third);
  }

  // A column already listed (in another letter case) is not added twice.
  std::vector<SqlTableRef> tables = {Ref(u"customers", u"c")};
  // The list starts with ID, and the query offers c.id and c.Id. Both match it without regard to
  // case, so the list stays at one entry in its first spelling.
  tables[0].textColumns = {u"ID"};
  CollectJoinKeyColumns(u"SELECT * FROM customers c JOIN x ON c.id = c.Id", tables);
  EXPECT_EQ(tables[0].textColumns, (Columns{u"ID"}));
}

TEST(SqlSourceRewrite, TypesOptionAndSourceExpressions) {
  // No columns must give no text at all, not an empty types={}, so that a source without text
  // columns carries no types option.
  EXPECT_EQ(BuildReadCsvTypesClause({}), u"");
  EXPECT_EQ(BuildReadCsvTypesClause({u"dept", u"code"}), u"types={'dept': 'VARCHAR', 'code': 'VARCHAR'}");
  // The name sits inside a single-quoted SQL literal, so its own quote is doubled: o'k becomes
  // 'o''k'.
  EXPECT_EQ(BuildReadCsvTypesClause({u"o'k"}), u"types={'o''k': 'VARCHAR'}");

  const struct {
    const char16_t* path;
    SqlSourceKind kind;
    // Empty and comma both leave the delim option out. Any other delimiter is written as a quoted
    // literal, so a single quote comes out as four: the outer pair around a doubled one.
    const char16_t* delimiter;
    // Only read_csv takes these. The Parquet and Ndjson rows set k, and a delimiter too, and
    // expect neither in the expression.
    Columns text;
    const char16_t* expr;
  } cases[] = {
      {u"/d/t.csv", SqlSourceKind::Csv, u"", {}, u"read_csv('/d/t.csv', auto_detect=true, null_padding=true, header=true)"},
      {u"/d/t.csv", SqlSourceKind::Csv, u",", {}, u"read_csv('/d/t.csv', auto_detect=true, null_padding=true, header=true)"},
      {u"/d/t.csv", SqlSourceKind::Csv, u";", {u"k"},
       u"read_csv('/d/t.csv', auto_detect=true, null_padding=true, header=true, delim=';', types={'k': 'VARCHAR'})"},
      {u"/d/t.tsv", SqlSourceKind::Csv, u"\t", {}, u"read_csv('/d/t.tsv', auto_detect=true, null_padding=true, header=true, delim='\t')"},
      {u"/d/o'neil\\x.csv", SqlSourceKind::Csv, u"'", {},
       u"read_csv('/d/o''neil\\x.csv', auto_detect=true, null_padding=true, header=true, delim='''')"},
      {u"/d/p.parquet", SqlSourceKind::Parquet, u";", {u"k"}, u"read_parquet('/d/p.parquet')"},
      {u"/d/l.ndjson", SqlSourceKind::Ndjson, u",", {u"k"}, u"read_json('/d/l.ndjson', format='newline_delimited')"},
  };
  for (const auto& c : cases) {
    // The alias has no effect here: the expression ends at its closing parenthesis, and
    // RewriteFromJoinSources is what puts AS and the alias after it.
    SqlTableRef ref = Ref(u"t", u"t", c.path);
    ref.kind = c.kind;
    ref.delimiter = c.delimiter;
    ref.textColumns = c.text;
    EXPECT_EQ(BuildSqlSourceExpr(ref), c.expr);
  }
}

TEST(SqlSourceRewrite, ReferencesBecomeSourcesWithTheirAliases) {
  // Sources show as S(<path>) so the cases stay readable: every path is "/<table>".
  auto tablesOf = [](std::initializer_list<std::pair<const char16_t*, const char16_t*>> list) {
    std::vector<SqlTableRef> tables;
    for (const auto& [name, alias] : list) tables.push_back(Ref(name, alias, std::u16string(u"/") + name));
    return tables;
  };
  // Spelled out by hand instead of calling BuildSqlSourceExpr, so a change to the option text
  // fails these cases too.
  auto S = [](const char16_t* name) {
    return u"read_csv('/" + std::u16string(name) + u"', auto_detect=true, null_padding=true, header=true)";
  };
  const struct {
    const char* what;
    // A table used twice is listed twice under the same name, and the alias tells the entries
    // apart: "t a JOIN t b" needs both (t, a) and (t, b).
    std::vector<SqlTableRef> tables;
    // These queries are compared as text and never run, so one like "WHERE xfrom t = 1" need not
    // be valid SQL.
    std::u16string query;
    // The replaced part is written in a fixed form: FROM or JOIN in capitals, the source, then AS
    // with the alias from the table entry. So "from Customers as C" ends in "AS c", while
    // "select", "left" and "on C.id" stay as typed. An alias is written even where the query has
    // none, as with "my data" AS my_data.
    std::u16string rewritten;
  } cases[] = {
      {"alias with and without AS", tablesOf({{u"customers", u"c"}, {u"orders", u"o"}}),
       u"SELECT c.id FROM customers AS c JOIN orders o ON c.id = o.cid",
       u"SELECT c.id FROM " + S(u"customers") + u" AS c JOIN " + S(u"orders") + u" AS o ON c.id = o.cid"},
      {"any letter case", tablesOf({{u"customers", u"c"}, {u"orders", u"o"}}),
       u"select * from Customers as C left join ORDERS O on C.id = O.cid",
       u"select * FROM " + S(u"customers") + u" AS c left JOIN " + S(u"orders") + u" AS o on C.id = O.cid"},
      {"quoted names", tablesOf({{u"my data", u"my_data"}, {u"other", u"x"}}),
       u"SELECT * FROM \"my data\" JOIN \"other\" AS x ON 1=1",
       u"SELECT * FROM " + S(u"my data") + u" AS my_data JOIN " + S(u"other") + u" AS x ON 1=1"},
      {"derived aliases", tablesOf({{u"t", u"t"}, {u"u", u"u"}}), u"SELECT * FROM t JOIN u ON t.k = u.k",
       u"SELECT * FROM " + S(u"t") + u" AS t JOIN " + S(u"u") + u" AS u ON t.k = u.k"},
      {"a name is never the start of a longer one", tablesOf({{u"t", u"t"}, {u"t2", u"t2"}}),
       u"SELECT * FROM t2 JOIN t ON t.k = t2.k",
       u"SELECT * FROM " + S(u"t2") + u" AS t2 JOIN " + S(u"t") + u" AS t ON t.k = t2.k"},
      {"one table twice under two aliases", tablesOf({{u"t", u"a"}, {u"t", u"b"}}),
       u"SELECT * FROM t a JOIN t b ON a.k = b.k",
       u"SELECT * FROM " + S(u"t") + u" AS a JOIN " + S(u"t") + u" AS b ON a.k = b.k"},
      {"words merely containing the keywords stay", tablesOf({{u"t", u"t"}}),
       u"SELECT fromage, t.x FROM t WHERE xfrom t = 1",
       u"SELECT fromage, t.x FROM " + S(u"t") + u" AS t WHERE xfrom t = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf16ToUtf8(RewriteFromJoinSources(c.query, c.tables)), Utf16ToUtf8(c.rewritten));
  }

  // Text already put in place is never taken for a reference: this path holds "from orders".
  std::vector<SqlTableRef> tables = {Ref(u"sales", u"s", u"/data/from orders.csv"), Ref(u"orders", u"o", u"/o.csv")};
  // Replacing one table after the other over the growing text would go wrong here: once the sales
  // path is in place, a search for orders would find "from orders" inside that path and put a
  // second source into the middle of the literal.
  const std::u16string out = RewriteFromJoinSources(u"SELECT * FROM sales s JOIN orders o ON s.k = o.k", tables);
  EXPECT_EQ(out, u"SELECT * FROM " + BuildSqlSourceExpr(tables[0]) + u" AS s JOIN " + BuildSqlSourceExpr(tables[1]) +
                     u" AS o ON s.k = o.k");
}

// Keys read as text keep 007 and 7 apart; as numbers the engine would match both to 7.
TEST(SqlSourceRewrite, RewrittenJoinRunsOnTheEngineWithTextKeys) {
  EngineTest::UseBuiltLibrary();
  const std::string dir = EngineTest::TestFolder();
  // Only 007 and 12 have orders. With text keys, customer 7 matches nothing and the inner join
  // drops it; with numeric keys it would pick up the two 007 orders.
  EngineTest::WriteBytes(dir + "/customers.csv", "id,name\n007,Bond\n7,Seven\n12,Twelve\n");
  EngineTest::WriteBytes(dir + "/orders;x.csv", "cust_id;amount\n007;10\n007;5\n12;1\n");
  std::vector<SqlTableRef> tables = {Ref(u"customers", u"c", Utf8ToUtf16(dir + "/customers.csv")),
                                     Ref(u"orders", u"o", Utf8ToUtf16(dir + "/orders;x.csv"))};
  // Must be set before the rewrite, which copies it into the source as delim=';'.
  tables[1].delimiter = u";";
  const std::u16string query =
      u"SELECT c.id, c.name, sum(o.amount) AS total FROM customers c JOIN orders AS o ON c.id = o.cust_id "
      u"GROUP BY c.id, c.name ORDER BY c.id";
  // Has to run before the rewrite below, since the types option is built from the columns it
  // collects: id for customers and cust_id for orders. The amount column is no join key, so it
  // keeps its detected type and can be summed.
  CollectJoinKeyColumns(query, tables);
  const std::string out = dir + "/result.csv";
  // The query goes inside the parentheses of COPY, so it must not end in a semicolon of its own.
  const std::u16string sql = u"COPY (" + RewriteFromJoinSources(query, tables) + u") TO '" + EngineTest::Lit(out) +
                             u"' (HEADER, DELIMITER ',');";
  std::u16string error;
  // An assertion that stops the test, since without a successful run there is no result file to
  // read. The message shows the engine's error with the rewritten SQL.
  ASSERT_EQ(DuckDbExecuteInMemory(sql, &error, nullptr, 1024), 1) << Utf16ToUtf8(error) << "\n" << Utf16ToUtf8(sql);
  // Bond's total is 10 + 5 = 15. The ids are sorted as text, which puts 007 before 12.
  EXPECT_EQ(EngineTest::ReadBytes(out), "id,name,total\n007,Bond,15\n12,Twelve,1\n");
}

}  // namespace
