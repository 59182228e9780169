/*
 * Checks the way of a value between user and file: a typed text is validated, a value is formatted
 * for display, a stored value is turned back into typed text, and SQLite's constraint errors
 * become messages. Each test opens kTable, writes what it needs into _dbb_fields or the rows, and
 * only then builds the source, so the source meets the finished setup. Number texts also depend on
 * the separators given to SetLocaleSeparators, which are not tied to a source and stay in force
 * for the calls that follow.
 */
#include "dbbuilder/data/source/field_types.h"

#include <gtest/gtest.h>

#include "table_source_fixture.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// The ids 17 and 18 differ from the row positions 0 and 1, so a mix-up of rowid and position
// shows. Their values 'taken' and 'mine' in the UNIQUE column let the unique rule be tried from
// the owning row, from another row and from no row.
const char kTable[] =
    "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
    "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER NOT NULL, v VARCHAR(20) NOT NULL, r REAL, amount INTEGER, "
    "ok BOOLEAN, d DATE, dt DATETIME, e TEXT UNIQUE, p INTEGER REFERENCES parent (id), pr REAL, "
    "price REAL CHECK (price >= 0), num NUMERIC);"
    "INSERT INTO t (id, n, v, e) VALUES (17, 1, 'x', 'taken'), (18, 2, 'y', 'mine');";

// Adds the settings of one column of t. An empty kind sets no rule, and an empty moment leaves the
// rule in force both at "exit" and at "commit".
void SetField(sqlite3* db, const char16_t* column, const char16_t* widget, const char16_t* kind, const char16_t* params,
              const char16_t* message = u"", const char16_t* when = u"") {
  sqlite3_stmt* s = nullptr;
  DbPrepare(db,
            u"INSERT INTO _dbb_fields (field_id, table_name, column_name, widget_type, validation_kind, "
            u"validation_params, validation_message, validation_when) VALUES (?, 't', ?, ?, ?, ?, ?, ?);",
            &s);
  // The order must follow the placeholders of the INSERT. The column name is bound twice, as
  // field_id and as column_name, which gives each column an id of its own.
  const char16_t* texts[] = {column, column, widget, kind, params, message, when};
  for (int i = 0; i < 7; ++i) DbBindText(s, i + 1, texts[i]);
  EXPECT_EQ(DbStep(s), kDbDone);
  DbFinalize(s);
}

// "ok" or the message of the refusal.
std::string Check(DbbTableSource* ts, const std::string& column, const std::u16string& value,
                  const char16_t* moment = u"exit", int64_t rowid = 17) {
  // A marker that shows whether the call wrote to the message: an accepted value must leave it as
  // it was.
  std::u16string message = u"untouched";
  const int64_t valid = DbbTableSource_ValidateValue(ts, ColumnNamed(ts, column).Index, value, rowid, moment, &message);
  if (valid) {
    EXPECT_EQ(message, u"untouched");
    return "ok";
  }
  return U8(message);
}

}  // namespace

TEST_F(TableSourceTest, TypeChecksWithEitherDecimalSeparator) {
  sqlite3* db = Open(kTable);
  // The currency widget outranks the declared INTEGER here: "12.34" passes for amount, while "2.5"
  // is refused for the plain integer n.
  SetField(db, u"amount", u"currency", u"", u"");
  DbbTableSource* ts = Source(u"t");
  // A currency text may have a symbol in front or a three-letter code behind: "$1,234.50" and "-12
  // EUR" pass, "12 US" has a letter too few, and "-$5" puts the sign before the symbol. A comma
  // between thousands passes in a currency only; the integer n refuses "1,000". NUMERIC takes even
  // "abc", as no type check applies to it.
  struct Case {
    const char* separator;
    const char* column;
    const char16_t* value;
    const char* result;
  } cases[] = {
      {".", "n", u"42", "ok"},
      {".", "n", u"-7", "ok"},
      {".", "n", u"2.5", "Invalid integer value '2.5' for column 'n'."},
      {".", "n", u"1,000", "Invalid integer value '1,000' for column 'n'."},
      {".", "n", u"", "Column 'n' cannot be NULL."},
      {".", "v", u"", "ok"},  // a text column takes the empty value
      {".", "r", u"2.5", "ok"},
      {".", "r", u"2,5", "Invalid numeric value '2,5' for column 'r'."},
      {",", "r", u"2,5", "ok"},
      {",", "r", u"2.5", "Invalid numeric value '2.5' for column 'r'."},
      {".", "ok", u"yes", "ok"},
      {".", "ok", u"maybe", "Invalid boolean value 'maybe' for column 'ok'."},
      {".", "d", u"2024-02-30", "Invalid date/time value '2024-02-30' for column 'd'. Expected ISO-8601 (YYYY-MM-DD)."},
      {".", "dt", u"2024-01-02 03:04:05", "ok"},
      {".", "p", u"x", "Invalid integer value 'x' for column 'p'."},  // lookup_combo: by the declared type
      {".", "num", u"abc", "ok"},
      {".", "amount", u"12.34", "ok"},
      {".", "amount", u"$1,234.50", "ok"},
      {".", "amount", u"-12 EUR", "ok"},
      {".", "amount", u"\u00a5500", "ok"},
      {",", "amount", u"12,34 USD", "ok"},
      {".", "amount", u"abc", "Invalid currency value 'abc' for column 'amount'."},
      {".", "amount", u"12 US", "Invalid currency value '12 US' for column 'amount'."},
      {".", "amount", u"-$5", "Invalid currency value '-$5' for column 'amount'."},
      {".", "amount", u"$", "Invalid currency value '$' for column 'amount'."},
  };
  for (const Case& c : cases) {
    // Set anew for each case, since the separator of the case before would otherwise still hold.
    SetLocaleSeparators(U16(c.separator), u"");
    EXPECT_EQ(Check(ts, c.column, c.value), c.result) << c.separator << " " << c.column << " " << U8(c.value);
  }
  std::u16string message;
  // An index that fits no column is refused with a message, not taken as valid. The null source
  // below must also give 0, with no place to write a message.
  EXPECT_EQ(DbbTableSource_ValidateValue(ts, 99, u"1", 17, u"exit", &message), 0);
  EXPECT_EQ(U8(message), "Invalid column index");
  EXPECT_EQ(DbbTableSource_ValidateValue(nullptr, 0, u"1", 17, u"exit", nullptr), 0);
}

