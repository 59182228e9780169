/*
 * Runs whole imports against real SQLite files and checks the table, the counters and the exact
 * error text afterwards. The usual path is to write a source file, read its headers, build
 * mappings from headers to table columns and pass those to DBB_ExecuteImport with a mode and key
 * columns. Saved mappings take a detour through _dbb_import_maps and are loaded again before use.
 * The failure tests share one rule: an import that returns false leaves the table as it was, which
 * is checked by comparing contents from before and after.
 */
#include "dbbuilder/data/io/record_import.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include "dbb_test_files.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/io/import_mapping.h"
#include "py_snapshot.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

const char* kTable = "imp \"people\"";
// The space and the double quotes make any statement fail that puts the table name in without
// quoting and escaping it.
const std::u16string kTableU = u"imp \"people\"";

// A table whose names hold spaces and quotes, with a currency field and a NOT NULL column.
struct ImportDb : TestDb {
  ImportDb()
      : TestDb("CREATE TABLE \"imp \"\"people\"\"\" (id INTEGER PRIMARY KEY, \"Full Name\" TEXT NOT NULL, "
               "qty INTEGER, price INTEGER, note TEXT);"
               "INSERT INTO \"imp \"\"people\"\"\" VALUES (1, 'Ann', 1, 100, 'old');") {
    // This entry makes price a currency field and gives it a label, so a "Unit Price" header finds
    // the column and "$12.34" is stored as 1234.
    DbExec(db, u"INSERT INTO _dbb_fields (field_id, table_name, column_name, widget_type, display_label) VALUES "
               u"('f_price', 'imp \"people\"', 'price', 'currency', 'Unit Price');");
  }
  // The file goes into the database's own folder, under a name the test chooses; using a name
  // again replaces the earlier content.
  std::string File(const std::string& name, const std::string& bytes) const {
    const std::string p = path.substr(0, path.rfind('/') + 1) + name;
    WriteAll(p, bytes);
    return p;
  }
  // The result has an entry for each table column, matched or not, and depends on the headers of
  // this one file, so it is built anew for each import.
  std::vector<ImportFieldMapping> Mappings(const std::string& file) const {
    std::vector<std::u16string> headers;
    DBB_ReadCsvHeaders(U16(file), &headers, u",");
    std::vector<ImportFieldMapping> m;
    DBB_BuildImportMappings(headers, db, kTableU, &m);
    return m;
  }
  bool Import(const std::string& file, int mode, std::vector<std::u16string> keys, ImportResult* r,
              ImportProgress* cancel = nullptr) const {
    auto m = Mappings(file);
    return DBB_ExecuteImport(db, kTableU, U16(file), mode, &m, keys, cancel, r, u",", u".");
  }
  // quote() keeps NULL, numbers and text apart: a missing value prints as NULL and the text 100
  // would print as '100'. The order by id makes the output comparable as one string.
  std::string Rows() const {
    std::string out;
    sqlite3_stmt* s = nullptr;
    DbPrepare(db, u"SELECT quote(id), quote(\"Full Name\"), quote(qty), quote(price), quote(note) FROM \"imp \"\"people\"\"\" ORDER BY id;", &s);
    while (DbStep(s) == SQLITE_ROW) {
      for (int i = 0; i < 5; ++i) out += (i ? "," : "") + U8(DbColumnText(s, i));
      out += "\n";
    }
    DbFinalize(s);
    return out;
  }
};

class RecordImportTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLocaleSeparators(u"", u""); }
};

}  // namespace

