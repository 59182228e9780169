/*
 * Exercises the DbbTableSource functions against small SQLite databases, from reading columns and
 * CHECK texts to column layout, sorting, finding and switching tables. A test calls Open with its
 * CREATE statements, adds rows to _dbb_fields if it needs metadata, and then asks Source for a
 * source on one table. That order matters, because the columns a source loads are expected to
 * reflect both the schema and the metadata already present. Checks go through the functions and
 * also read struct fields such as Columns, DisplayOrder, StagedValues and NewRowPending, which the
 * functions share. Where a test frees a source itself, it calls Forget right after.
 */
#include "dbbuilder/data/source/table_source.h"

#include <gtest/gtest.h>

#include "dbbuilder/data/source/check_constraints.h"
#include "table_source_fixture.h"

using namespace Dbb;
using namespace DbbTest;

// One table carries a column for each declared type of interest, so the field type chosen from the
// declaration, the foreign key or the metadata can be compared side by side. The schema and
// metadata must both be written before Source reads them.
TEST_F(TableSourceTest, FieldTypesFromDeclaredTypesKeysAndMetadata) {
  sqlite3* db = Open(
      "CREATE TABLE parent (id INTEGER PRIMARY KEY, r REAL UNIQUE);"
      "CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, b BIGINT, c POINT, d REAL, e FLOAT, f DOUBLE, g BOOLEAN, "
      "h DATE, i DATETIME, j TIMESTAMP, k BLOB, l NUMERIC, m DECIMAL(10,2), n varchar(20), o, "
      "p INTEGER REFERENCES parent (id), q REAL REFERENCES parent (r), w TEXT NOT NULL DEFAULT 'z');");
  // The four rows cover different outcomes. f1 overrides a real column, f2 has a blank widget type
  // and a negative order that must both fall back to defaults, f3 names no declared column but is
  // a calculation and so becomes one, and f4 names no declared column and is plain text, so it
  // adds nothing.
  DbExec(db,
         u"INSERT INTO _dbb_fields (field_id, table_name, column_name, display_label, widget_type, display_order, "
         u"default_value, validation_kind) VALUES ('f1', 't', 'w', 'Wide', 'checkbox', 3, 'meta', 'not_empty'), "
         u"('f2', 't', 'o', '', '  ', -2, '', ''), "
         u"('f3', 't', 'total', 'Total', 'calculation', 9, '', ''), ('f4', 't', 'ghost', 'G', 'text', 0, '', '');");
  DbExec(db, u"UPDATE _dbb_fields SET calculation_expr = 'price * qty' WHERE field_id = 'f3';");
  DbbTableSource* ts = Source(u"t");
  ASSERT_TRUE(ts);
  // Some results are easy to get wrong. POINT counts as an integer because it contains "INT", the
  // same substring rule SQLite uses for affinity. p refers to an integer key and becomes a lookup,
  // while q also has a foreign key but stays number_real because it is REAL. w is declared TEXT,
  // yet its metadata widget wins.
  struct Case {
    const char* column;
    const char* fieldType;
  } cases[] = {{"a", "number_int"},  {"b", "number_int"},  {"c", "number_int"},     {"d", "number_real"},
               {"e", "number_real"}, {"f", "number_real"}, {"g", "boolean"},        {"h", "date_iso"},
               {"i", "date_iso"},    {"j", "date_iso"},    {"k", "attachment"},     {"l", "text"},
               {"m", "text"},        {"n", "text"},        {"o", "text"},           {"p", "lookup_combo"},
               {"q", "number_real"}, {"w", "checkbox"},    {"total", "calculation"}};
  for (const Case& c : cases) EXPECT_EQ(U8(ColumnNamed(ts, c.column).FieldType), c.fieldType) << c.column;
  // The table declares 19 columns, so the calculation takes index 19 and the count is 20.
  ASSERT_EQ(DbbTableSource_ColumnCount(ts), 20);  // the calculation appended; ghost ignored
  const DbbColumn& total = ts->Columns[19];
  EXPECT_EQ(U8(total.Name), "total");
  EXPECT_EQ(U8(total.DeclType), "REAL");
  EXPECT_EQ(total.IsGenerated, 1);
  EXPECT_EQ(total.CrossTableCalc, 1);
  EXPECT_EQ(U8(total.GenerationType), "CALC");
  // FieldOrder keeps the 9 from the metadata, while the display position is still the appended
  // index 19: the stored order does not rearrange DisplayOrder here.
  EXPECT_EQ(total.FieldOrder, 9);
  EXPECT_EQ(ts->DisplayOrder[19], 19);
  EXPECT_EQ(DbbTableSource_IsCellEditable(ts, 0, 19), 0);
  const DbbColumn& w = ColumnNamed(ts, "w");
  EXPECT_EQ(U8(w.Label), "Wide");
  EXPECT_EQ(w.FieldOrder, 3);
  EXPECT_EQ(w.NotNull, 1);
  // Both default flags are set at once, since the declaration says 'z' and the metadata says
  // 'meta'. DefaultValue holds the metadata text.
  EXPECT_EQ(w.HasSqlDefault, 1);
  EXPECT_EQ(w.HasMetaDefault, 1);
  EXPECT_EQ(U8(w.DefaultValue), "meta");
  EXPECT_EQ(U8(w.ValidationKind), "not_empty");
  EXPECT_EQ(U8(w.FieldId), "f1");
  // The metadata gave -2 for this column, and a negative order is stored as 0.
  EXPECT_EQ(ColumnNamed(ts, "o").FieldOrder, 0);
  const DbbColumn& p = ColumnNamed(ts, "p");
  EXPECT_EQ(p.IsForeignKey, 1);
  EXPECT_EQ(U8(p.FkTable), "parent");
  EXPECT_EQ(U8(p.FkColumn), "id");
  EXPECT_EQ(ColumnNamed(ts, "id").PrimaryKey, 1);
  EXPECT_EQ(U8(ColumnNamed(ts, "m").DeclType), "DECIMAL(10,2)");

  DbbColumn copy;
  EXPECT_EQ(DbbTableSource_GetColumn(ts, 17, &copy), 1);
  EXPECT_EQ(U8(copy.Name), "q");
  // A marker value: the two failing calls below must leave the caller's struct untouched, so the
  // name has to survive both an index below zero and one equal to the column count.
  copy.Name = u"kept";
  EXPECT_EQ(DbbTableSource_GetColumn(ts, -1, &copy), 0);
  EXPECT_EQ(DbbTableSource_GetColumn(ts, 20, &copy), 0);
  EXPECT_EQ(U8(copy.Name), "kept");

  // Sort keys by declared type.
  struct Sort {
    // The kind follows the declared type: 1 for integer types, 2 for real ones and 3 for the rest.
    // NUMERIC falls under 3 here, in line with its "text" field type above.
    const char* column;
    int64_t kind;
  } sorts[] = {{"b", 1}, {"f", 2}, {"l", 3}, {"n", 3}};
  for (const Sort& s : sorts) {
    DbbTableSource_SortByColumn(ts, ColumnNamed(ts, s.column).Index, 2);
    EXPECT_EQ(ts->Found->Definition().sortKeyKind, s.kind) << s.column;
    EXPECT_EQ(U8(ts->Found->Definition().sortColumn), s.column);
  }
  // Index -1 clears the sort: the column name becomes empty and the kind goes back to 3, rather
  // than keeping the value of the last sorted column.
  DbbTableSource_SortByColumn(ts, -1, 0);
  EXPECT_EQ(ts->Found->Definition().sortColumn, u"");
  EXPECT_EQ(ts->Found->Definition().sortKeyKind, 3);
  DbbTableSource_SortByColumn(ts, 99, 1);  // out of range: nothing
  EXPECT_EQ(DbbTableSource_SortColumn(ts), -1);
}