TEST_F(TableSourceTest, ValidationRules) {
  sqlite3* db = Open(kTable);
  // Ranges come in two spellings, "0..100" and "min:1; max:5", and either side of the dots may
  // stay empty, as in "..10". Lists are split at "|" or at commas.
  SetField(db, u"r", u"", u"range", u"0..100");
  SetField(db, u"pr", u"", u"numeric_range", u"min:1; max:5");
  SetField(db, u"price", u"", u"range", u"..10", u"", u"commit");
  SetField(db, u"v", u"", u"valuelist", u"Red|Green|Blue");
  // The blanks around the entries are dropped, so "b" matches " b ". The value gets no such
  // trimming: " green" fails against "Green" above, though case is ignored.
  SetField(db, u"num", u"", u"member_of_list", u"a, b ,c", u"Pick a, b or c.");
  SetField(db, u"e", u"", u"unique", u"");
  SetField(db, u"dt", u"", u"not_empty", u"", u"When?");
  SetField(db, u"ok", u"", u"custom", u"fail");
  DbbTableSource* ts = Source(u"t");
  // Both bounds belong to the range: 100 passes and 100.5 does not. A price of -50 passes although
  // the table has CHECK (price >= 0), because validation applies the field's rule and leaves the
  // CHECK to the database. The unique rule skips the row given by rowid: 'taken' is refused for 18
  // and accepted for 17, which holds it. With -1 no row is skipped, so both stored values are
  // refused.
  struct Case {
    const char* column;
    const char16_t* value;
    const char16_t* moment;
    int64_t rowid;
    const char* result;
  } cases[] = {
      {"r", u"100", u"exit", 17, "ok"},
      {"r", u"0", u"exit", 17, "ok"},
      {"r", u"100.5", u"exit", 17, "Value '100.5' exceeds maximum allowed (100.00)."},
      {"r", u"-1", u"commit", 17, "Value '-1' is less than minimum allowed (0.00)."},
      {"pr", u"0.5", u"exit", 17, "Value '0.5' is less than minimum allowed (1.00)."},
      {"pr", u"5", u"exit", 17, "ok"},
      {"pr", u"6", u"exit", 17, "Value '6' exceeds maximum allowed (5.00)."},
      {"price", u"11", u"exit", 17, "ok"},  // checked only when the record is committed
      {"price", u"11", u"commit", 17, "Value '11' exceeds maximum allowed (10.00)."},
      {"price", u"-50", u"commit", 17, "ok"},  // ..10 sets only a maximum
      {"v", u"green", u"exit", 17, "ok"},
      {"v", u" green", u"exit", 17, "Value ' green' is not a permitted value."},
      {"num", u"b", u"exit", 17, "ok"},
      {"num", u"d", u"exit", 17, "Pick a, b or c."},
      {"num", u"", u"exit", 17, "ok"},
      {"e", u"taken", u"exit", 18, "Value 'taken' already exists in column 'e'."},
      {"e", u"taken", u"exit", 17, "ok"},  // its own row
      {"e", u"taken", u"exit", -1, "Value 'taken' already exists in column 'e'."},
      {"e", u"mine", u"exit", -1, "Value 'mine' already exists in column 'e'."},
      {"e", u"free", u"exit", -1, "ok"},
      {"dt", u"  ", u"exit", 17, "When?"},  // the own message replaces the type check's too
      {"dt", u"", u"exit", 17, "When?"},
      {"ok", u"1", u"exit", 17, "Custom expression validation failed for column 'ok'."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Check(ts, c.column, c.value, c.moment, c.rowid), c.result) << c.column << " " << U8(c.value);
}

TEST_F(TableSourceTest, DisplayTextsByFieldType) {
  sqlite3* db = Open(kTable);
  SetField(db, u"amount", u"currency", u"", u"");
  SetField(db, u"d", u"date", u"", u"");
  DbExec(db,
         u"UPDATE t SET amount = 1234, r = 2.5, d = '2024-01-02T03:04:05Z', dt = '2024-01-02T03:04:05Z' "
         u"WHERE id = 17;");
  DbbTableSource* ts = Source(u"t");
  // A text that can't be read as the column's type is shown unchanged, like "abc" in n, while
  // "2.5" there loses its fraction. For amount the text counts as whole units, so "1234" gives
  // "1234.00 USD"; the stored integer 1234 further down gives "12.34 USD". A date field drops the
  // time, and a datetime without a time gets none added.
  struct Case {
    const char* column;
    const char16_t* value;
    const char* display;
  } cases[] = {{"n", u"2.5", "2"},
               {"r", u"2.5000", "2.5"},
               {"ok", u"yes", "1"},
               {"dt", u"2024-01-02T03:04:05Z", "2024-01-02 03:04:05"},
               {"d", u"2024-01-02T03:04:05Z", "2024-01-02"},
               {"dt", u"2024-01-02", "2024-01-02"},
               {"n", u"abc", "abc"},
               {"amount", u"12.34", "12.34 USD"},
               {"amount", u"1234", "1234.00 USD"},
               {"v", u"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(U8(DbbTableSource_DisplayText(ts, ColumnNamed(ts, c.column).Index, c.value)), c.display)
        << c.column << " " << U8(c.value);
  // With no column to tell the type, the value comes back as it is.
  EXPECT_EQ(U8(DbbTableSource_DisplayText(ts, 99, u"as is")), "as is");
  // A stored integer of a currency column is minor units; the value text stays as stored.
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 0, ColumnNamed(ts, "amount").Index)), "12.34 USD");
  EXPECT_EQ(U8(DbbTableSource_CellValue(ts, 0, ColumnNamed(ts, "amount").Index)), "1234");
  EXPECT_EQ(U8(DbbCurrencyMinorUnitsText(1234)), "12.34");
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 0, ColumnNamed(ts, "d").Index)), "2024-01-02");
  // A "," user reads a stored real's six decimals as no number, and sees it as stored.
  SetLocaleSeparators(u",", u".");
  EXPECT_EQ(U8(DbbTableSource_DisplayText(ts, ColumnNamed(ts, "r").Index, u"2.500000")), "2.500000");
  EXPECT_EQ(U8(DbbTableSource_DisplayText(ts, ColumnNamed(ts, "amount").Index, u"12,34")), "12,34 USD");
  // The same 1234 gave "12.34" above: the separator is read at the time of the call.
  EXPECT_EQ(U8(DbbCurrencyMinorUnitsText(1234)), "12,34");
}