TEST_F(RecordImportTest, ModesAddUpdateUpsert) {
  ImportDb t;
  // The quoted comma stays inside the name and the doubled quotes become single ones. Bo's empty
  // qty and note become NULL, and his price of 3 is stored as 300.
  const std::string add = t.File("add me.csv", "Full Name,qty,Unit Price,note\n\"Smith, Al\",2,$12.34,\"a \"\"q\"\"\"\nBo,,3,\n");
  ImportResult r;
  ASSERT_TRUE(t.Import(add, kImportAdd, {}, &r)) << U8(r.error);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.total_rows, 2);
  EXPECT_EQ(t.Rows(), "1,'Ann',1,100,'old'\n2,'Smith, Al',2,1234,'a \"q\"'\n3,'Bo',NULL,300,NULL\n");

  const std::string upd = t.File("upd.csv", "id,qty,note\n1,9,new\n7,1,none\n");
  // The key "ID" finds the column id despite its case. Id 7 has no row in the table, and update
  // mode counts it as skipped instead of adding it.
  ASSERT_TRUE(t.Import(upd, kImportUpdate, {u"ID"}, &r)) << U8(r.error);
  EXPECT_EQ(r.updated, 1);
  EXPECT_EQ(r.skipped, 1);
  // Only mapped columns are written, so Ann's name and price survive an update file that holds
  // just id, qty and note.
  EXPECT_EQ(t.Rows(), "1,'Ann',9,100,'new'\n2,'Smith, Al',2,1234,'a \"q\"'\n3,'Bo',NULL,300,NULL\n");

  const std::string ups = t.File("ups.csv", "id,Full Name,qty\n2,Al,5\n9,Cy,6\n");
  // Id 2 exists and is updated, keeping its price and note; id 9 is added with NULL in the columns
  // the file lacks.
  ASSERT_TRUE(t.Import(ups, kImportUpsert, {u"id"}, &r)) << U8(r.error);
  EXPECT_EQ(r.updated, 1);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(t.Rows(),
            "1,'Ann',9,100,'new'\n2,'Al',5,1234,'a \"q\"'\n3,'Bo',NULL,300,NULL\n9,'Cy',6,NULL,NULL\n");

  // Only key columns: DO NOTHING, still counted as updated.
  DbExec(t.db, u"CREATE TABLE u (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO u VALUES (2, 'x'), (3, 'y');");
  // With id as both the only mapped column and the key, there is nothing left to set on a match,
  // and v stays out of the mapping.
  const std::string keysOnly = t.File("keys.csv", "id\n2\n3\n");
  std::vector<ImportFieldMapping> m;
  DBB_BuildImportMappings({u"id"}, t.db, u"u", &m);
  ASSERT_TRUE(DBB_ExecuteImport(t.db, u"u", U16(keysOnly), kImportUpsert, &m, {u"id"}, nullptr, &r, u",", u""))
      << U8(r.error);
  EXPECT_EQ(r.updated, 2);
  EXPECT_EQ(r.added, 0);
}

TEST_F(RecordImportTest, PreflightFindsEveryDuplicateAndMultiMatch) {
  ImportDb t;
  // The table has no unique index, so the same key pair can stand in it twice; that is what the
  // multiple-match check needs.
  DbExec(t.db, u"CREATE TABLE k (a TEXT, b TEXT);"
               u"INSERT INTO k VALUES ('x', '1'), ('x', '1');");
  // Rows are numbered from the header as 1, and the blank line takes no number. The three "y,2"
  // lines are therefore rows 3, 4 and 7, although the last one is the eighth line of the file.
  const std::string file = t.File("dup.csv", "a,b\nx,1\ny,2\n\ny,2\n , 3\n ,3\ny,2\n");
  std::vector<ImportFieldMapping> m;
  DBB_BuildImportMappings({u"a", u"b"}, t.db, u"k", &m);
  ImportResult r;
  EXPECT_FALSE(DBB_ExecuteImport(t.db, u"k", U16(file), kImportUpsert, &m, {u"a", u"b"}, nullptr, &r, u",", u""));
  EXPECT_EQ(r.error, u"Pre-flight validation failed: duplicate keys in source file or multiple matching target rows.");
  ASSERT_EQ(r.errors.size(), 3u);
  // The parts of a key are joined with U+001E in the message.
  EXPECT_EQ(r.errors[0], u"Key 'x\u001E" u"1' matches 2 existing rows in target table (must match at most 1).");
  EXPECT_EQ(r.errors[1], u"Duplicate key 'y\u001E" u"2' in import file at row 4 (first seen at row 3).");
  EXPECT_EQ(r.errors[2], u"Duplicate key 'y\u001E" u"2' in import file at row 7 (first seen at row 3).");
  // Six data rows are counted: the blank line is left out, and the rows that fail the check are
  // included.
  EXPECT_EQ(r.total_rows, 6);

  // Parameter failures, in order.
  EXPECT_FALSE(DBB_ExecuteImport(t.db, u"k", U16(file), kImportUpdate, &m, {}, nullptr, &r, u",", u""));
  EXPECT_EQ(r.error, u"Update and upsert modes require at least one match key field to be specified");
  EXPECT_FALSE(DBB_ExecuteImport(t.db, u"k", U16(file), kImportUpdate, &m, {u"zz"}, nullptr, &r, u",", u""));
  // A key must name a column that the mapping covers; the message repeats the name as it was
  // given.
  EXPECT_EQ(r.error, u"Match key field 'zz' is not mapped to any column in the source file");
  EXPECT_FALSE(DBB_ExecuteImport(t.db, u"k", U16(t.File("empty.csv", "")), 0, &m, {}, nullptr, &r, u",", u""));
  EXPECT_EQ(r.error, u"Invalid parameters or input file not found");
  // The key "q" is neither repeated nor in the table, so the pre-flight passes. The upsert then
  // fails at prepare, because SQLite accepts an ON CONFLICT target only if a unique index or
  // primary key covers it, and column a has neither.
  EXPECT_FALSE(DBB_ExecuteImport(t.db, u"k", U16(t.File("k2.csv", "a,b\nq,1\n")), kImportUpsert, &m, {u"a"}, nullptr,
                                 &r, u",", u""));
  EXPECT_EQ(r.error.substr(0, 38), u"Failed to prepare import statement: ON") << U8(r.error);
  EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM k;"), 2);
}

