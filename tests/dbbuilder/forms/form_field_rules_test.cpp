// What the form runtime decides without a window: render types of fields, the key column, the
// lookups' display column, size test and rows, deep JSON copies and widget trigger texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/forms/json/widget_json.h"
#include "dbbuilder/forms/lookup/table_lookups.h"
#include "dbbuilder/forms/render/render_type.h"
#include "tests/dbbuilder/dbb_log_lines.h"
#include "tests/support/test_env.h"

namespace {

using namespace Dbb;

using DbbTest::DbbLogLines;

// Calls the render type, lookup and JSON helpers directly and compares what they return. The
// render type tests also count lines in the log, so they depend on starting with none. The
// TableLookups tests work on a SQLite file opened in SetUp, creating tables through Exec and
// filling them through Rows. The JSON tests at the end need no fixture.
class RenderTypes : public DbbTest::WithoutDbbLog {};

TEST_F(RenderTypes, LayoutTypeThenFieldTypeThenDeclaredTypeDecide) {
  // A specific layout type wins, after trimming and ignoring case. An empty one or "field" defers
  // to the field type, and an empty field type defers to the declared type: FIELD with DATETIME
  // ends as text.
  const struct {
    const char16_t *layout, *field, *decl, *want;
    int64_t calc;
  } cases[] = {
      {u"field", u"number_int", u"INTEGER", u"number", 0},
      {u"", u"", u"BLOB", u"attachment", 0},
      {u"  DropDown ", u"text", u"TEXT", u"choice", 0},
      {u"image", u"text", u"TEXT", u"attachment", 0},
      {u"", u"calculation", u"REAL", u"text", 1},
      {u"", u"boolean", u"INTEGER", u"checkbox", 0},
      {u"", u"currency", u"INTEGER", u"number", 0},
      {u"", u"lookup_combo", u"INTEGER", u"lookup_combo", 0},
      {u"FIELD", u"", u"DATETIME", u"text", 0},
      {u"date_picker", u"text", u"TEXT", u"date_picker", 0},
      {u"multiline_text", u"", u"", u"multiline_text", 0},
  };
  for (const auto& c : cases) {
    // Starts at 7 so that a result of 0 proves the function wrote it.
    int64_t calc = 7;
    EXPECT_EQ(DBB_ResolveRenderType(u"t", u"c", c.layout, c.field, c.decl, &calc), c.want) << Utf16ToUtf8(c.layout);
    EXPECT_EQ(calc, c.calc) << Utf16ToUtf8(c.field);
  }
  EXPECT_EQ(DBB_ResolveRenderType(u"t", u"c", u"", u"calculation", u"", nullptr), u"text");
  // DATETIME becomes text as a known type, so unlike the unknown types in the next test it leaves
  // no log line.
  EXPECT_TRUE(DbbLogLines().empty());
}

TEST_F(RenderTypes, AnUnknownTypeIsTextWithOneLogLineNamingItAsWritten) {
  EXPECT_EQ(DBB_ResolveRenderType(u"t", u"c", u"", u"", u"VARCHAR(255)", nullptr), u"text");
  std::vector<std::string> lines = DbbLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[ERROR] Unknown render type 'VARCHAR(255)' for table 't', column 'c'"), std::string::npos)
      << lines[0];
  EXPECT_EQ(DBB_ResolveRenderType(u"orders", u"state", u"radio_set", u"", u"TEXT", nullptr), u"text");
  // The log is not cleared between the two calls, so the second message is added at index 1.
  lines = DbbLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("'radio_set' for table 'orders', column 'state'"), std::string::npos) << lines[1];
}

class TableLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = Utf8ToUtf16(QuorvexTest::TestDir() + "/lookups.sqlite");
    ASSERT_EQ(DbOpen(path_, false, &db_), 0);
  }
  void TearDown() override { DbClose(db_); }
  // ASSERT_EQ returns from Exec alone, so after a failed statement the calling test still runs on.
  void Exec(const std::u16string& sql) { ASSERT_EQ(DbExec(db_, sql), 0) << Utf16ToUtf8(DbErrorMessage(db_)); }
  // Counts from 1 to n in a recursive query and stores the pairs (1, n1), (2, n2) and so on, so
  // the table needs exactly two columns. The name goes into the SQL as it stands and must already
  // be quoted where needed. The first row does not depend on n, so even 0 would insert one.
  void Rows(const std::u16string& table, int n) {
    Exec(u"WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + Utf8ToUtf16(std::to_string(n)) +
         u") INSERT INTO " + table + u" SELECT i, 'n' || i FROM k;");
  }
  std::u16string path_;
  sqlite3* db_ = nullptr;
};

TEST_F(TableLookups, PrimaryKeyColumnIsTheFirstKeyColumnInTableOrder) {
  Exec(u"CREATE TABLE pair(a TEXT, b TEXT, c, PRIMARY KEY (b, a)); CREATE TABLE plain(x, y);");
  // The key is declared as (b, a), but a comes first among the table's columns.
  EXPECT_EQ(DBB_PrimaryKeyColumn(db_, u"pair"), u"a");
  // With no key, no such table or no connection, the answer falls back to "id".
  EXPECT_EQ(DBB_PrimaryKeyColumn(db_, u"plain"), u"id");
  EXPECT_EQ(DBB_PrimaryKeyColumn(db_, u"missing"), u"id");
  EXPECT_EQ(DBB_PrimaryKeyColumn(nullptr, u"pair"), u"id");
}

TEST_F(TableLookups, DisplayColumnPrefersTheTablesDisplayNameThenNamesThenText) {
  // Creates _dbb_tables, which the INSERT below needs.
  ASSERT_TRUE(CreateDbbSchema(db_, u"1.0.0"));
  Exec(u"CREATE TABLE people(id INTEGER PRIMARY KEY, customer_name TEXT, name TEXT, nick TEXT);"
       u"CREATE TABLE codes(k TEXT PRIMARY KEY, qty INTEGER, note VARCHAR(20));"
       u"CREATE TABLE nums(k INTEGER PRIMARY KEY, qty INTEGER);"
       u"INSERT INTO _dbb_tables(table_name, display_name) VALUES ('people', 'NICK');");
  // NICK matches the column nick in another letter case and comes back as the metadata spells it.
  EXPECT_EQ(DBB_ChooseDisplayColumn(db_, u"people", u"id"), u"NICK");
  Exec(u"UPDATE _dbb_tables SET display_name = 'nothing' WHERE table_name = 'people';");
  // "name" is searched first, and customer_name contains it and comes first.
  EXPECT_EQ(DBB_ChooseDisplayColumn(db_, u"people", u"id"), u"customer_name");
  // No column here has a name-like name, so the first text column other than the key is taken: k
  // is text but is the key, and VARCHAR(20) counts as text.
  EXPECT_EQ(DBB_ChooseDisplayColumn(db_, u"codes", u"k"), u"note");
  // Without a text column to show, the key column itself is the answer.
  EXPECT_EQ(DBB_ChooseDisplayColumn(db_, u"nums", u"k"), u"k");
  EXPECT_EQ(DBB_ChooseDisplayColumn(nullptr, u"nums", u"fallback"), u"fallback");
}

TEST_F(TableLookups, ATableIsLargeAboveTwoHundredRowsAndCombosListTwoHundred) {
  Exec(u"CREATE TABLE p200(id INTEGER PRIMARY KEY, name TEXT); CREATE TABLE p201(id INTEGER PRIMARY KEY, name TEXT);");
  Rows(u"p200", 200);
  Rows(u"p201", 201);
  EXPECT_FALSE(DBB_TableHasManyRows(db_, u"p200"));
  EXPECT_TRUE(DBB_TableHasManyRows(db_, u"p201"));
  EXPECT_FALSE(DBB_TableHasManyRows(db_, u"missing"));
  EXPECT_FALSE(DBB_TableHasManyRows(nullptr, u"p201"));
  // The list is cut at 200, so one of the 201 rows is left out.
  const std::vector<DbbLookupRow> rows = DbbLookupComboRows(db_, u"p201", u"id", u"name");
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows[0].key, u"1");  // ordered by the display text: n1, n10, n100, ...
  EXPECT_EQ(rows[1].display, u"n10");
}

