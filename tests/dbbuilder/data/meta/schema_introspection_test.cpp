#include "dbbuilder/data/meta/schema_introspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "dbb_test_files.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/meta/schema_read_cache.h"
#include "statement_trace.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// Finds a column by its exact name, case included. The reference points into the caller's vector,
// so it must not be used after that vector is refilled. A missing name is recorded with
// ADD_FAILURE, since a fatal assertion cannot be used in a function that returns a value, and the
// static empty column gives the caller something valid to refer to.
const DbbColumnInfo& Column(const std::vector<DbbColumnInfo>& columns, const std::string& name) {
  for (const DbbColumnInfo& c : columns)
    if (U8(c.name) == name) return c;
  static DbbColumnInfo none;
  ADD_FAILURE() << "no column " << name;
  return none;
}

}  // namespace

TEST(SchemaIntrospection, ColumnsJoinThePragmaWithTheFieldRows) {
  TestDb f(
      "CREATE TABLE item (id INTEGER PRIMARY KEY, name varchar(20) NOT NULL DEFAULT 'x', price real, qty int, "
      "total REAL GENERATED ALWAYS AS (price * qty) VIRTUAL, stamp TEXT GENERATED ALWAYS AS (name || '!') STORED, "
      "note);");
  // A calculation the file's metadata knows, its kind written in lower case.
  DbExec(f.db,
         u"INSERT INTO _dbb_fields (field_id, table_name, column_name, calculation_expr, generation_type) VALUES "
         u"('fld_q', 'item', 'QTY', 'price * 2', 'stored');");
  std::vector<DbbColumnInfo> columns;
  ASSERT_EQ(DBB_LoadTableColumns(f.db, u"item", columns), 1);
  ASSERT_EQ(columns.size(), 7u);
  const DbbColumnInfo& id = Column(columns, "id");
  EXPECT_EQ(id.pk, 1);
  EXPECT_EQ(id.pk_loaded, 1);
  const DbbColumnInfo& name = Column(columns, "name");
  // The declared varchar(20) comes back in upper case, so callers can compare types without regard
  // to how the table was written.
  EXPECT_EQ(U8(name.type), "VARCHAR(20)");
  EXPECT_EQ(name.notnull, 1);
  EXPECT_EQ(name.has_default, 1);
  // The default is kept as SQL text, so a string default still carries its quotes.
  EXPECT_EQ(U8(name.dflt_value), "'x'");
  EXPECT_EQ(Column(columns, "note").type, u"");
  EXPECT_EQ(Column(columns, "note").has_default, 0);
  EXPECT_EQ(Column(columns, "total").is_generated, 1);
  EXPECT_EQ(U8(Column(columns, "total").generated_type), "VIRTUAL");
  EXPECT_EQ(Column(columns, "total").generated_expr, u"");
  EXPECT_EQ(U8(Column(columns, "stamp").generated_type), "STORED");
  // The metadata marks a plain column generated; its name matched without regard to case.
  EXPECT_EQ(Column(columns, "qty").is_generated, 1);
  EXPECT_EQ(U8(Column(columns, "qty").generated_type), "STORED");
  EXPECT_EQ(U8(Column(columns, "qty").generated_expr), "price * 2");
  EXPECT_EQ(Column(columns, "price").is_generated, 0);

  // The read wrote nothing: only QTY's own row (which serves qty) gives an id.
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_fields WHERE table_name = 'item';"), 1);
  EXPECT_EQ(U8(Column(columns, "qty").field_id), "fld_q");
  EXPECT_EQ(Column(columns, "name").field_id, u"");
  // Made on request: every column has a field row now, one each.
  EXPECT_EQ(DBB_EnsureFieldIds(f.db, u"item", columns), 1);
  // One row was there and six are added. An eighth would mean that QTY and qty had been taken for
  // two columns.
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_fields WHERE table_name = 'item';"), 7);
  EXPECT_EQ(U8(Column(columns, "qty").field_id), "fld_q");
  for (const DbbColumnInfo& c : columns) EXPECT_FALSE(c.field_id.empty()) << U8(c.name);
  std::vector<DbbColumnInfo> again;
  DBB_LoadTableColumns(f.db, u"item", again);
  // The fresh read takes its id from the file, so equality shows that the ids put into the vector
  // were also stored.
  EXPECT_EQ(again[1].field_id, columns[1].field_id);

  // The vector still holds seven columns here; a load that finds no table has to empty it rather
  // than leave the old list behind.
  EXPECT_EQ(DBB_LoadTableColumns(f.db, u"missing", columns), 0);
  EXPECT_TRUE(columns.empty());
  EXPECT_EQ(DBB_LoadTableColumns(nullptr, u"item", columns), 0);
  EXPECT_EQ(DBB_LoadTableColumns(f.db, u"", columns), 0);
}

