/*
 * Checks how find requests become a parameterized WHERE clause. BuildFindCriterion turns one typed
 * criterion into SQL with ? marks, and AddFindParam converts the operands by declared type.
 * DBB_BuildFindWhereClause joins the criteria of a request with AND and the requests with OR. The
 * values travel in a separate list whose order must match the marks. Some tests also run the
 * clause through a table source and look at the rows it finds.
 */
#include "dbbuilder/data/expr/find_requests.h"

#include <gtest/gtest.h>

#include "dbbuilder/data/expr/value_format.h"
#include "table_source_fixture.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// A param written as kind:value so a case compares it in one line.
std::string Show(const SqlParam& p) {
  // Numbers show both the parsed value and the raw text, so i:12/12abc tells that 12 was read from
  // 12abc.
  if (p.kind == 1) return "i:" + std::to_string(p.intValue) + "/" + U8(p.text);
  if (p.kind == 2) return "r:" + std::to_string(p.realValue) + "/" + U8(p.text);
  return "t:" + U8(p.text);
}

std::string ShowAll(const std::vector<SqlParam>& params) {
  std::string out;
  for (const SqlParam& p : params) out += (out.empty() ? "" : " ") + Show(p);
  return out;
}

class FindRequestsTest : public TableSourceTest {
 protected:
  // The clock is reset here and not in the test body, so it happens even after a failed ASSERT.
  void TearDown() override {
    G_DbbClock = nullptr;
    TableSourceTest::TearDown();
  }
};

}  // namespace

TEST_F(FindRequestsTest, CriterionSyntaxByDeclaredType) {
  // A fixed day makes // predictable: it stands for the current date under date types and stays
  // plain text under TEXT.
  G_DbbClock = [] { return DateFromFields(2024, 3, 7, 15, 4, 5); };
  // The declared type decides which syntax counts. Numbers and dates take comparisons and ranges,
  // while TEXT searches for >10 literally. A plain criterion matches anywhere, but a * of its own
  // replaces the outer wildcards: Sm*th becomes Sm%th. On text = ignores case and == does not. A
  // leading ! negates, and with nothing after it gives no condition. BOOLEAN and CHOICE compare
  // the whole text, ! included. CHOICES is not a choice type, so it is treated like text.
  struct Case {
    const char* type;
    const char* criterion;
    const char* sql;  // with Q for the quoted name "my ""col"""
    const char* params;
  } cases[] = {
      {"INTEGER", ">=10", "Q >= ?", "i:10/10"},
      {"INTEGER", "<= 7", "Q <= ?", "i:7/7"},
      {"INTEGER", ">3", "Q > ?", "i:3/3"},
      {"INTEGER", "<3", "Q < ?", "i:3/3"},
      {"INTEGER", "1..5", "Q BETWEEN ? AND ?", "i:1/1 i:5/5"},
      {"INTEGER", "..5", "Q <= ?", "i:5/5"},
      {"INTEGER", "5..", "Q >= ?", "i:5/5"},
      {"INTEGER", "5", "Q LIKE ?", "t:%5%"},
      {"INTEGER", "!=5", "Q <> ?", "i:5/5"},
      {"INTEGER", "!5", "Q NOT LIKE ?", "t:%5%"},
      {"INTEGER", "=12abc", "Q = ?", "i:12/12abc"},
      {"INTEGER", "=$ff", "Q = ?", "i:255/$ff"},
      {"INTEGER", "=abc", "Q = ?", "i:0/abc"},
      {"  real ", "=2.5e1x", "Q = ?", "r:25.000000/2.5e1x"},
      {"NUMERIC", "=12.50", "Q = ?", "t:12.50"},
      {"TEXT", ">10", "Q LIKE ?", "t:%>10%"},
      {"TEXT", "==Smith", "Q = ?", "t:Smith"},
      {"TEXT", "=smith", "Q = ? COLLATE NOCASE", "t:smith"},
      {"TEXT", "Sm*th", "Q LIKE ?", "t:Sm%th"},
      {"TEXT", "!*test*", "Q NOT LIKE ?", "t:%test%"},
      {"TEXT", "!==Bo", "Q <> ?", "t:Bo"},
      {"TEXT", "!=bo", "Q <> ? COLLATE NOCASE", "t:bo"},
      {"TEXT", "  a_b  ", "Q LIKE ?", "t:%a_b%"},
      {"TEXT", "!", "", ""},
      {"TEXT", "!   ", "", ""},
      {"TEXT", "   ", "", ""},
      {"DATE", "//", "Q LIKE ?", "t:%2024-03-07%"},
      {"DATE", "=//", "Q = ? COLLATE NOCASE", "t:2024-03-07"},
      {"DATE", "//..", "Q >= ?", "t:2024-03-07"},
      {"DATETIME", "..//", "Q <= ?", "t:2024-03-07"},
      {"DATE", "2024-01-01..2024-12-31", "Q BETWEEN ? AND ?", "t:2024-01-01 t:2024-12-31"},
      {"TEXT", "//", "Q LIKE ?", "t:%//%"},
      {"BOOLEAN", "1", "Q = ?", "t:1"},
      {"BOOLEAN", "!1", "Q = ?", "t:!1"},
      {"BOOLEAN", "!", "Q = ?", "t:!"},
      {"CHOICE", ">2", "Q = ?", "t:>2"},
      {"CHOICES", ">2", "Q LIKE ?", "t:%>2%"},
  };
  // The column name my "col" as an SQL identifier: wrapped in quotes, with the inner ones doubled.
  const std::string q = "\"my \"\"col\"\"\"";
  for (const Case& c : cases) {
    FindCriterionSql out;
    out.sql = u"stale";
    ASSERT_TRUE(BuildFindCriterion(u"my \"col\"", Utf8ToUtf16(c.type), Utf8ToUtf16(c.criterion), &out));
    std::string want = c.sql;
    // Blank criteria expect no SQL and hold no Q, hence the test for npos.
    if (size_t at = want.find('Q'); at != std::string::npos) want.replace(at, 1, q);
    EXPECT_EQ(U8(out.sql), want) << c.type << " " << c.criterion;
    EXPECT_EQ(ShowAll(out.params), c.params) << c.type << " " << c.criterion;
  }
  EXPECT_FALSE(BuildFindCriterion(u"a", u"TEXT", u"x", nullptr));
}

