/*
 * Checks how rows of _dbb_valuelists are turned into display=value options, using a small database
 * that SetUp builds for each test. A test stores a definition with Add, flattens the outcome of
 * ResolveOptions with Resolve and reads the module's last error text with Error. Two kinds of
 * failure are kept apart: a faulty definition still resolves, to no options plus an error text,
 * while an unknown or blank id makes the call itself answer false. The last error lives outside
 * the fixture, so TearDown has to clear it.
 */
#include "dbbuilder/data/lists/value_lists.h"

#include <gtest/gtest.h>

#include "dbb_test_files.h"
#include "dbbuilder/data/expr/expr_context.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

class ValueListsTest : public ::testing::Test {
 protected:
  // The table is really named my "cities", with a space and quotes, so SQL built from a definition
  // fails unless it quotes identifiers. The rows carry the edge cases: PAR appears twice, NUL and
  // EMP have a NULL and an empty name, and country gives the related lists something to filter on.
  void SetUp() override {
    file_ = std::make_unique<TestDb>(
        "CREATE TABLE \"my \"\"cities\"\"\" (id INTEGER PRIMARY KEY, Code TEXT, \"Nice Name\" TEXT, code2 TEXT, "
        "country TEXT);"
        "INSERT INTO \"my \"\"cities\"\"\" VALUES (1, 'LON', 'London', 'lon', 'UK'), (2, 'PAR', 'Paris', 'par', 'FR'),"
        "(3, 'LYS', 'Lyon', 'lys', 'FR'), (4, 'PAR', 'Paris', 'par', 'FR'), (5, 'NUL', NULL, '', 'FR'),"
        "(6, 'EMP', '', 'x', 'FR');"
        "CREATE VIEW cityview AS SELECT Code FROM \"my \"\"cities\"\"\";",
        true);
    db_ = file_->db;
  }
  void TearDown() override {
    file_.reset();
    DBB_ValueList_SetLastError(u"");
  }
  // Binding the definition as a parameter lets the JSON keep its own quotes. A failed ASSERT_EQ
  // leaves only Add, not the calling test, which would then go on without the row. 101 is
  // SQLITE_DONE.
  void Add(const char* id, const char* type, const std::string& def) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(DbPrepare(db_, u"INSERT INTO _dbb_valuelists (list_id, list_name, source_type, source_def) VALUES (?, ?, ?, ?);",
                        &stmt),
              0);
    DbBindText(stmt, 1, Utf8ToUtf16(id));
    DbBindText(stmt, 2, Utf8ToUtf16(std::string("name ") + id));
    DbBindText(stmt, 3, Utf8ToUtf16(type));
    DbBindText(stmt, 4, Utf8ToUtf16(def));
    EXPECT_EQ(DbStep(stmt), 101);
    DbFinalize(stmt);
  }
  // "display=value|..." of a list, or "!" when the call answered false.
  std::string Resolve(const char* id, const ExprContext* ctx = nullptr) {
    // The vector starts with one blank option, so a resolver that appended without clearing would
    // show up as a stray "=" in the result.
    std::vector<DbbValueListOption> options(1);
    if (!ResolveOptions(Utf8ToUtf16(id), db_, ctx, &options)) return "!";
    std::string out;
    // Testing out for emptiness is enough to place the separators, because even a blank option
    // contributes its "=".
    for (const auto& o : options) out += (out.empty() ? "" : "|") + U8(o.display) + "=" + U8(o.value);
    return out;
  }
  std::string Error() { return U8(DBB_ValueList_GetLastError()); }

  std::unique_ptr<TestDb> file_;
  sqlite3* db_ = nullptr;
};

}  // namespace

TEST_F(ValueListsTest, StaticLists) {
  // Type names are trimmed and compared without case. Of the nine entries, the bare 7, null and
  // [1] are dropped. Numbers are cut toward zero, so 2.9 gives 2 and -2.5 gives -2; true becomes
  // 1, while a null value and an array as display become 0.
  Add("s1", " STATIC ",
      R"({"options": ["Red", 7, {"value": 2.9}, {"display": "Only"}, {"value": null}, {"value": -2.5, "display": true},
          {"value": "v", "display": [1]}, null, [1]]})");
  EXPECT_EQ(Resolve("s1"), "Red=Red|2=2|Only=|0=0|1=-2|0=v");
  EXPECT_EQ(Error(), "");
  // The mere presence of "options" shuts out "values", even when it is a string or an empty array;
  // only s4, which lacks it, falls back to "values". An empty static definition is not an error.
  Add("s2", "static", R"({"options": "Red", "values": ["x"]})");
  Add("s3", "static", R"({"options": [], "values": ["x"]})");
  Add("s4", "static", R"({"values": ["x", "y"]})");
  Add("s5", "static", "");
  EXPECT_EQ(Resolve("s2"), "");
  EXPECT_EQ(Resolve("s3"), "");
  EXPECT_EQ(Resolve("s4"), "x=x|y=y");
  EXPECT_EQ(Resolve("s5"), "");
  EXPECT_EQ(Error(), "");
}

