// A backup of a database in WAL mode, taken without its connection, holds the committed rows
// that were still only in the write-ahead log: the log is checkpointed through DB Builder's
// access layer first.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include "core/document/io/file_backup.h"
#include "core/files/file_op_error.h"
#include "dbbuilder/data/sql/db_access.h"
#include "tests/support/test_env.h"

namespace {

int64_t CountRows(const std::string& path) {
  sqlite3* db = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

TEST(WalBackup, CommittedRowsInTheLogReachTheBackup) {
  Dbb::DbCommitCount();  // the access layer (and its checkpoint hooks) is loaded
  const std::string dir = QuorvexTest::TempDir() + "/walbackup";
  mkdir(dir.c_str(), 0755);
  const std::string source = dir + "/data.sqlite", backup = dir + "/data.bak";
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(source.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x);"
                         "INSERT INTO t VALUES (1),(2),(3);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  struct stat wal {};
  ASSERT_EQ(stat((source + "-wal").c_str(), &wal), 0);
  ASSERT_GT(wal.st_size, 0);  // the rows are in the log only

  ASSERT_EQ(Document_Core::BackupFileWithWal(source, backup, nullptr, nullptr, nullptr, nullptr), 1)
      << Document_Core::GetLastFileOpError();
  struct stat noWal {};
  EXPECT_NE(stat((backup + "-wal").c_str(), &noWal), 0);
  EXPECT_EQ(CountRows(backup), 3);
  sqlite3_close(writer);
}

}  // namespace