TEST_F(FindRequestsTest, DeclaredTypeTestsAndParamKinds) {
  EXPECT_TRUE(IsNumericDeclType(u" bigint "));
  // Type names are matched whole after trimming and ignoring case, so a length or precision behind
  // the name makes it unknown.
  EXPECT_FALSE(IsNumericDeclType(u"Decimal(10,2)"));
  EXPECT_TRUE(IsNumericDeclType(u"numeric"));
  EXPECT_FALSE(IsNumericDeclType(u"DATE"));
  EXPECT_TRUE(IsNumericOrDateDeclType(u"timestamp"));
  EXPECT_TRUE(IsDateDeclType(u"datetime"));
  EXPECT_TRUE(IsBoolOrChoiceDeclType(u" choice "));
  EXPECT_FALSE(IsBoolOrChoiceDeclType(u"CHOICE2"));
  std::vector<SqlParam> params;
  // The sign is followed by % for binary, and reading stops at the first character that is no
  // digit: 101 is 5, so the result is -5.
  AddFindParam(&params, u"-%101z", u"int");
  AddFindParam(&params, u"+Infinity", u"DOUBLE");
  AddFindParam(&params, u"NaN", u"FLOAT");
  // Text that is no number still becomes a real parameter with value 0, and the raw text is kept
  // beside it.
  AddFindParam(&params, u"x", u"REAL");
  ASSERT_EQ(params.size(), 4u);
  EXPECT_EQ(params[0].kind, 1);
  EXPECT_EQ(params[0].intValue, -5);
  EXPECT_TRUE(std::isinf(params[1].realValue) && params[1].realValue > 0);
  EXPECT_TRUE(std::isnan(params[2].realValue));
  EXPECT_EQ(params[3].kind, 2);
  EXPECT_EQ(params[3].realValue, 0.0);
  EXPECT_EQ(U8(params[3].text), "x");
}

