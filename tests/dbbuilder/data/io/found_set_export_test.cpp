/*
 * Exports the visible columns and found rows of a table source to CSV and JSON and compares the
 * files byte for byte. It then makes the export fail, through bad arguments, an injected write
 * error and a file size limit, and checks that the target keeps its old contents; after the write
 * errors it also looks for leftover temporary files. The tests share a fixture that builds the
 * source, finds the test's folder and resets the fault and the last error, which outlive a single
 * test.
 */
#include "dbbuilder/data/io/found_set_export.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>

#include "platform/os/files/file_calls.h"
#include "table_source_fixture.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

class FoundSetExportTest : public TableSourceTest {
 protected:
  // Runs even when an ASSERT ends a test early, so an armed write fault cannot reach the next
  // test. The base class comes last, after the fault is gone.
  void TearDown() override {
    Platform_Files::ClearFileFaultForTest();
    DBB_Export_SetLastError(u"");
    TableSourceTest::TearDown();
  }
  // A table whose name and values need care: quotes in the table name, a comma, quotes and a line
  // break in the text, a NULL, and '12abc', which SQLite keeps as text even in an INTEGER column.
  // One column has a display label, and column 6, secret, counted from 0, is hidden.
  DbbTableSource* People() {
    sqlite3* db = Open(
        "CREATE TABLE \"my \"\"people\"\"\" (id INTEGER PRIMARY KEY, \"Full Name\" VARCHAR(20), n NUMERIC, r REAL, "
        "i INTEGER, b BIGINT, secret TEXT);"
        "INSERT INTO \"my \"\"people\"\"\" VALUES (1, 'Smith, \"Al\"', 12.50, 0.1, '12abc', 7, 's'),"
        "(2, '  lead', NULL, 1e-9, 3, 8, 't'), (3, 'two\nlines', '', 2.5, NULL, 9, 'u');");
    DbExec(db,
           u"INSERT INTO _dbb_fields (field_id, table_name, column_name, display_label, widget_type, display_order) "
           u"VALUES ('f1', 'my \"people\"', 'Full Name', 'Who', 'text', 0);");
    DbbTableSource* ts = Source(u"my \"people\"");
    DbbTableSource_SetColumnHidden(ts, 6, 1);
    return ts;
  }
  // Keeps the last slash, so a file name can be appended directly.
  std::string Folder() { return File().path.substr(0, File().path.rfind('/') + 1); }
  int TempFiles() {
    int n = 0;
    DIR* dir = opendir(Folder().c_str());
    while (dirent* e = readdir(dir)) n += std::string(e->d_name).find("tmp_export") != std::string::npos;
    closedir(dir);
    return n;
  }
};

}  // namespace