TEST_F(TableSourceTest, TypedValuesAreWhatTheUserWouldTypeToStoreTheSameValue) {
  sqlite3* db = Open(kTable);
  SetField(db, u"amount", u"currency", u"", u"");
  DbExec(db, u"UPDATE t SET amount = 1234, r = 2.25, pr = 3.0 WHERE id = 17;");
  DbbTableSource* ts = Source(u"t");
  // Reads by rowid 17, not by row position, and reads the row again on each call, so the results
  // after the change of separator come from the same stored values.
  auto typed = [&](const char* column) {
    DbbStoredValue v;
    const DbbColumn c = ColumnNamed(ts, column);
    EXPECT_TRUE(DbbTableSource_ReadStoredValue(ts, 17, c.Index, &v));
    return U8(DbbTypedValue(c, v));
  };
  // No "USD" here, unlike the display text: this is the form for typing.
  EXPECT_EQ(typed("amount"), "12.34");
  EXPECT_EQ(typed("r"), "2.25");
  // The stored 3.0 loses its empty fraction, and the NULL in d below becomes an empty text.
  EXPECT_EQ(typed("pr"), "3");
  EXPECT_EQ(typed("n"), "1");
  EXPECT_EQ(typed("v"), "x");
  EXPECT_EQ(typed("d"), "");
  // "2.25" would now be refused as a number, so the typed form must follow the user's separator to
  // be accepted again.
  SetLocaleSeparators(u",", u".");
  EXPECT_EQ(typed("amount"), "12,34");
  EXPECT_EQ(typed("r"), "2,25");
}