// The field rows of every table read in one pass give each table the columns its own read gives:
// table names in any case, a column's first row giving its id, calculations, no rows at all.
TEST(SchemaIntrospection, FieldRowsReadOnceJoinAsEachTablesOwnRead) {
  TestDb f(
      "CREATE TABLE Item (id INTEGER PRIMARY KEY, qty int, total REAL GENERATED ALWAYS AS (qty * 2) VIRTUAL);"
      "CREATE TABLE bare (a, b);"
      "CREATE TABLE \"ÄÖ\" (x);");
  DbExec(f.db,
         u"INSERT INTO _dbb_fields (field_id, table_name, column_name, calculation_expr, generation_type) VALUES "
         u"('fld_1', 'ITEM', 'QTY', '', ''), ('fld_2', 'item', 'qty', 'id + 1', 'stored'), "
         u"('fld_3', 'iTeM', 'id', '', ''), ('fld_4', 'äö', 'x', '', ''), ('fld_5', 'ÄÖ', 'X', '', ''), "
         u"('fld_6', 'other', 'id', '', '');");
  DbbFieldRows rows;
  DBB_LoadAllFieldRows(f.db, rows);
  // The names cover a table whose rows are spelled in several cases, one without rows, one with
  // letters outside ASCII, and one that does not exist.
  for (const std::u16string table : {u"Item", u"bare", u"ÄÖ", u"missing"}) {
    std::vector<DbbColumnInfo> own, joined;
    const int ownResult = DBB_LoadTableColumns(f.db, table, own);
    EXPECT_EQ(DBB_LoadTableColumns(f.db, table, rows, joined), ownResult) << U8(table);
    ASSERT_EQ(joined.size(), own.size()) << U8(table);
    for (size_t i = 0; i < own.size(); ++i) {
      EXPECT_EQ(joined[i].name, own[i].name);
      EXPECT_EQ(joined[i].field_id, own[i].field_id) << U8(table) << "." << U8(own[i].name);
      EXPECT_EQ(joined[i].is_generated, own[i].is_generated);
      EXPECT_EQ(joined[i].generated_expr, own[i].generated_expr);
      EXPECT_EQ(joined[i].generated_type, own[i].generated_type);
      EXPECT_EQ(joined[i].pk, own[i].pk);
    }
  }
  std::vector<DbbColumnInfo> item;
  DBB_LoadTableColumns(f.db, u"Item", rows, item);
  ASSERT_EQ(item.size(), 3u);
  // The two rows for qty each give a part: the id comes from the first, fld_1, while the
  // calculation and its kind come from fld_2, because the first row has none.
  EXPECT_EQ(U8(item[1].field_id), "fld_1");
  EXPECT_EQ(U8(item[1].generated_type), "STORED");
  std::vector<DbbColumnInfo> accented;
  // The row for the lower-case name, fld_4, was inserted earlier and would win if the accented
  // letters were folded.
  DBB_LoadTableColumns(f.db, u"ÄÖ", rows, accented);
  ASSERT_EQ(accented.size(), 1u);
  EXPECT_EQ(U8(accented[0].field_id), "fld_5");  // only ASCII letters match in either case
}