TEST_F(TableLookups, SearchMatchesTheDisplayTextAndBindsTheText) {
  // The table name contains a quote, doubled here for SQL. The lookups below get the plain name
  // and must quote it themselves.
  Exec(u"CREATE TABLE \"odd \"\"t\"(id INTEGER PRIMARY KEY, name TEXT);");
  Rows(u"\"odd \"\"t\"", 120);
  // A blank search text filters nothing, so the 50 is the search's own cap on the 120 rows.
  EXPECT_EQ(DbbLookupSearchRows(db_, u"odd \"t", u"id", u"name", u"  ").size(), 50u);
  const std::vector<DbbLookupRow> hits = DbbLookupSearchRows(db_, u"odd \"t", u"id", u"name", u"N11");
  ASSERT_EQ(hits.size(), 11u);  // n11, n110 ... n119
  EXPECT_EQ(hits[0].display, u"n11");
  // Bound as a value, the quote cannot end the SQL string; the text is merely searched for and no
  // name contains it.
  EXPECT_TRUE(DbbLookupSearchRows(db_, u"odd \"t", u"id", u"name", u"'; DROP TABLE x; --").empty());
}

TEST(WidgetJson, CopiesKeepWholeNumbersIntegersAndEverythingElseAsIs) {
  DbbJson out;
  DBB_CopyJsonValue(DbbJson(3.0), &out);
  EXPECT_TRUE(out.is_number_integer());
  EXPECT_EQ(out.dump(), "3");
  DBB_CopyJsonValue(DbbJson(3.5), &out);
  EXPECT_EQ(out.dump(), "3.5");
  DBB_CopyJsonValue(DbbJson::array(), &out);
  EXPECT_EQ(out.dump(), "[]");
  // 1e300 is a whole number but far beyond a 64-bit integer, so it has to stay a float.
  DBB_CopyJsonValue(DbbJson(1e300), &out);
  EXPECT_TRUE(out.is_number_float());
  const DbbJson nested = DbbJson::parse(R"({"b":[1.0,{"x":null,"y":true}],"a":"t","c":-2.25})");
  DBB_CopyJsonValue(nested, &out);
  // The copy goes into nested arrays and objects, turning 1.0 into 1, and keeps the key order b,
  // a, c.
  EXPECT_EQ(out.dump(), R"({"b":[1,{"x":null,"y":true}],"a":"t","c":-2.25})");
}

TEST(WidgetJson, TriggerTextsAreFoundDirectlyInTriggersOrWithThePrefix) {
  // The j delimiter is needed because the text itself contains a parenthesis followed by a quote,
  // which would end a plain raw string.
  const DbbJson w = DbbJson::parse(
      R"j({"on_enter":"a()","triggers":{"on_exit":[{"action":"x"}],"on_save":"s()"},"trigger_on_modify":"m()","on_x":5})j");
  EXPECT_EQ(DBB_Widget_GetTriggerText(&w, "on_enter"), u"a()");
  // A trigger stored as an array is returned as its compact JSON text; the number under on_x below
  // gives an empty text.
  EXPECT_EQ(DBB_Widget_GetTriggerText(&w, "on_exit"), u"[{\"action\":\"x\"}]");
  EXPECT_EQ(DBB_Widget_GetTriggerText(&w, "on_save"), u"s()");
  EXPECT_EQ(DBB_Widget_GetTriggerText(&w, "on_modify"), u"m()");
  EXPECT_EQ(DBB_Widget_GetTriggerText(&w, "on_x"), u"");
  EXPECT_EQ(DBB_Widget_GetTriggerText(&w, ""), u"");
  EXPECT_EQ(DBB_Widget_GetTriggerText(nullptr, "on_enter"), u"");
}

}  // namespace
