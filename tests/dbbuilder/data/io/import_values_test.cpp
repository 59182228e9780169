/*
 * Tests the two steps a text value goes through on import: DBB_ValidateImportValue judges it
 * against an ImportColumn and words the refusal, and DBB_BindImportValue turns it into a typed
 * SQLite parameter. The validation cases compare messages through Check; the binding cases insert
 * one row and read back its storage type and value. The decimal separator comes as an argument or,
 * when that is empty, from the locale separators, which outlive a test and are therefore reset
 * after each one.
 */
#include "dbbuilder/data/io/import_values.h"

#include <gtest/gtest.h>

#include "dbb_test_files.h"
#include "dbbuilder/data/expr/user_locale.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

class ImportValuesTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLocaleSeparators(u"", u""); }
};

ImportColumn Column(const char* name, const char* widget, const char* decl, const char* kind = "",
                    const char* params = "") {
  ImportColumn c;
  c.column_name = U16(name);
  c.widget_type = U16(widget);
  c.declared_type = U16(decl);
  c.validation_kind = U16(kind);
  c.validation_params = U16(params);
  return c;
}

// "" when valid, else the message.
std::string Check(const ImportColumn& c, const char* value, const char16_t* sep = u".") {
  // The preset text shows whether a valid value left the message alone; if it was overwritten,
  // "changed!" comes back and matches no expected text.
  std::u16string message = u"unchanged";
  if (DBB_ValidateImportValue(&c, U16(value), &message, sep)) return message == u"unchanged" ? "" : "changed!";
  return U8(message);
}

}  // namespace

TEST_F(ImportValuesTest, TypesRulesAndMessages) {
  // Either end of a range may be open: "..10" refuses 11 but takes -100. Bounds can also be
  // written as "min=5" or "MIN:5, max:7", in any letter case. Text that is no number, such as
  // "abc" in a TEXT column, passes a range. List members are compared trimmed and without regard
  // to case, so " BLUE " matches "Blue", and an empty list refuses nothing.
  struct Case {
    ImportColumn column;
    const char* value;
    const char* message;
  } cases[] = {
      {Column("qty", "number_int", "INTEGER"), "3.5", "Invalid integer value '3.5' for column 'qty'."},
      {Column("qty", "number_int", "INTEGER"), "-4", ""},
      {Column("p", "number_real", "REAL"), "2.5", ""},
      {Column("p", "text", "DOUBLE"), "x", "Invalid numeric value 'x' for column 'p'."},
      {Column("c", "checkbox", "INTEGER"), "yes", "Invalid integer value 'yes' for column 'c'."},
      {Column("c", "checkbox", "TEXT"), "yes", ""},
      {Column("b", "BOOL", "TEXT"), "maybe", "Invalid boolean value 'maybe' for column 'b'."},
      {Column("d", "date_iso", "DATE"), "2024-13-01", "Invalid date/time value '2024-13-01' for column 'd'."},
      {Column("d", "date_iso", "DATE"), " 2024-02-29 ", ""},
      {Column("m", "currency", "INTEGER"), "$12.34", ""},
      {Column("t", "text", "TEXT", "range", "1..10"), "abc", ""},
      {Column("t", "text", "TEXT", "range", "..10"), "11", "Value 11 exceeds maximum allowed value 10"},
      {Column("t", "text", "TEXT", "range", "..10"), "-100", ""},
      {Column("t", "text", "TEXT", "numeric_range", "2.5.."), "2", "Value 2 is below minimum allowed value 2.5"},
      {Column("t", "text", "TEXT", "range", "min=5"), "4", "Value 4 is below minimum allowed value 5"},
      {Column("t", "text", "TEXT", "range", "MIN:5, max:7"), "8", "Value 8 exceeds maximum allowed value 7"},
      {Column("t", "text", "TEXT", "range", "MIN:5, max:7"), "6", ""},
      {Column("t", "text", "TEXT", "not_empty"), "   ", "Column 't' cannot be empty."},
      {Column("t", "text", "TEXT", "valuelist", "Red, Green ,Blue"), " BLUE ", ""},
      {Column("t", "text", "TEXT", "member_of_list", "Red, Green ,Blue"), "green", ""},
      {Column("t", "text", "TEXT", "valuelist", "Red, Green ,Blue"), "Pink",
       "Value 'Pink' is not a member of the allowed value list."},
      {Column("t", "text", "TEXT", "valuelist", ""), "Pink", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.column, c.value), c.message) << U8(c.column.column_name) << " " << c.value;

  ImportColumn required = Column("name", "text", "TEXT");
  required.not_null = 1;
  EXPECT_EQ(Check(required, ""), "Column 'name' cannot be NULL.");
  // An empty value counts as NULL, so a nullable integer column takes it without a type error.
  EXPECT_EQ(Check(Column("n", "number_int", "INTEGER"), ""), "");
  ImportColumn own = Column("q", "number_int", "INTEGER", "range", "..3");
  // The column's own message replaces both built-in ones: "x" fails the integer type, "4" the
  // upper bound of 3.
  own.validation_message = u"Quantity must be a whole number up to 3.";
  EXPECT_EQ(Check(own, "x"), "Quantity must be a whole number up to 3.");
  EXPECT_EQ(Check(own, "4"), "Quantity must be a whole number up to 3.");
  EXPECT_TRUE(DBB_ValidateImportValue(nullptr, u"x", nullptr, u""));

  SetLocaleSeparators(u",", u".");
  const ImportColumn real = Column("p", "number_real", "REAL");
  // With no separator passed, the locale's comma is the decimal mark, so "2,5" passes and "2.5" is
  // refused.
  EXPECT_EQ(Check(real, "2,5", u""), "");
  EXPECT_EQ(Check(real, "2.5", u""), "Invalid numeric value '2.5' for column 'p'.");
}

TEST_F(ImportValuesTest, BindingByFieldAndDeclaredType) {
  // Column v has no declared type, so SQLite converts nothing on its own and typeof shows the type
  // that was bound.
  TestDb file("CREATE TABLE t (v);", false);
  struct Case {
    const char* value;
    const char* widget;
    const char* decl;
    // Currency is stored in hundredths, so $12.34 becomes 1234. Binding does not refuse "12abc"
    // but keeps the leading 12. Dates are trimmed, while plain text keeps its spaces.
    const char* stored;  // typeof || ':' || v
  } cases[] = {
      {"$12.34", "currency", "INTEGER", "integer:1234"}, {"42", "number_int", "TEXT", "integer:42"},
      {"12abc", "integer", "TEXT", "integer:12"},        {"2.5", "text", "FLOAT", "real:2.5"},
      {"yes", "checkbox", "TEXT", "integer:1"},          {" 2024-01-02 ", "date", "TEXT", "text:2024-01-02"},
      {"  spaced ", "text", "TEXT", "text:  spaced "},   {"", "text", "TEXT", "null:"},
      {"7", "text", "BIGINT", "integer:7"},
  };
  for (const Case& c : cases) {
    DbExec(file.db, u"DELETE FROM t;");
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(DbPrepare(file.db, u"INSERT INTO t VALUES (?);", &stmt), 0);
    DBB_BindImportValue(stmt, 1, U16(c.value), U16(c.widget), U16(c.decl), u".");
    EXPECT_EQ(DbStep(stmt), 101);
    DbFinalize(stmt);
    // Without coalesce a NULL would turn the whole joined text into NULL and the "null:" prefix
    // would be lost.
    EXPECT_EQ(QueryText(file.db, "SELECT typeof(v) || ':' || coalesce(v, '') FROM t"), c.stored) << c.value;
  }
}