// Looking at a table changes nothing in the file: not through a writable connection, and a file
// opened read-only gives its columns with the field ids it has.
TEST(SchemaIntrospection, ReadingColumnsWritesNothing) {
  TestDb f("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT);");
  DbExec(f.db, u"INSERT INTO _dbb_fields (field_id, table_name, column_name) VALUES ('fld_b', 't', 'b');");
  // This counter grows with each row inserted, updated or deleted on the connection, so even
  // rewriting a row with the same values would show.
  const int before = sqlite3_total_changes(f.db);
  std::vector<DbbColumnInfo> columns;
  ASSERT_EQ(DBB_LoadTableColumns(f.db, u"t", columns), 1);
  EXPECT_EQ(DBB_IsKeyOrUniqueColumn(f.db, u"t", u"a"), 1);
  EXPECT_EQ(sqlite3_total_changes(f.db), before);
  // The connection is closed before the bytes are taken, so the comparison below is against the
  // file at rest.
  f.Close();

  const std::string bytes = ReadAll(f.path);
  ASSERT_EQ(chmod(f.path.c_str(), 0444), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(DbOpen(U16(f.path), true, &db), 0);
  ASSERT_EQ(DBB_LoadTableColumns(db, u"t", columns), 1);
  ASSERT_EQ(columns.size(), 2u);
  // Column a has no field row, and the load leaves its id empty instead of making one.
  EXPECT_EQ(columns[0].field_id, u"");
  EXPECT_EQ(U8(columns[1].field_id), "fld_b");
  EXPECT_EQ(sqlite3_total_changes(db), 0);
  DbClose(db);
  EXPECT_EQ(ReadAll(f.path), bytes);
  chmod(f.path.c_str(), 0644);
}

TEST(SchemaIntrospection, KeysAndUniqueColumns) {
  TestDb f(
      "CREATE TABLE p (a INTEGER, b TEXT, c TEXT NOT NULL, d TEXT, e TEXT UNIQUE, PRIMARY KEY (a, b));"
      "CREATE UNIQUE INDEX p_cd ON p (c, \"d\");");
  struct Case {
    const char16_t* column;
    int expected;
  } cases[] = {{u"a", 1}, {u"B", 1}, {u"c", 1}, {u"D", 1}, {u"e", 1}, {u"missing", 0}};
  // A column counts when it is any part of a primary key or unique index, even if it is not unique
  // alone: a and b share the key, c and d share p_cd.
  for (const Case& c : cases) EXPECT_EQ(DBB_IsKeyOrUniqueColumn(f.db, u"p", c.column), c.expected) << U8(c.column);
  DbExec(f.db, u"CREATE TABLE r (n TEXT NOT NULL, m TEXT);");
  // NOT NULL on its own does not make a column a key.
  EXPECT_EQ(DBB_IsKeyOrUniqueColumn(f.db, u"r", u"n"), 0);
  EXPECT_EQ(DBB_IsKeyOrUniqueColumn(nullptr, u"p", u"a"), 0);
  EXPECT_EQ(DBB_IsKeyOrUniqueColumn(f.db, u"p", u""), 0);

  std::vector<DbbColumnInfo> columns;
  DBB_LoadTableColumns(f.db, u"p", columns);
  EXPECT_EQ(DBB_IsPrimaryKeyColumn(columns, u"A"), 1);
  // This check looks at the primary key only, so c fails it although its unique index satisfied
  // the check above.
  EXPECT_EQ(DBB_IsPrimaryKeyColumn(columns, u"c"), 0);
}

// Inside a read cache every table's column list and foreign key list are read once and answer
// as the library does: keys and unique columns, missing tables, names in the case they were asked.
TEST(SchemaIntrospection, AReadCacheAsksEachTableOnceAndAnswersTheSame) {
  TestDb f(
      "CREATE TABLE p (a INTEGER, b TEXT, c TEXT NOT NULL, d TEXT, e TEXT UNIQUE, PRIMARY KEY (a, b));"
      "CREATE UNIQUE INDEX p_cd ON p (c, \"d\");"
      "CREATE TABLE k (id INTEGER PRIMARY KEY, pa INTEGER, pb TEXT, q INTEGER REFERENCES p (e) ON DELETE CASCADE, "
      "FOREIGN KEY (pa, pb) REFERENCES p (a, b));");
  const std::u16string tables[] = {u"p", u"k", u"K", u"missing"};
  const std::u16string columns[] = {u"a", u"B", u"c", u"D", u"e", u"id", u"pa", u"q", u"missing"};
  // Everything one table answers, flattened to plain values so that a cached run can be compared
  // with an uncached one.
  struct Read {
    std::vector<std::u16string> names, types;
    std::vector<int64_t> keys;
    std::vector<std::u16string> fks;
    std::vector<int> uniques;
    int columnsResult = 0, fksResult = 0;
  };
  const auto read = [&](const std::u16string& table) {
    Read r;
    std::vector<DbbColumnInfo> cs;
    r.columnsResult = DBB_LoadTableColumns(f.db, table, cs);
    for (const DbbColumnInfo& c : cs) {
      r.names.push_back(c.name);
      r.types.push_back(c.type);
      r.keys.push_back(c.pk);
    }
    const auto text = [](const DbbForeignKeyInfo& fk) {
      return fk.table + u"." + fk.from + u">" + fk.to + u" " + fk.on_delete;
    };
    // The list given in place (asked first: in a scope it is the one read and kept) and the copy.
    std::vector<DbbForeignKeyInfo> storage;
    std::vector<std::u16string> inPlace;
    // The returned list may be the storage vector itself or one kept by the cache, so storage has
    // to outlive the loop.
    for (const DbbForeignKeyInfo& fk : DBB_ForeignKeysOf(f.db, table, storage)) inPlace.push_back(text(fk));
    std::vector<DbbForeignKeyInfo> fks;
    r.fksResult = DBB_LoadForeignKeys(f.db, table, fks);
    for (const DbbForeignKeyInfo& fk : fks) r.fks.push_back(text(fk));
    EXPECT_EQ(inPlace, r.fks) << U8(table);
    for (const std::u16string& column : columns) r.uniques.push_back(DBB_IsKeyOrUniqueColumn(f.db, table, column));
    return r;
  };
  std::vector<Read> plain;
  // These answers are taken before any cache exists and serve as the expected values below.
  for (const std::u16string& table : tables) plain.push_back(read(table));
  // The five ones are p's own columns; id, pa and q belong to k, and the last name exists nowhere.
  EXPECT_EQ(plain[0].uniques, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0}));
  // Entries are counted per column: two for the key (pa, pb) and one for q.
  EXPECT_EQ(plain[1].fks.size(), 3u);

  // Tracing starts after the plain reads, so their statements do not enter the counts.
  Trace trace(f.db);
  {
    DbbSchemaReadCache cache(f.db);
    EXPECT_EQ(DbbSchemaReadCache::For(f.db), &cache);
    EXPECT_EQ(DbbSchemaReadCache::For(nullptr), nullptr);
    std::vector<DbbForeignKeyInfo> first, second;
    // Two different vectors are passed, yet both calls return the same address.
    EXPECT_EQ(&DBB_ForeignKeysOf(f.db, u"k", first), &DBB_ForeignKeysOf(f.db, u"k", second));  // the scope's own
    // The second round repeats each question when its answer is already held.
    for (int round = 0; round < 2; ++round)
      for (size_t i = 0; i < std::size(tables); ++i) {
        const Read cached = read(tables[i]);
        EXPECT_EQ(cached.names, plain[i].names) << U8(tables[i]);
        EXPECT_EQ(cached.types, plain[i].types) << U8(tables[i]);
        EXPECT_EQ(cached.keys, plain[i].keys) << U8(tables[i]);
        EXPECT_EQ(cached.fks, plain[i].fks) << U8(tables[i]);
        EXPECT_EQ(cached.uniques, plain[i].uniques) << U8(tables[i]);
        EXPECT_EQ(cached.columnsResult, plain[i].columnsResult) << U8(tables[i]);
        EXPECT_EQ(cached.fksResult, plain[i].fksResult) << U8(tables[i]);
      }
  }
  const auto count = [&](const std::string& start) {
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    return std::count_if(trace.statements.begin(), trace.statements.end(),
                         [&](const std::string& s) { return s.rfind(start, 0) == 0; });
  };
  // Once per name as asked ("k" and "K" apart), over both rounds and every question.
  EXPECT_EQ(count("PRAGMA table_xinfo"), 4);
  // The unknown table is one of the four, so an empty answer is kept too and not asked for again.
  EXPECT_EQ(count("PRAGMA foreign_key_list"), 4);
  EXPECT_EQ(DbbSchemaReadCache::For(f.db), nullptr);
  std::vector<DbbForeignKeyInfo> fks;
  DBB_LoadForeignKeys(f.db, u"k", fks);
  EXPECT_EQ(count("PRAGMA foreign_key_list"), 5);  // the scope is over: the library answers again
}