// Covers two things the schema alone decides: a generated column is shown but cannot be edited,
// and a table without rowids is refused with a message instead of being loaded.
TEST_F(TableSourceTest, GeneratedColumnsAndTablesWithoutRowid) {
  sqlite3* db = Open(
      "CREATE TABLE g (a REAL, b REAL, total REAL GENERATED ALWAYS AS (a * b) VIRTUAL);"
      "CREATE TABLE kv (k TEXT PRIMARY KEY, v) WITHOUT ROWID; INSERT INTO kv VALUES ('x', 1);");
  DbbTableSource* ts = Source(u"g");
  EXPECT_EQ(ColumnNamed(ts, "total").IsGenerated, 1);
  EXPECT_EQ(U8(ColumnNamed(ts, "total").GenerationType), "VIRTUAL");
  // Table g has no rows, yet row 0 answers 0 for the generated column and 1 for a plain one, so
  // the difference comes from the column and not from the row.
  EXPECT_EQ(DbbTableSource_IsCellEditable(ts, 0, 2), 0);
  EXPECT_EQ(DbbTableSource_IsCellEditable(ts, 0, 0), 1);

  DbbTableSource* kv = Source(u"kv");
  // kv does hold a row, so these zeros mean the table was refused, not that it is empty. The
  // source object itself still exists and carries the error text.
  EXPECT_EQ(DbbTableSource_ColumnCount(kv), 0);
  EXPECT_EQ(DbbTableSource_RowCount(kv), 0);
  EXPECT_EQ(U8(DbbTableSource_LastErrorText(kv)),
            "Table 'kv' is a WITHOUT ROWID table: DB Builder finds and edits rows by their rowid, so it cannot show "
            "this table.");
  (void)db;
}

