/*
 * Checks which files count as a DB Builder database and how the log is laid out. DbbFile makes a
 * real database and Patched copies it with a few header bytes changed, so a rejected copy differs
 * from an accepted file in one known way. The log test reads the written file back and compares
 * its text.
 */
#include "dbbuilder/data/dbb_database_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "dbb_test_files.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/meta/meta_schema.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// The page size is set before the schema is created, because SQLite takes it only while the
// database is still empty. The checks are EXPECT, since gtest's ASSERT can't stand in a function
// that returns a value.
std::string DbbFile(const std::string& name, int pageSize = 4096) {
  const std::string path = NewFolder() + "/" + name;
  sqlite3* db = nullptr;
  EXPECT_EQ(DbOpen(U16(path), false, &db), 0);
  EXPECT_EQ(DbExec(db, U16("PRAGMA page_size = " + std::to_string(pageSize) + ";")), 0);
  EXPECT_TRUE(CreateDbbSchema(db, u"1.0.0"));
  DbClose(db);
  return path;
}

// Overwrites in place, so the copy keeps its length. Bytes holding a NUL need a string built with
// an explicit length.
std::string Patched(const std::string& source, size_t offset, std::string bytes) {
  std::string data = ReadAll(source);
  data.replace(offset, bytes.size(), bytes);
  const std::string path = NewFolder() + "/patched.sqlite";
  WriteAll(path, data);
  return path;
}

}  // namespace

TEST(DbbDatabaseFile, RecognisesOnlyDbbSqliteFiles) {
  const std::string good = DbbFile("crm.SQLITE");
  const std::string plain = NewFolder() + "/plain.sqlite";
  Exec(plain, "CREATE TABLE t (x);");
  // The same bytes as the accepted file: only the extension can rule this one out.
  const std::string other = NewFolder() + "/crm.dat";
  WriteAll(other, ReadAll(good));
  const std::string small = NewFolder() + "/small.db";
  WriteAll(small, ReadAll(good).substr(0, 99));
  const std::string bigPages = DbbFile("big-pages.db", 65536);
  const std::string hundred = NewFolder() + "/hundred.db";  // a header and no schema page
  WriteAll(hundred, ReadAll(good).substr(0, 100));
  struct Case {
    std::string path;
    bool dbb;
  } cases[] = {
      {good, true},
      {DbbFile("a.db"), true},
      {DbbFile("a.sqlite3"), true},
      {other, false},
      {plain, false},
      {small, false},
      {hundred, false},
      {Patched(good, 16, std::string("\x01\x00", 2)), false},  // page size 256
      {bigPages, true},                                      // its header says 1, meaning 65536
      {Patched(good, 16, std::string("\x30\x00", 2)), false},  // 12288 is no power of two
      {Patched(good, 21, std::string("\x41", 1)), false},
      {Patched(good, 0, "SQLite format 4"), false},
      {NewFolder() + "/missing.sqlite", false},
      {NewFolder(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDbbDatabaseFile(U16(c.path)), c.dbb) << c.path;
  EXPECT_EQ(ReadAll(bigPages).substr(16, 2), std::string("\x00\x01", 2));
  // Looking leaves nothing beside the file.
  for (const char* side : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(Exists(good + side)) << side;
  EXPECT_TRUE(IsDbbDatabasePath(U16(good)));
}

TEST(DbbLog, AppendsStampedLinesToTheStateFolder) {
  std::remove(DbbLogPath().c_str());  // what the tests before this one logged
  DbbLog(1, u"Mode_OpenInDBBuilder: Failed to open database /data/crm.sqlite");
  DbbLog(2, u"zwei \u00fc");
  const std::string path = DbbLogPath();
  EXPECT_EQ(path, std::string(getenv("XDG_STATE_HOME")) + "/quorvex/dbbuilder.log");
  const std::string text = ReadAll(path);
  const size_t first = text.find("\r\n");
  ASSERT_NE(first, std::string::npos);
  // The stamp takes 19 characters. The last check skips the CRLF and the second stamp and runs to
  // the end of the file, so a third line would fail it.
  EXPECT_EQ(text.substr(19, first - 19), " [1] Mode_OpenInDBBuilder: Failed to open database /data/crm.sqlite");
  EXPECT_EQ(text[10], ' ');
  EXPECT_EQ(text.substr(first + 2 + 19), " [2] zwei \xc3\xbc\r\n");
}