TEST(SchemaIntrospection, ForeignKeysAsThePragmaGivesThem) {
  TestDb f(
      "CREATE TABLE parent (id INTEGER PRIMARY KEY, k1, k2, UNIQUE (k1, k2));"
      "CREATE TABLE child (pid INTEGER REFERENCES parent ON DELETE CASCADE, a, b, "
      "FOREIGN KEY (a, b) REFERENCES parent (k1, k2) ON UPDATE SET NULL);"
      "CREATE TABLE lone (x);");
  std::vector<DbbForeignKeyInfo> fks;
  ASSERT_EQ(DBB_LoadForeignKeys(f.db, u"child", fks), 1);
  ASSERT_EQ(fks.size(), 3u);
  int multi = 0, single = 0;
  for (const DbbForeignKeyInfo& fk : fks) {
    EXPECT_EQ(U8(fk.table), "parent");
    if (fk.from == u"pid") {
      ++single;
      EXPECT_EQ(fk.to, u"");  // no parent column named
      EXPECT_EQ(U8(fk.on_delete), "CASCADE");
      EXPECT_EQ(U8(fk.match), "NONE");
    } else {
      ++multi;
      EXPECT_EQ(U8(fk.on_update), "SET NULL");
      // seq is the position within one key: 0 for a, 1 for b.
      EXPECT_EQ(fk.from == u"a" ? 0 : 1, fk.seq);
    }
  }
  EXPECT_EQ(single, 1);
  EXPECT_EQ(multi, 2);
  EXPECT_EQ(DBB_LoadForeignKeys(f.db, u"lone", fks), 1);
  EXPECT_TRUE(fks.empty());
  EXPECT_EQ(DBB_LoadForeignKeys(f.db, u"no_such_table", fks), 1);
  EXPECT_TRUE(fks.empty());
  EXPECT_EQ(DBB_LoadForeignKeys(nullptr, u"child", fks), 0);
}

