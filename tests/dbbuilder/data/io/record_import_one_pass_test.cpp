// Adding records reads the file once: what a pre-flight over the whole file would have found
// still decides the result, and every value lands as the decoded text would have.
#include <gtest/gtest.h>

#include "dbb_test_files.h"
#include "dbbuilder/data/io/import_mapping.h"
#include "dbbuilder/data/io/record_import.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

struct OnePassDb : TestDb {
  OnePassDb()
      : TestDb("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER, price REAL, note TEXT);") {}
  std::string File(const std::string& bytes) const {
    const std::string p = path + ".csv";
    WriteAll(p, bytes);
    return p;
  }
  bool Import(const std::string& bytes, ImportResult* r, const std::u16string& delimiter = u",") const {
    const std::string file = File(bytes);
    std::vector<std::u16string> headers;
    DBB_ReadCsvHeaders(U16(file), &headers, delimiter);
    std::vector<ImportFieldMapping> m;
    DBB_BuildImportMappings(headers, db, u"t", &m);
    return DBB_ExecuteImport(db, u"t", U16(file), kImportAdd, &m, {}, nullptr, r, delimiter, u".");
  }
  std::string Rows() const {
    std::string out;
    sqlite3_stmt* s = nullptr;
    DbPrepare(db, u"SELECT quote(id), quote(name), quote(qty), quote(price), quote(note) FROM t ORDER BY id;", &s);
    while (DbStep(s) == SQLITE_ROW) {
      for (int i = 0; i < 5; ++i) out += (i ? "|" : "") + Utf16ToUtf8(DbColumnText(s, i));
      out += "\n";
    }
    DbFinalize(s);
    return out;
  }
};

}  // namespace

TEST(RecordImportOnePass, RefusalFurtherOnWinsOverAFailingRow) {
  OnePassDb t;
  ImportResult r;
  // Row 2 breaks the NOT NULL name, line 4 is not UTF-8: the refusal is what is reported.
  EXPECT_FALSE(t.Import("name,qty\n,1\na,2\nb\xFF,3\nc,4\n", &r));
  EXPECT_EQ(Utf16ToUtf8(r.error), "The file is not valid UTF-8 text (line 4).");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.total_rows, 2);
  EXPECT_EQ(t.Rows(), "");
  // Without a refusal the failing row is reported, and every data row is counted.
  EXPECT_FALSE(t.Import("name,qty\na,1\nb,x\nc,3\n", &r));
  EXPECT_EQ(Utf16ToUtf8(r.error), "Validation failure on row 3: Invalid integer value 'x' for column 'qty'.");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.total_rows, 3);
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(t.Rows(), "");
}

TEST(RecordImportOnePass, ValuesLandAsDecodedText) {
  OnePassDb t;
  ImportResult r;
  ASSERT_TRUE(t.Import("note;name;qty;price\n"
                       "\"two\r\nlines \"\"q\"\"\";Zo\xC3\xAB \xE6\x9D\xB1\xE4\xBA\xAC;7;1.5\n"
                       ";  x  ;;\n"
                       "'quoted';a;3;2\n",
                       &r, u";"))
      << Utf16ToUtf8(r.error);
  EXPECT_EQ(r.added, 3);
  EXPECT_EQ(r.total_rows, 3);
  EXPECT_EQ(t.Rows(),
            "1|'Zo\xC3\xAB \xE6\x9D\xB1\xE4\xBA\xAC'|7|1.5|'two\r\nlines \"q\"'\n"
            "2|'  x  '|NULL|NULL|NULL\n"
            "3|'a'|3|2.0|'''quoted'''\n");
}

// Adding writes many rows per statement: every row lands in file order whatever the count, and
// a row the table refuses is named as if the rows were written one by one, wherever it falls (the
// first statement, a later one, the rows after the last full one), with nothing left written.
TEST(RecordImportOnePass, RowsWrittenTogetherLandInOrderAndARefusedOneIsNamed) {
  OnePassDb t;
  auto file = [](int rows, int duplicateAt) {
    std::string csv = "id,name,qty\n";
    for (int i = 1; i <= rows; ++i)
      csv += std::to_string(i == duplicateAt ? 1 : i) + ",n" + std::to_string(i) + "," + std::to_string(i % 7) + "\n";
    return csv;
  };
  for (int rows : {1, 63, 64, 65, 200}) {
    SCOPED_TRACE(rows);
    ImportResult r;
    ASSERT_TRUE(t.Import(file(rows, 0), &r)) << Utf16ToUtf8(r.error);
    EXPECT_EQ(r.added, rows);
    std::string want;
    for (int i = 1; i <= rows; ++i)
      want += std::to_string(i) + "|'n" + std::to_string(i) + "'|" + std::to_string(i % 7) + "|NULL|NULL\n";
    EXPECT_EQ(t.Rows(), want);
    sqlite3_exec(t.db, "DELETE FROM t;", nullptr, nullptr, nullptr);
  }
  for (int at : {2, 64, 130, 199}) {
    SCOPED_TRACE(at);
    ImportResult r;
    EXPECT_FALSE(t.Import(file(200, at), &r));
    EXPECT_EQ(Utf16ToUtf8(r.error),
              "SQLite execution error at row " + std::to_string(at + 1) + ": UNIQUE constraint failed: t.id");
    EXPECT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.total_rows, 200);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(t.Rows(), "");
  }
}

// A database that fills up while rows are written: whether the library took back the statement
// or the whole transaction, nothing stays written and the failure names the full database.
TEST(RecordImportOnePass, AFullDatabaseWhileAddingWritesNothing) {
  OnePassDb t;
  std::string csv = "name,note\n";
  for (int i = 0; i < 3000; ++i) csv += "n" + std::to_string(i) + "," + std::string(300, 'x') + "\n";
  const int64_t pages = DbQueryInt(t.db, u"PRAGMA page_count;", 0);
  sqlite3_exec(t.db, ("PRAGMA max_page_count = " + std::to_string(pages + 40) + ";").c_str(), nullptr, nullptr,
               nullptr);
  ImportResult r;
  EXPECT_FALSE(t.Import(csv, &r));
  EXPECT_NE(Utf16ToUtf8(r.error).find("database or disk is full"), std::string::npos) << Utf16ToUtf8(r.error);
  EXPECT_EQ(r.added, 0);
  EXPECT_FALSE(DbInTransaction(t.db));
  sqlite3_exec(t.db, "PRAGMA max_page_count = 1000000;", nullptr, nullptr, nullptr);
  EXPECT_EQ(t.Rows(), "");
}