TEST_F(FindRequestsTest, RequestsOverTableSourceAndTheRowsTheyFind) {
  // Quotes in the table name and a space in a column name make the test fail if an identifier goes
  // into the SQL unquoted.
  Open(
      "CREATE TABLE \"my \"\"people\"\"\" (id INTEGER PRIMARY KEY, \"Full Name\" TEXT, City TEXT, Age INTEGER, "
      "secret TEXT);"
      "INSERT INTO \"my \"\"people\"\"\" VALUES (1, 'Ann Smith', 'London', 31, 'x'), "
      "(2, 'Bob Smithers', 'paris', 45, 'y'), (3, 'Cy Jones', 'Paris', 15, 'z'), (4, 'Di Brown', 'Rome', 25, 'w');");
  DbbTableSource* ts = Source(u"my \"people\"");
  ASSERT_TRUE(ts);
  ASSERT_EQ(DbbTableSource_ColumnCount(ts), 5);
  // Hides the fifth column, secret; indexes count from 0.
  DbbTableSource_SetColumnHidden(ts, 4, 1);

  std::vector<FindRequest> requests(2);
  requests[0].criteria[u"Full Name"] = u"smith";
  requests[1].criteria[u"City"] = u"=Paris";
  std::u16string where = u"stale";
  // The junk in both outputs must be replaced, not added to; extra parameters would no longer line
  // up with the ? marks.
  std::vector<SqlParam> params(3);
  ASSERT_TRUE(DBB_BuildFindWhereClause(requests, ts, &where, &params));
  EXPECT_EQ(U8(where), "(\"Full Name\" LIKE ?) OR (\"City\" = ? COLLATE NOCASE)");
  EXPECT_EQ(ShowAll(params), "t:%smith% t:Paris");
  DbbTableSource_Find(ts, where, params);
  EXPECT_EQ(DbbTableSource_RowCount(ts), 3);  // Ann, Bob (smith, paris) and Cy

  // Criteria join in the table's column order, whatever order the keys sort in; an index key
  // applies like a name, and the name wins when both exist.
  requests.assign(1, FindRequest{});
  // Bob alone passes all three tests: Ann lives in London, and Cy is no Smith. Key 2 means City,
  // and key 1 means Full Name, which is also given by name.
  requests[0].criteria[u"Age"] = u">20";
  requests[0].criteria[u"2"] = u"=paris";
  requests[0].criteria[u"1"] = u"ignored";
  requests[0].criteria[u"Full Name"] = u"Smith";
  ASSERT_TRUE(DBB_BuildFindWhereClause(requests, ts, &where, &params));
  EXPECT_EQ(U8(where), "(\"Full Name\" LIKE ? AND \"City\" = ? COLLATE NOCASE AND \"Age\" > ?)");
  EXPECT_EQ(ShowAll(params), "t:%Smith% t:paris i:20/20");
  DbbTableSource_Find(ts, where, params);
  ASSERT_EQ(DbbTableSource_RowCount(ts), 1);
  EXPECT_EQ(DbbTableSource_RowIdAt(ts, 0), 2);

  // A hidden column's criterion is ignored; a request with only such criteria, or only blank
  // ones, is left out; none left gives false with everything cleared.
  requests.assign(3, FindRequest{});
  // The hidden column is addressed by name here and by index 4 below, so neither way reaches it.
  requests[0].criteria[u"secret"] = u"x";
  requests[1].criteria[u"City"] = u"   ";
  requests[2].criteria[u"4"] = u"y";
  // Makes sure there are parameters left for the failed call to clear.
  params.resize(2);
  EXPECT_FALSE(DBB_BuildFindWhereClause(requests, ts, &where, &params));
  EXPECT_TRUE(where.empty());
  EXPECT_TRUE(params.empty());
  EXPECT_FALSE(DBB_BuildFindWhereClause({}, ts, &where, &params));
  EXPECT_FALSE(DBB_BuildFindWhereClause(requests, ts, nullptr, &params));
  // A usable criterion goes in first, so the null source is what makes the next call fail; the
  // same requests succeed once the source is given.
  requests[1].criteria[u"City"] = u"rome";
  EXPECT_FALSE(DBB_BuildFindWhereClause(requests, nullptr, &where, &params));
  ASSERT_TRUE(DBB_BuildFindWhereClause(requests, ts, &where, &params));
  EXPECT_EQ(U8(where), "(\"City\" LIKE ?)");
}

TEST_F(FindRequestsTest, ComputedColumnsAreIgnored) {
  sqlite3* db = Open(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, price REAL, qty INTEGER);"
      "INSERT INTO t VALUES (1, 2.5, 4), (2, 1.0, 1);");
  // This row adds a calculated field that the table t does not have, so the source shows four
  // columns over three stored ones.
  DbExec(db,
         u"INSERT INTO _dbb_fields (field_id, table_name, column_name, display_label, widget_type, display_order) "
         u"VALUES ('f1', 't', 'total', 'Total', 'calculation', 9);");
  DbExec(db, u"UPDATE _dbb_fields SET calculation_expr = 'price * qty' WHERE field_id = 'f1';");
  DbbTableSource* ts = Source(u"t");
  ASSERT_TRUE(ts);
  ASSERT_EQ(DbbTableSource_ColumnCount(ts), 4);
  std::vector<FindRequest> requests(1);
  // The computed column is asked for by name and by its index 3, and both are skipped, which
  // leaves no condition and gives false.
  requests[0].criteria[u"total"] = u">5";
  requests[0].criteria[u"3"] = u">5";
  std::u16string where;
  std::vector<SqlParam> params;
  EXPECT_FALSE(DBB_BuildFindWhereClause(requests, ts, &where, &params));
  // A stored column beside them still yields a clause, so the computed criteria are passed over
  // and do not spoil the request.
  requests[0].criteria[u"qty"] = u"4";
  ASSERT_TRUE(DBB_BuildFindWhereClause(requests, ts, &where, &params));
  EXPECT_EQ(U8(where), "(\"qty\" LIKE ?)");
}