TEST_F(RecordImportTest, FailureAndCancelWriteNothing) {
  ImportDb t;
  const std::string before = t.Rows();
  // Data row 5 fails validation (qty is an integer column): reported as row 6.
  const std::string bad = t.File("bad.csv", "Full Name,qty\na,1\nb,2\nc,3\nd,4\ne,4.5\nf,6\n");
  ImportResult r;
  EXPECT_FALSE(t.Import(bad, kImportAdd, {}, &r));
  EXPECT_EQ(r.error, u"Validation failure on row 6: Invalid integer value '4.5' for column 'qty'.");
  // Validation stops at the first bad row, so the errors list holds one entry and not one for each
  // later row.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(t.Rows(), before);

  std::string many = "Full Name\n";
  for (int i = 0; i < 2500; ++i) many += "n" + std::to_string(i) + "\n";
  const std::string big = t.File("many.csv", many);
  ImportProgress cancel;
  // A flag raised before the call is noticed before any row is written, and the message then names
  // no row.
  cancel.cancel = 1;
  EXPECT_FALSE(t.Import(big, kImportAdd, {}, &r, &cancel));
  EXPECT_EQ(r.error, u"Import cancelled before execution");
  // Set while rows are written: the check before data row 1000 stops it.
  cancel.cancel = 0;
  // SQLite calls this hook for each inserted row, which lets the test raise the flag in the middle
  // of the import without a second thread. Ann holds id 1, so rowid 300 is data row 299. The hook
  // takes a plain function pointer, so the lambda captures nothing and gets the flag through the
  // user pointer.
  sqlite3_update_hook(
      t.db, [](void* flag, int, const char*, const char*, sqlite3_int64 rowid) {
        if (rowid == 300) static_cast<ImportProgress*>(flag)->cancel = 1;
      },
      &cancel);
  EXPECT_FALSE(t.Import(big, kImportAdd, {}, &r, &cancel));
  // The hook holds a pointer to the local cancel object, so it is taken off before further imports
  // write to the table.
  sqlite3_update_hook(t.db, nullptr, nullptr);
  // Data row 1000 is row 1001 of the file once the header is counted. The 999 rows written before
  // it are rolled back.
  EXPECT_EQ(r.error, u"Import cancelled by user at row 1001");
  EXPECT_EQ(cancel.rowsDone.load(), 999);  // the rows before the check that stopped it
  EXPECT_EQ(t.Rows(), before);
  // A row SQLite refuses (a duplicate primary key).
  EXPECT_FALSE(t.Import(t.File("pk.csv", "id,Full Name\n5,a\n1,b\n"), kImportAdd, {}, &r));
  // Row 2 (id 5) is acceptable by itself; row 3 repeats Ann's id 1. The unchanged table below
  // shows that id 5 was taken back as well.
  EXPECT_EQ(r.error.substr(0, 35), u"SQLite execution error at row 3: UN") << U8(r.error);
  EXPECT_EQ(t.Rows(), before);
}