// CHECK expressions are taken from the text of the CREATE statement. The test goes from the whole
// statement, through single definitions handed to the parser, to the CheckExpr that ends up on
// each column.
TEST_F(TableSourceTest, CheckTextsFromTheCreateStatement) {
  // The same table twice, differing in white space. The second form puts newlines, a tab and a
  // CRLF between the tokens, including between CHECK and its parenthesis, and must give identical
  // results.
  const char* creates[] = {
      "CREATE TABLE t (a INTEGER CHECK (a > 0), b TEXT, CHECK (a < 10 AND b <> 'x'))",
      "CREATE TABLE t (\n  a INTEGER\n\tCHECK (a > 0),\r\n  b TEXT,\n  CHECK\n(a < 10 AND b <> 'x')\n)",
  };
  for (const char* create : creates) {
    Open(std::string(create) + ";");
    std::map<std::u16string, std::u16string> checks;
    DbbTableSource_ReadCheckConstraints(File().db, u"t", checks);
    EXPECT_EQ(checks.size(), 2u) << create;
    EXPECT_EQ(U8(checks[u"a"]), "a > 0") << create;
    // A table-level check has no column to be filed under, so it gets a numbered key. The number
    // matches the entries already in the map: 1 here, after the check of column a, and 0 in the
    // cases below, where each definition starts with an empty map.
    EXPECT_EQ(U8(checks[u"__table_check_1"]), "a < 10 AND b <> 'x'") << create;
    DbbTableSource* ts = Source(u"t");
    // A column's own check comes first, and the table check is joined to it with "; " because it
    // mentions the column. b has no check of its own but is named in the table check, so it gets
    // that text alone.
    EXPECT_EQ(U8(ColumnNamed(ts, "a").CheckExpr), "a > 0; a < 10 AND b <> 'x'") << create;
    EXPECT_EQ(U8(ColumnNamed(ts, "b").CheckExpr), "a < 10 AND b <> 'x'") << create;
    // The source goes before the next round opens another database, and Forget keeps the fixture
    // from holding on to the freed pointer.
    DbbTableSource_Free(ts);
    Forget(ts);
  }

  // An empty key means that no check may be found. RECHECK_FLAG and UNCHECKED contain the letters
  // of CHECK inside a longer word and must not match. Brackets are stripped from a name used as
  // the key, while quotes inside the expression stay. When the closing parenthesis is missing, the
  // rest of the text is taken as the expression.
  struct Case {
    const char16_t* definition;
    const char* key;
    const char* expr;
  } cases[] = {
      {u"s TEXT DEFAULT 'a,b' CHECK (s <> 'a,b')", "s", "s <> 'a,b'"},
      {u"[my col] INTEGER CHECK(\"my col\" IN (1, (2)))", "my col", "\"my col\" IN (1, (2))"},
      {u"\"q\"\"\" TEXT", "", ""},
      {u"CONSTRAINT ck CHECK (x > 0)", "__table_check_0", "x > 0"},
      {u"constraint\nck\ncheck\n(y > 1)", "__table_check_0", "y > 1"},
      {u"RECHECK_FLAG INTEGER", "", ""},
      {u"x INTEGER UNCHECKED", "", ""},
      {u"z INTEGER CHECK(z IS NOT NULL", "z", "z IS NOT NULL"},
  };
  for (const Case& c : cases) {
    std::map<std::u16string, std::u16string> checks;
    DbbTableSource_ParseCheckDefinition(c.definition, checks);
    if (!*c.key) {
      EXPECT_TRUE(checks.empty()) << U8(c.definition);
      continue;
    }
    // operator[] yields an empty text for a missing key, so a check filed under the wrong name
    // fails this comparison as well.
    EXPECT_EQ(U8(checks[U16(c.key)]), c.expr) << U8(c.definition);
  }
  // The commas inside the quoted default and the parentheses do not split the definitions.
  Open("CREATE TABLE u (s TEXT DEFAULT 'a,b' CHECK (s <> 'a,b'), [my col] INT CHECK ([my col] IN (1, 2)));");
  DbbTableSource* u = Source(u"u");
  EXPECT_EQ(U8(ColumnNamed(u, "s").CheckExpr), "s <> 'a,b'");
  EXPECT_EQ(U8(ColumnNamed(u, "my col").CheckExpr), "[my col] IN (1, 2)");
}