TEST_F(FoundSetExportTest, CsvAndJsonContents) {
  DbbTableSource* ts = People();
  ASSERT_TRUE(ts);
  // The quotes and the space in the file name show that the path is taken literally.
  const std::string csv = Folder() + "out \"1\".csv", json = Folder() + "out.json";
  // Begins non-empty so that the check after the export shows success clears it.
  std::u16string error = u"stale";
  ASSERT_TRUE(DBB_ExportFoundSetCsv(ts, U16(csv), &error)) << U8(error);
  EXPECT_EQ(error, u"");
  // Starts with the UTF-8 byte order mark. Only fields with a comma, quote or line break are
  // quoted; leading spaces are not a reason. NULL and empty text both become an empty field.
  EXPECT_EQ(ReadAll(csv),
            "\xEF\xBB\xBFid,Who,n,r,i,b\r\n"
            "1,\"Smith, \"\"Al\"\"\",12.5,0.1,12abc,7\r\n"
            "2,  lead,,1e-09,3,8\r\n"
            "3,\"two\nlines\",,2.5,,9\r\n");
  ASSERT_TRUE(DBB_ExportFoundSetJson(ts, U16(json), &error)) << U8(error);
  // JSON goes by the column's type: '12abc' in the INTEGER column becomes 12, a BIGINT is written
  // as a string, and empty text in the NUMERIC column becomes null.
  EXPECT_EQ(ReadAll(json),
            "[\r\n"
            "  {\"id\":1,\"Who\":\"Smith, \\\"Al\\\"\",\"n\":12.5,\"r\":0.1,\"i\":12,\"b\":\"7\"},\r\n"
            "  {\"id\":2,\"Who\":\"  lead\",\"n\":null,\"r\":1e-09,\"i\":3,\"b\":\"8\"},\r\n"
            "  {\"id\":3,\"Who\":\"two\\nlines\",\"n\":null,\"r\":2.5,\"i\":null,\"b\":\"9\"}\r\n"
            "]\r\n");

  // Display order, and an empty found set: the heading alone, "[" and "]".
  DbbTableSource_MoveColumn(ts, 5, 0);
  SqlParam none;
  none.kind = 1;
  // No row has id -1, so the found set is empty.
  none.intValue = -1;
  DbbTableSource_Find(ts, u"id = ?", {none});
  ASSERT_EQ(DbbTableSource_RowCount(ts), 0);
  ASSERT_TRUE(DBB_ExportFoundSetCsv(ts, U16(csv), &error));
  // The literal is split because b is a hex digit: without the gap, the escape \xBF would take it
  // in.
  EXPECT_EQ(ReadAll(csv), "\xEF\xBB\xBF" "b,id,Who,n,r,i\r\n");
  ASSERT_TRUE(DBB_ExportFoundSetJson(ts, U16(json), &error));
  EXPECT_EQ(ReadAll(json), "[\r\n]\r\n");
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(FoundSetExportTest, FailuresLeaveTheOldTargetWhole) {
  DbbTableSource* ts = People();
  ASSERT_TRUE(ts);
  const std::string target = Folder() + "keep.csv";
  WriteAll(target, "old contents");
  // The first write call fails as if the disk were full.
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallWrite, 1, ENOSPC);
  std::u16string error;
  EXPECT_FALSE(DBB_ExportFoundSetCsv(ts, U16(target), &error));
  EXPECT_EQ(U8(error).rfind("Failed to write export file: ", 0), 0u) << U8(error);
  EXPECT_EQ(error, DBB_Export_GetLastError());
  // Cleared here so that each later failure comes from its own cause.
  Platform_Files::ClearFileFaultForTest();
  EXPECT_EQ(ReadAll(target), "old contents");
  EXPECT_EQ(TempFiles(), 0);

  EXPECT_FALSE(DBB_ExportFoundSetJson(ts, U16(File().path), &error));
  EXPECT_EQ(U8(error), "Target path cannot be the source file itself: " + File().path);
  EXPECT_FALSE(DBB_ExportFoundSetJson(nullptr, U16(target), &error));
  EXPECT_EQ(U8(error), "DataSource handle is null");
  EXPECT_FALSE(DBB_ExportFoundSetJson(ts, u"", &error));
  EXPECT_EQ(U8(error), "Export target path is empty");
  // With no column left visible the export is refused, and the target must still hold its old
  // text.
  for (int64_t c = 0; c < DbbTableSource_ColumnCount(ts); ++c) DbbTableSource_SetColumnHidden(ts, c, 1);
  EXPECT_FALSE(DBB_ExportFoundSetCsv(ts, U16(target), &error));
  EXPECT_EQ(U8(error), "No visible columns to export");
  EXPECT_EQ(ReadAll(target), "old contents");
}

// A disk that fills up while the export writes (the file size limit in a child process): the
// export fails with the write error, the old target stays whole and no temporary file is left.
TEST_F(FoundSetExportTest, FullDiskInAChildKeepsTheOldTarget) {
  // 3000 values of 100 digits make more than 300000 bytes, well past the 64 KiB limit set below.
  Open("CREATE TABLE \"big \"\"t\"\"\" (id INTEGER PRIMARY KEY, v TEXT);"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
       "INSERT INTO \"big \"\"t\"\"\" SELECT i, printf('%0100d', i) FROM n;");
  for (const char* name : {"keep.csv", "keep.json"}) {
    const std::string target = Folder() + name;
    const std::string old(100000, 'o');
    WriteAll(target, old);
    // The size limit holds for a whole process, so it is set in a child and the test process keeps
    // its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // By default SIGXFSZ ends the process; once it is ignored, the write that passes the limit
      // returns an error instead.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit lim {};
      getrlimit(RLIMIT_FSIZE, &lim);
      lim.rlim_cur = 64 * 1024;
      setrlimit(RLIMIT_FSIZE, &lim);
      sqlite3* db = nullptr;
      // The child opens its own connection, as SQLite connections must not be carried across a
      // fork.
      if (DbOpen(U16(File().path), true, &db) != 0) _exit(3);
      DbbTableSource* ts = DbbTableSource_New(db, u"big \"t\"");
      std::u16string error;
      const bool json = std::string(name).find("json") != std::string::npos;
      const bool ok = json ? DBB_ExportFoundSetJson(ts, U16(target), &error) : DBB_ExportFoundSetCsv(ts, U16(target), &error);
      const bool reported = !ok && U8(error).rfind("Failed to write export file: ", 0) == 0;
      if (!reported) fprintf(stderr, "%s\n", U8(error).c_str());
      // _exit leaves without running the parent's cleanup in the child. Status 0 means the export
      // failed with the write error, 1 that it did anything else, 3 that the database did not
      // open.
      _exit(reported ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << name;
    EXPECT_EQ(ReadAll(target), old) << name;
    EXPECT_EQ(TempFiles(), 0) << name;
  }
}