TEST_F(RecordImportTest, JsonArrayOfObjects) {
  ImportDb t;
  // The byte-order mark and the space before the array are skipped. The second object has its
  // members in another order, so values must be matched by name and not by position.
  const std::string file =
      t.File("in.json", "\xEF\xBB\xBF [{\"Full Name\": \"J \\\"x\\\"\", \"qty\": 3, \"note\": true},"
                        " {\"qty\": null, \"Full Name\": \"K\", \"extra\": 1, \"note\": 2.5}]");
  std::vector<std::u16string> headers;
  EXPECT_EQ(DBB_ReadJsonHeaders(U16(file), &headers), 3);
  // The headers are those of the first object; "extra", which appears only in the second, is not
  // among them and is not imported.
  EXPECT_EQ(headers, (std::vector<std::u16string>{u"Full Name", u"qty", u"note"}));
  auto m = t.Mappings(file);
  ImportResult r;
  ASSERT_TRUE(DBB_ExecuteImport(t.db, kTableU, U16(file), kImportAdd, &m, {}, nullptr, &r, u",", u".")) << U8(r.error);
  // A JSON true or 2.5 lands in the TEXT column note as the text 'true' or '2.5', and a JSON null
  // becomes NULL.
  EXPECT_EQ(t.Rows(), "1,'Ann',1,100,'old'\n2,'J \"x\"',3,NULL,'true'\n3,'K',NULL,NULL,'2.5'\n");
  // The three shapes fail at different points: at the first element, after one good object, and at
  // the missing closing bracket. The message is the same each time.
  for (const char* shape : {"[1, 2]", "[{\"a\": 1}, 3]", "[{\"a\": 1}"}) {
    const std::string f = t.File("shape.json", shape);
    EXPECT_FALSE(DBB_ExecuteImport(t.db, kTableU, U16(f), kImportAdd, &m, {}, nullptr, &r, u",", u".")) << shape;
    EXPECT_EQ(r.error, u"The JSON file must hold an array of objects.") << shape;
  }
  EXPECT_EQ(DBB_ReadJsonHeaders(U16(t.File("obj.json", "{\"a\": [1]}")), &headers), 0);
  EXPECT_EQ(DBB_ReadJsonHeaders(U16(t.File("num.json", "[3]")), &headers), 0);
}

TEST_F(RecordImportTest, MappingMatchesNormalisedNamesAndLabels) {
  TestDb t("CREATE TABLE c (CustomerId INTEGER PRIMARY KEY, customer_name TEXT, cost INTEGER, CustomerID2 TEXT);");
  DbExec(t.db, u"INSERT INTO _dbb_fields (field_id, table_name, column_name, widget_type, display_label) VALUES "
               u"('f1', 'c', 'cost', 'currency', 'Unit Price');");
  // Both spellings must lead to CustomerId: case, spaces and underscores do not count when names
  // are compared.
  for (const char16_t* header : {u"Customer ID", u"customer_id"}) {
    std::vector<ImportFieldMapping> m;
    // Entries follow the order of the table's columns, and src_idx points back into the header
    // list. The header "x" matches nothing and takes no entry.
    ASSERT_EQ(DBB_BuildImportMappings({u"x", header, u"UNIT_price", u"Customer Name"}, t.db, u"c", &m), 4);
    EXPECT_EQ(m[0].src_col, header);
    EXPECT_EQ(m[0].src_idx, 1);
    // The primary key column is marked as a key without being asked for.
    EXPECT_EQ(m[0].is_key, 1);
    EXPECT_EQ(m[1].src_idx, 3);
    EXPECT_EQ(m[2].src_idx, 2);  // by its label
    EXPECT_EQ(m[2].widget_type, u"currency");
    EXPECT_EQ(m[2].field_id, u"f1");
    // CustomerID2 differs by its digit even after normalising, so it stays unmapped, which -1
    // stands for.
    EXPECT_EQ(m[3].src_idx, -1);
  }
  TestDb bare("CREATE TABLE c (a TEXT);", false);
  std::vector<ImportFieldMapping> m;
  ASSERT_EQ(DBB_BuildImportMappings({u"A"}, bare.db, u"c", &m), 1);
  // No field entry describes this column, so the widget falls back to text and the field id is
  // empty.
  EXPECT_EQ(m[0].widget_type, u"text");
  EXPECT_EQ(m[0].field_id, u"");
}