// A field id whose insert failed names nothing: it comes back empty, and nothing links to it.
TEST(SchemaIntrospection, FailedFieldInsertGivesNoId) {
  TestDb f("CREATE TABLE t (a, b);");
  {
    // Inserts into _dbb_fields fail only while this object lives; the inner block ends it before
    // the calls below.
    const OwnWriteFault fault(u"_dbb_fields");
    EXPECT_EQ(EnsureFieldId(f.db, u"t", u"a"), u"");
    EXPECT_EQ(DBB_GetFieldIdForColumn(f.db, u"t", u"a"), u"");
    EXPECT_EQ(DBB_GetFieldIdForColumn(f.db, u"t", u""), u"");
    EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_fields;"), 0);
  }
  // The same request now succeeds, so the earlier failure was not remembered as the column's
  // answer.
  const std::u16string id = DBB_GetFieldIdForColumn(f.db, u"t", u"a");
  EXPECT_EQ(id.substr(0, 4), u"fld_");
  // Asking in another case finds the stored row instead of adding a second one.
  EXPECT_EQ(DBB_GetFieldIdForColumn(f.db, u"T", u"A"), id);
}

TEST(SchemaIntrospection, AlterErrorSlot) {
  DBB_Alter_SetLastError(u"Failed to rebuild: x");
  EXPECT_EQ(DBB_Alter_GetLastError(), u"Failed to rebuild: x");
  // Setting an empty text clears the slot.
  DBB_Alter_SetLastError(u"");
  EXPECT_EQ(DBB_Alter_GetLastError(), u"");
}