// Follows one layout through moves, widths and hidden columns, then into a clone, and finally back
// to the defaults by a reload. The steps build on each other, so the expected orders depend on the
// calls before them.
TEST_F(TableSourceTest, ColumnLayout) {
  Open("CREATE TABLE t (c0, c1, c2, c3, c4, c5); INSERT INTO t VALUES (1, 2, 3, 4, 5, 6);");
  DbbTableSource* ts = Source(u"t");
  const int64_t before = DbbTableSource_ViewVersion(ts);
  // Both arguments are display positions. Taking the entry at 4 out of 0 1 2 3 4 5 and putting it
  // in at 1 gives 0 4 1 2 3 5; the move from 1 to 4 further down undoes exactly that.
  DbbTableSource_MoveColumn(ts, 4, 1);
  EXPECT_EQ(ts->DisplayOrder, (std::vector<int64_t>{0, 4, 1, 2, 3, 5}));
  EXPECT_GT(DbbTableSource_ViewVersion(ts), before);
  EXPECT_EQ(DbbTableSource_ColumnAtDisplay(ts, 1), 4);
  // A position past the end is answered with the position itself, not with -1.
  EXPECT_EQ(DbbTableSource_ColumnAtDisplay(ts, 9), 9);
  DbbTableSource_MoveColumn(ts, 1, 4);
  EXPECT_EQ(ts->DisplayOrder, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
  DbbTableSource_MoveColumn(ts, 0, 6);  // out of range: nothing
  EXPECT_EQ(ts->DisplayOrder[0], 0);

  const int64_t widthVersion = DbbTableSource_ViewVersion(ts);
  DbbTableSource_SetColumnWidth(ts, 2, 5);
  // The requested width of 5 is raised to the minimum of 20.
  EXPECT_EQ(ts->Columns[2].Width, 20);
  DbbTableSource_SetColumnWidth(ts, 3, 333);
  EXPECT_EQ(ts->Columns[3].Width, 333);
  // Unlike a move, a change of width leaves the view version alone, so code that watches the
  // version gets no signal from it.
  EXPECT_EQ(DbbTableSource_ViewVersion(ts), widthVersion);

  DbbTableSource_SetColumnHidden(ts, 1, 1);
  DbbTableSource_SetColumnHidden(ts, 2, 1);
  // With 1 and 2 hidden, the step from 0 lands on 3, and the step back from 3 lands on 0.
  EXPECT_EQ(DbbTableSource_NextVisibleColumn(ts, 0), 3);
  EXPECT_EQ(DbbTableSource_PrevVisibleColumn(ts, 3), 0);
  DbbTableSource_SetColumnHidden(ts, 5, 1);
  DbbTableSource_SetColumnHidden(ts, 4, 1);
  EXPECT_EQ(DbbTableSource_NextVisibleColumn(ts, 3), -1);
  EXPECT_EQ(DbbTableSource_PrevVisibleColumn(ts, 0), -1);
  EXPECT_EQ(DbbTableSource_NextVisibleColumn(ts, 42), -1);
  EXPECT_EQ(DbbTableSource_NextVisibleColumn(ts, -1), 0) << "after -1: the first visible column";
  DbbTableSource_SetColumnHidden(ts, 4, 0);
  // Hiding is recorded twice, in the HiddenColumns set and in the column's Hidden flag, and
  // showing a column again must clear both.
  EXPECT_EQ(ts->HiddenColumns.count(4), 0u);
  EXPECT_EQ(ts->Columns[4].Hidden, 0);
  DbbTableSource_MoveColumn(ts, 5, 0);

  // A clone keeps the layout and outlives its source.
  DbbTableSource* clone = DbbTableSource_Clone(ts);
  ASSERT_TRUE(clone);
  // The source is freed before the clone is examined, so the checks that follow would expose any
  // state the two still shared.
  DbbTableSource_Free(ts);
  Forget(ts);
  EXPECT_EQ(clone->DisplayOrder, (std::vector<int64_t>{5, 0, 1, 2, 3, 4}));
  EXPECT_EQ(clone->Columns[2].Width, 20);
  // Columns 1, 2 and 5 are still hidden; 4 was shown again above.
  EXPECT_EQ(clone->HiddenColumns.size(), 3u);
  EXPECT_EQ(clone->CacheStart, -1);
  EXPECT_TRUE(clone->StagedValues.empty());
  // Cells are addressed by column index, not by display position. Column 3 holds 4, whereas the
  // column shown at position 3 is now column 2, which holds 3.
  EXPECT_EQ(U8(DbbTableSource_CellText(clone, 0, 3)), "4");
  // Reloading puts the layout back.
  DbbTableSource_Reload(clone);
  EXPECT_EQ(clone->DisplayOrder, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(clone->HiddenColumns.empty());
  for (const DbbColumn& c : clone->Columns) {
    EXPECT_EQ(c.Width, 140);
    EXPECT_EQ(c.Hidden, 0);
  }
  // The clone did not come from Source, so the test frees it itself.
  DbbTableSource_Free(clone);
}

// Walks the found set of one source through find, omit, show all, sort and recount, with expected
// rowids that follow from k being x % 5 over ids 1 to 50.
TEST_F(TableSourceTest, TablesCountsAndTheFoundSet) {
  sqlite3* db = Open(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER);"
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50) INSERT INTO t SELECT x, x % 5 "
      "FROM c; CREATE TABLE other (a, b, c); INSERT INTO other VALUES (1, 2, 3);");
  // A null database gives no source at all, while an empty table name gives a working source
  // without columns or a found set, on which a find does nothing.
  EXPECT_EQ(DbbTableSource_New(nullptr, u"t"), nullptr);
  DbbTableSource* none = Source(u"");
  EXPECT_EQ(DbbTableSource_ColumnCount(none), 0);
  EXPECT_EQ(DbbTableSource_FoundSet(none), nullptr);
  DbbTableSource_Find(none, u"1 = 1", {});
  EXPECT_EQ(DbbTableSource_RowCount(none), 0);
  EXPECT_EQ(DbbTableSource_ReloadColumns(none), 0);
  // Given a table later, it reads the table in its natural order.
  EXPECT_EQ(DbbTableSource_SetTable(none, u"other"), 1);
  EXPECT_EQ(DbbTableSource_RowCount(none), 1);
  EXPECT_EQ(U8(DbbTableSource_CellText(none, 0, 2)), "3");
  EXPECT_EQ(DbbTableSource_RowIdAt(none, 0), 1);

  DbbTableSource* ts = Source(u"t");
  EXPECT_EQ(DbbTableSource_Database(ts), db);
  EXPECT_EQ(DbbTableSource_RowCount(ts), 50);
  SqlParam three;
  three.kind = 1;
  three.intValue = 3;
  // k = 3 holds for ids 3, 8, 13 and so on up to 48, which makes 10 rows. The total stays at 50
  // because it ignores the find.
  DbbTableSource_Find(ts, u"k = ?", {three});
  EXPECT_EQ(DbbTableSource_RowCount(ts), 10);
  EXPECT_EQ(DbbTableSource_TotalRowCount(ts), 50);
  EXPECT_EQ(DbbTableSource_IsFiltered(ts), 1);
  DbbTableSource_OmitRow(ts, 0);
  // The second argument is the first row and the third a count. Omitting row 0 removed id 3, and
  // this removes 8 and 13, so 7 rows are left and the first is 18.
  DbbTableSource_OmitRows(ts, 0, 2);
  EXPECT_EQ(DbbTableSource_RowCount(ts), 7);
  EXPECT_EQ(DbbTableSource_RowIdAt(ts, 0), 18);
  DbbTableSource_ShowAll(ts);
  EXPECT_EQ(DbbTableSource_RowCount(ts), 50);
  DbbTableSource_SortByColumn(ts, 0, 2);
  EXPECT_EQ(DbbTableSource_RowIdAt(ts, 0), 50);
  // The rowid is added as a last term in the same direction, which gives rows with equal values a
  // fixed order.
  EXPECT_EQ(U8(DbbTableSource_OrderText(ts)), "\"id\" DESC, rowid DESC");
  DbbTableSource_SetOrderText(ts, u"k DESC, id");
  // The given text is parsed and written back with quoted names and explicit directions. An order
  // of two terms is not a sort by one column, hence -1. The largest k is 4, and the smallest id
  // that has it is 4.
  EXPECT_EQ(DbbTableSource_SortColumn(ts), -1);
  EXPECT_EQ(U8(DbbTableSource_OrderText(ts)), "\"k\" DESC, \"id\" ASC");
  EXPECT_EQ(DbbTableSource_RowIdAt(ts, 0), 4);

  // A count changed behind the source's back is seen after a recount.
  DbExec(db, u"DELETE FROM t WHERE id > 40;");
  EXPECT_EQ(DbbTableSource_RowCount(ts), 50);
  DbbTableSource_Recount(ts);
  EXPECT_EQ(DbbTableSource_RowCount(ts), 40);

  // The pending new row counts in both counts.
  ts->NewRowPending = 1;
  EXPECT_EQ(DbbTableSource_RowCount(ts), 41);
  EXPECT_EQ(DbbTableSource_TotalRowCount(ts), 41);
  // The pending row sits after the 40 stored ones, at index 40, and has no rowid yet, which is
  // reported as -1.
  EXPECT_EQ(DbbTableSource_RowIdAt(ts, 40), -1);
  ts->NewRowPending = 0;

  // Switching the table drops the sort and loads the other columns.
  EXPECT_EQ(DbbTableSource_SetTable(ts, u"other"), 1);
  EXPECT_EQ(DbbTableSource_ColumnCount(ts), 3);
  EXPECT_EQ(DbbTableSource_RowCount(ts), 1);
  EXPECT_EQ(DbbTableSource_SortColumn(ts), -1);
  // Switching to a table that does not exist fails and also leaves the source without columns; it
  // does not stay on the previous table.
  EXPECT_EQ(DbbTableSource_SetTable(ts, u"missing"), 0);
  EXPECT_EQ(DbbTableSource_ColumnCount(ts), 0);
}