TEST_F(RecordImportTest, SavedMapsRoundTripAndStayApart) {
  // Joining table and map name with underscores gives "a_b_c" both for table a with map b_c and
  // for table a_b with map c. The names are chosen for this clash, and the distinct map_id count
  // below proves the two maps are kept apart.
  TestDb t("CREATE TABLE a (b_c TEXT, c TEXT, k TEXT); CREATE TABLE a_b (c TEXT, k TEXT);");
  std::vector<ImportFieldMapping> m;
  DBB_BuildImportMappings({u"C", u"K"}, t.db, u"a", &m);
  // Points column b_c at a header and position that the header list above does not contain, to
  // show that the map stores what it is given.
  m[0].src_col = u"old b";
  m[0].src_idx = 4;
  ASSERT_TRUE(DBB_SaveImportMap(t.db, u"a", u"b_c", m, {u" k ", u"", u"c"}, kImportUpsert));
  std::vector<ImportFieldMapping> other;
  DBB_BuildImportMappings({u"K", u"C"}, t.db, u"a_b", &other);
  // 7 is not a known mode. It is saved without complaint and comes back as kImportAdd when this
  // map is loaded below.
  ASSERT_TRUE(DBB_SaveImportMap(t.db, u"a_b", u"c", other, {}, 7));
  // An empty name saves the map as "Default". On loading, an empty name means something else: the
  // map of that table saved last.
  ASSERT_TRUE(DBB_SaveImportMap(t.db, u"a", u"", m, {u"k"}, kImportUpdate));
  ASSERT_TRUE(DBB_SaveImportMap(t.db, u"a", u"b_c", m, {u"k", u"c"}, kImportUpsert));  // replaces its row
  EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM _dbb_import_maps;"), 3);
  EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(DISTINCT map_id) FROM _dbb_import_maps;"), 3);
  EXPECT_EQ(QueryText(t.db, "SELECT map_id FROM _dbb_import_maps WHERE table_name = 'a' AND map_name = 'Default';"),
            "map_a_Default");
  EXPECT_EQ(QueryText(t.db, "SELECT column_mappings_json FROM _dbb_import_maps WHERE map_name = 'b_c';"),
            "{\"b_c\":{\"src_col\":\"old b\",\"src_idx\":4,\"field_id\":\"\"},\"c\":{\"src_col\":\"C\",\"src_idx\":0,\"field_id\":\"\"},\"k\":{\"src_col\":\"K\",\"src_idx\":1,"
                "\"field_id\":\"\"}}");

  // The map saved last, no name given; positions are found again from the header names.
  std::vector<ImportFieldMapping> back;
  std::vector<std::u16string> keys;
  int mode = -1;
  // Map b_c was saved after Default, so its keys k and c and its upsert mode come back here. The
  // list passed in is empty and is filled with an entry for each column of the table.
  ASSERT_TRUE(DBB_LoadImportMap(t.db, u"a", u"", &back, &keys, &mode));
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"k", u"c"}));
  EXPECT_EQ(mode, kImportUpsert);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].src_col, u"old b");
  // The saved position 4 does not come back; the header name does, with -1 in place of the
  // position.
  EXPECT_EQ(back[0].src_idx, -1);
  // Table a has no primary key, so this mark comes from the saved key list, which holds k and c
  // but not b_c.
  EXPECT_EQ(back[1].is_key, 1);
  EXPECT_EQ(back[0].is_key, 0);
  ASSERT_TRUE(DBB_LoadImportMap(t.db, u"a_b", u"c", &back, &keys, &mode));
  EXPECT_EQ(mode, kImportAdd);
  EXPECT_TRUE(keys.empty());
  EXPECT_FALSE(DBB_LoadImportMap(t.db, u"a", u"none", &back, &keys, &mode));

  // Plain-string members, and an unmapped member that stays unmapped.
  DbExec(t.db, u"UPDATE _dbb_import_maps SET column_mappings_json = '{\"c\":\"Header C\",\"k\":{\"src_col\":\"\","
               u"\"src_idx\":-1}}', match_key_fields = ',,k,' WHERE map_name = 'Default';");
  // Matching first gives k a source column, so the empty src_col checked below shows that loading
  // clears a match the saved map does not have.
  DBB_BuildImportMappings({u"c", u"k"}, t.db, u"a", &back);
  ASSERT_TRUE(DBB_LoadImportMap(t.db, u"a", u"Default", &back, &keys, &mode));
  EXPECT_EQ(back[1].src_col, u"Header C");
  EXPECT_EQ(back[2].src_col, u"");
  EXPECT_EQ(back[2].src_idx, -1);
  // Empty parts in the stored list ",,k," are dropped, leaving the single key k.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"k"}));
  EXPECT_EQ(mode, kImportUpdate);

  // A restored map imports a file whose columns stand in another order.
  const std::string file = t.path + ".csv";
  WriteAll(file, "C,x,K\nc1,,k1\n");
  DBB_LoadImportMap(t.db, u"a_b", u"c", &other, &keys, &mode);
  ImportResult r;
  // The mapping was first built with K at 0 and C at 1, but this file has C at 0 and K at 2. The
  // values land correctly because the columns are found by header name.
  ASSERT_TRUE(DBB_ExecuteImport(t.db, u"a_b", U16(file), 0, &other, {}, nullptr, &r, u",", u"")) << U8(r.error);
  EXPECT_EQ(QueryText(t.db, "SELECT c || '/' || k FROM a_b;"), "c1/k1");
}