TEST_F(ValueListsTest, ColumnListsAndTheirMessages) {
  // The table is found despite the different case, and "column" alone serves as both value and
  // display. Rows with a NULL or empty name vanish, the two Paris rows become one, and the result
  // is sorted.
  Add("c1", "column", R"({"table": "MY \"CITIES\"", "column": "Nice Name"})");
  EXPECT_EQ(Resolve("c1"), "London=London|Lyon=Lyon|Paris=Paris");
  Add("c2", "Column", R"({"table": "my \"cities\"", "value_column": "Code", "display_column": "Nice Name"})");
  EXPECT_EQ(Resolve("c2"), "London=LON|Lyon=LYS|Paris=PAR");
  Add("c3", "column", R"({"table": "my \"cities\"", "value_column": "Code", "display_column": "code"})");
  EXPECT_EQ(Resolve("c3"), "EMP=EMP|LON=LON|LYS=LYS|NUL=NUL|PAR=PAR");  // two columns: both selected
  // A view is accepted where a table is expected; its six rows give five options because PAR
  // repeats.
  Add("c4", "column", R"({"table": "cityview", "column": "Code"})");
  EXPECT_EQ(Resolve("c4"), "EMP=EMP|LON=LON|LYS=LYS|NUL=NUL|PAR=PAR");
  struct Case {
    const char* type;
    const char* def;
    // Error texts are compared whole. The malformed JSON message ends in the list id, which is why
    // the loop stores each definition under "e". In the last case the filter column "c" does not
    // exist either, so the value column must be checked first.
    const char* error;
  } cases[] = {
      {"column", "", "Missing table or column in dynamic lookup definition"},
      {"column", R"({"table": 5, "column": "x"})", "Missing table or column in dynamic lookup definition"},
      {"column", R"({"table": "nope", "column": "x"})", "Referenced table 'nope' does not exist"},
      {"column", R"({"table": "my \"cities\"", "value_column": "zz", "column": "Code"})",
       "Referenced value column 'zz' does not exist in table 'my \"cities\"'"},
      {"column", R"({"table": "my \"cities\"", "display_column": "zz", "column": "Code"})",
       "Referenced display column 'zz' does not exist in table 'my \"cities\"'"},
      {"column", "{bad", "Malformed definition_json in value list: e"},
      {"column", "[1]", "Root definition_json must be an object"},
      {" Other ", "{}", "Unknown value list source_type: other"},
      {"related", R"({"table": "my \"cities\"", "column": "Code"})",
       "Missing table, column or filter_column in conditional related definition"},
      {"related", R"({"table": "x", "column": "Code", "filter_column": "country"})",
       "Referenced related table 'x' does not exist"},
      {"related", R"({"table": "my \"cities\"", "column": "Code", "filter_column": "zz"})",
       "Referenced filter column 'zz' does not exist in related table 'my \"cities\"'"},
      {"related", R"({"table": "my \"cities\"", "value_column": "zz", "display_column": "Code", "foreign_key": "c"})",
       "Referenced value column 'zz' does not exist in related table 'my \"cities\"'"},
  };
  // No context is passed, so the related cases also show that a definition is checked before the
  // absence of a record matters.
  for (const Case& c : cases) {
    DbExec(db_, u"DELETE FROM _dbb_valuelists WHERE list_id = 'e';");
    Add("e", c.type, c.def);
    EXPECT_EQ(Resolve("e"), "") << c.def;
    EXPECT_EQ(Error(), c.error) << c.def;
  }
  EXPECT_EQ(Resolve("missing"), "!");
  EXPECT_EQ(Error(), "Could not load value list: missing");
  EXPECT_EQ(Resolve("  "), "!");
  EXPECT_EQ(Error(), "Invalid parameters for ResolveOptions");
  // Load reports a missing row in its own words, whereas ResolveOptions replaced them with "Could
  // not load value list". It also trims the id, so " c2 " finds c2.
  DbbValueList record;
  EXPECT_FALSE(DBB_ValueList_Load(db_, u"missing", &record));
  EXPECT_EQ(Error(), "Value list not found: missing");
  EXPECT_FALSE(DBB_ValueList_Load(nullptr, u"c1", &record));
  EXPECT_EQ(Error(), "Invalid parameters for DBB_ValueList_Load");
  ASSERT_TRUE(DBB_ValueList_Load(db_, u" c2 ", &record));
  EXPECT_EQ(U8(record.list_name), "name c2");
}

TEST_F(ValueListsTest, RelatedListsFollowTheRecord) {
  Add("r", "related",
      R"({"table": "my \"cities\"", "value_column": "Code", "display_column": "Nice Name", "filter_column": "country",
          "filter_source_field": "$$Land & \"\""})");
  EXPECT_EQ(Resolve("r"), "");  // no context: no options, no error
  EXPECT_EQ(Error(), "");
  ExprContext* ctx = ExprNewContext();
  ExprSetVarText(ctx, u"Land", u"FR");
  // The filter source is an expression evaluated in the context: $$Land joined with an empty
  // string gives FR. That matches five rows, of which two lack a name and two are the same Paris,
  // leaving two options.
  EXPECT_EQ(Resolve("r", ctx), "Lyon=LYS|Paris=PAR");
  ExprSetVarText(ctx, u"Land", u"");
  EXPECT_EQ(Resolve("r", ctx), "");
  EXPECT_EQ(Error(), "");
  // foreign_key and filter_field are accepted in place of filter_column and filter_source_field.
  // An expression that cannot be computed counts as no filter value: the list is empty and no
  // error is recorded.
  Add("r2", "related", R"({"table": "my \"cities\"", "column": "Code", "foreign_key": "country", "filter_field": "1/0"})");
  EXPECT_EQ(Resolve("r2", ctx), "");
  EXPECT_EQ(Error(), "");
  ExprFreeContext(ctx);
}