// Staged edits are kept by rowid: a switch with any of them (or a pending new row) would put
// them into another table's rows, so it is refused.
TEST_F(TableSourceTest, SwitchingTablesWithUnsavedChangesIsRefused) {
  Open("CREATE TABLE t (a); INSERT INTO t VALUES (1); CREATE TABLE u (b); INSERT INTO u VALUES (2);");
  DbbTableSource* ts = Source(u"t");
  // The key is the rowid and the column index. Since table u also has a rowid 1, the edit would
  // fit a row there just as well.
  ts->StagedValues[{1, 0}] = u"9";
  EXPECT_EQ(DbbTableSource_SetTable(ts, u"u"), 0);
  EXPECT_EQ(U8(DbbTableSource_LastErrorText(ts)), "Save or discard the changes to table t first.");
  EXPECT_EQ(U8(DbbTableSource_TableName(ts)), "t");
  // The staged 9 is shown in place of the stored 1, so the refused switch has kept both the table
  // and the edit.
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 0, 0)), "9");
  ts->StagedValues.clear();
  // With no staged edits left, the pending row must be enough to block the switch by itself.
  ts->NewRowPending = 1;
  EXPECT_EQ(DbbTableSource_SetTable(ts, u"u"), 0);
  ts->NewRowPending = 0;
  EXPECT_EQ(DbbTableSource_SetTable(ts, u"u"), 1);
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 0, 0)), "2");
}