// Hostile and awkward files: each import either writes the whole file or leaves the database
// exactly as it was, as python3's sqlite3 reads it.
struct HostileCase {
  const char* name;
  std::string bytes;
  const char* error;     // "" = the import commits
  const char* rowsAfter;  // the table after a committed import
  // Bytes appended to `bytes` when the case runs: the huge cases are built then, not when the
  // program starts (test parameters are made and copied at load, even to list the tests).
  size_t fillCount = 0;
  char fillByte = 0;
  const char* fillTail = "";
  // The content is the fixed bytes, then the repeated fill byte, then the tail. HugeField adds 100
  // << 20 times 'z', which is 100 MiB, and a line end.
  std::string File() const { return bytes + std::string(fillCount, fillByte) + fillTail; }
};

class ImportHostileCsv : public ::testing::TestWithParam<HostileCase> {};

TEST_P(ImportHostileCsv, WholeOrNothing) {
  const HostileCase& c = GetParam();
  ImportDb t;
  const std::string file = t.File("hostile.csv", c.File());
  const std::string before = PySnapshot(t.path);
  // Confirms that the database is sound before the import, so that a difference found later can
  // only come from the import itself.
  ASSERT_EQ(before.substr(0, 12), "integrity ok") << before;
  ImportResult r;
  const bool ok = t.Import(file, kImportAdd, {}, &r);
  // An empty expected error stands for success, so the return value and the message are checked
  // against the same field.
  EXPECT_EQ(ok, *c.error == 0) << U8(r.error);
  EXPECT_EQ(U8(r.error), c.error);
  if (ok) {
    EXPECT_EQ(t.Rows(), c.rowsAfter);
  } else {
    EXPECT_EQ(PySnapshot(t.path), before);
  }
  // Some cases write files of 65 to 100 MiB, so each file is deleted as soon as its case ends.
  unlink(file.c_str());
}