TEST_F(TableSourceTest, ConstraintFailuresInUserWords) {
  sqlite3* db = Open(kTable);
  DbExec(db, u"INSERT INTO _dbb_fields (field_id, table_name, column_name, display_label) VALUES ('fe', 't', 'e', "
             u"'E-mail');");
  DbbTableSource* ts = Source(u"t");
  // Loads the column settings again, among them the label 'E-mail' that the messages use in place
  // of the name e.
  ASSERT_EQ(DbbTableSource_ReloadColumns(ts), 1);
  const int64_t e = ColumnNamed(ts, "e").Index, price = ColumnNamed(ts, "price").Index, n = ColumnNamed(ts, "n").Index,
                p = ColumnNamed(ts, "p").Index;
  // The columns are the candidates to blame. A single column named in the error wins: t.e is found
  // with no candidates at all. The unknown t.zz falls back to the candidate price. With {n, price}
  // the rule "price >= 0" picks price, not the first entry, and a foreign key error picks p, the
  // one that references a table. Two unique columns, or no candidate for a CHECK, blame the whole
  // record and give -1, and so does an error that is no constraint failure.
  struct Case {
    const char16_t* error;
    std::vector<int64_t> columns;
    const char* message;
    int64_t column;
  } cases[] = {
      {u"UNIQUE constraint failed: t.e",
       {},
       "Field 'E-mail' must be unique. A record with this value already exists.",
       e},
      {u"UNIQUE constraint failed: t.x, t.y",
       {},
       "A record with these unique values already exists (UNIQUE constraint).",
       -1},
      {u"NOT NULL constraint failed: t.n", {}, "Field 'n' cannot be empty (NOT NULL constraint).", n},
      {u"NOT NULL constraint failed: t.zz", {price}, "Field 'price' cannot be empty (NOT NULL constraint).", price},
      {u"CHECK constraint failed: price >= 0", {n, price}, "Field 'price' violates rule (price >= 0).", price},
      {u"CHECK constraint failed: positive", {n}, "Field 'n' violates rule (positive).", n},
      {u"CHECK constraint failed: positive", {}, "Record violates rule (positive).", -1},
      {u"CHECK constraint failed", {}, "Record violates database CHECK constraint.", -1},
      {u"FOREIGN KEY constraint failed", {n, p}, "Field 'p' references a record in 'parent' that does not exist.", p},
      {u"FOREIGN KEY constraint failed",
       {},
       "Record references a related record that does not exist (FOREIGN KEY constraint).",
       -1},
      {u"database is locked", {n}, "Cannot save record: database is locked", -1},
  };
  for (const Case& c : cases) {
    // Reset for each case, or the column found by the case before could pass for this one's
    // result.
    ts->LastErrorColumn = -1;
    EXPECT_EQ(U8(DbbTableSource_ConstraintMessage(ts, c.error, int64_t(c.columns.size()), c.columns)), c.message)
        << U8(c.error);
    EXPECT_EQ(ts->LastErrorColumn, c.column) << U8(c.error);
  }
  // The texts SQLite gives for real failures.
  struct Real {
    const char16_t* sql;
    const char* message;
  } reals[] = {{u"INSERT INTO t (n, v, e) VALUES (1, 'q', 'taken');",
                "Field 'E-mail' must be unique. A record with this value already exists."},
               {u"INSERT INTO t (v) VALUES ('q');", "Field 'n' cannot be empty (NOT NULL constraint)."},
               {u"INSERT INTO t (n, v, price) VALUES (1, 'q', -1);", "Record violates rule (price >= 0)."},
               {u"INSERT INTO t (n, v, p) VALUES (1, 'q', 99);",
                "Record references a related record that does not exist (FOREIGN KEY constraint)."}};
  // The message is read right after the failed statement, before another call on the connection
  // replaces it. With no candidates passed, the price failure speaks of the record although its
  // rule names the column. The foreign key case needs enforcement switched on for the connection,
  // and this key is not deferred, so the INSERT itself fails.
  for (const Real& r : reals) {
    ASSERT_NE(DbExec(db, r.sql), kDbOk) << U8(r.sql);
    EXPECT_EQ(U8(DbbTableSource_ConstraintMessage(ts, DbErrorMessage(db), 0, {})), r.message) << U8(r.sql);
  }
}