// With a null source, counts answer 0, lookups of a row or column answer -1, and pointers come
// back null. ColumnAtDisplay returns the position it was given, as it does for a position out of
// range, and SetCell still fills in its message.
TEST(TableSourceNull, NeutralAnswers) {
  DbbTableSource* ts = nullptr;
  EXPECT_EQ(DbbTableSource_RowCount(ts), 0);
  EXPECT_EQ(DbbTableSource_EditRow(ts), -1);
  EXPECT_EQ(DbbTableSource_SortColumn(ts), -1);
  EXPECT_EQ(DbbTableSource_NextVisibleColumn(ts, 0), -1);
  EXPECT_EQ(DbbTableSource_PrevVisibleColumn(ts, 0), -1);
  EXPECT_EQ(DbbTableSource_ColumnAtDisplay(ts, 7), 7);
  EXPECT_EQ(DbbTableSource_CellText(ts, 0, 0), u"");
  EXPECT_EQ(DbbTableSource_FoundSet(ts), nullptr);
  EXPECT_EQ(DbbTableSource_Clone(ts), nullptr);
  std::u16string message;
  EXPECT_EQ(DbbTableSource_SetCell(ts, 0, 0, u"x", &message), 0);
  EXPECT_EQ(U8(message), "Invalid cell index");
  DbbTableSource_Free(ts);
}