const std::string kHead = "Full Name,qty,note";
const std::string kAnn = "1,'Ann',1,100,'old'\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ImportHostileCsv,
    ::testing::Values(
        HostileCase{"ZeroBytes", "", "Invalid parameters or input file not found", ""},
        HostileCase{"HeaderOnly", kHead + "\r\n", "", "1,'Ann',1,100,'old'\n"},
        HostileCase{"Utf8Bom", "\xEF\xBB\xBF" + kHead + "\na,1,x\n", "", "1,'Ann',1,100,'old'\n2,'a',1,NULL,'x'\n"},
        HostileCase{"Utf16Bom", std::string("\xFF\xFE", 2) + "F\0u\0l\0l\0", 
                    "The file is not valid UTF-8 text (line 1): it begins with a UTF-16 byte-order mark.", ""},
        HostileCase{"LineEnds", kHead + "\ra,1,x\nb,2,y\r\nc,3,z", "",
                    "1,'Ann',1,100,'old'\n2,'a',1,NULL,'x'\n3,'b',2,NULL,'y'\n4,'c',3,NULL,'z'\n"},
        HostileCase{"BlankLines", "\n  \r\n" + kHead + "\n\n   \na,1,x\n\r\n", "",
                    "1,'Ann',1,100,'old'\n2,'a',1,NULL,'x'\n"},
        HostileCase{"RaggedRows", kHead + "\na\nb,2,y,extra,more\n", "",
                    "1,'Ann',1,100,'old'\n2,'a',NULL,NULL,NULL\n3,'b',2,NULL,'y'\n"},
        HostileCase{"QuotedDelimitersAndBreaks", kHead + "\n\"a, b\",1,\"two\r\nlines \"\"q\"\"\"\r\nc,2,\"x\ny\"\n",
                    "", "1,'Ann',1,100,'old'\n2,'a, b',1,NULL,'two\r\nlines \"q\"'\n3,'c',2,NULL,'x\ny'\n"},
        HostileCase{"InvalidUtf8", kHead + "\r\na,1,ok\r\n\r\n\"b\nc\",2,b\xFF" "ad\r\n",
                    "The file is not valid UTF-8 text (line 5).", ""},
        HostileCase{"HugeField", kHead + "\na,1,x\nb,2,", "Line 3 is longer than 64 MiB.", "", 100 << 20, 'z', "\n"},
        HostileCase{"UnclosedQuote", kHead + "\na,1,\"open\n", "Line 2 is longer than 64 MiB.", "", 65 << 20, '\n'},
        HostileCase{"FailingRow5", kHead + "\na,1\nb,2\nc,3\nd,4\n,5\nf,6\n",
                    "Validation failure on row 6: Column 'Full Name' cannot be NULL.", ""}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A COMMIT that fails because the disk is full: the child may not grow any file past a few
// kilobytes beyond the database, so the write-ahead log cannot take the commit.
TEST(ImportHostileCsvCommit, FullDiskAtCommitRollsBack) {
  ImportDb t;
  std::string rows = "Full Name,note\n";
  for (int i = 0; i < 400; ++i) rows += "name " + std::to_string(i) + "," + std::string(500, 'n') + "\n";
  const std::string file = t.File("big.csv", rows);
  // An SQLite connection must not be carried across fork, so the parent closes its own and the
  // child opens a new one.
  t.Close();
  const std::string before = PySnapshot(t.path);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with an error that SQLite can report.
    signal(SIGXFSZ, SIG_IGN);
    sqlite3* db = nullptr;
    std::u16string message;
    if (OpenDbbDatabase(U16(t.path), false, &db, 0, &message) != 0) _exit(2);
    struct stat st {};
    stat(t.path.c_str(), &st);
    struct rlimit lim {};
    getrlimit(RLIMIT_FSIZE, &lim);
    // Only the soft limit changes, and only in the child. About 400 rows of 500 characters come to
    // some 200,000 bytes, far above the 8192 that a file may grow beyond the database's present
    // size.
    lim.rlim_cur = rlim_t(st.st_size) + 8192;
    setrlimit(RLIMIT_FSIZE, &lim);
    std::vector<std::u16string> headers;
    DBB_ReadCsvHeaders(U16(file), &headers, u",");
    std::vector<ImportFieldMapping> m;
    DBB_BuildImportMappings(headers, db, kTableU, &m);
    ImportResult r;
    const bool ok = DBB_ExecuteImport(db, kTableU, U16(file), kImportAdd, &m, {}, nullptr, &r, u",", u".");
    // rfind with position 0 tests for a prefix, because the rest of the message comes from the
    // failure itself.
    const bool commitFailed = !ok && r.error.rfind(u"Failed to commit the import: ", 0) == 0 && r.added == 0;
    if (!commitFailed) fprintf(stderr, "%s\n", U8(r.error).c_str());
    // _exit leaves at once, without returning into the test runner or running the destructor of t,
    // which belongs to the parent. Code 2 means the database did not open, 1 an unexpected result.
    _exit(commitFailed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal has no exit code to read, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Read after the child has ended, so it shows what is really in the database on disk and not
  // what a connection still held.
  EXPECT_EQ(PySnapshot(t.path), before);
  (void)kTable;
}
