// Small database fixtures for the DB Builder data-layer tests.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace DbbTest {

// A fresh folder under this test process's temp folder.
inline std::string NewFolder() {
  static std::atomic<int> counter{0};
  const std::string dir = QuorvexTest::TempDir() + "/case" + std::to_string(counter++);
  mkdir(dir.c_str(), 0700);
  return dir;
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

inline std::string ReadAll(const std::string& path) { return QuorvexTest::ReadBytes(path); }

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs statements on a file through a connection of its own, then closes it.
inline void Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << "\n" << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

inline int64_t QueryInt(sqlite3* db, const std::string& sql) {
  return Dbb::DbQueryInt(db, Utf8ToUtf16(sql), -12345);
}

inline std::string QueryText(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string out = "<none>";
  if (Dbb::DbPrepare(db, Utf8ToUtf16(sql), &stmt) == SQLITE_OK && Dbb::DbStep(stmt) == SQLITE_ROW)
    out = Utf16ToUtf8(Dbb::DbColumnText(stmt, 0));
  Dbb::DbFinalize(stmt);
  return out;
}

inline std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }

// For a test that writes to the DB Builder log: the log is gone again when it ends.
struct RemoveLogAfterwards {
  ~RemoveLogAfterwards() { unlink(Dbb::DbbLogPath().c_str()); }
};

// For its lifetime the program's own writes to `table` fail (Dbb::SetOwnWriteFaultForTesting):
// how a test reaches the failure road of a metadata write, since such writes run no triggers.
struct OwnWriteFault {
  explicit OwnWriteFault(std::u16string_view table) { Dbb::SetOwnWriteFaultForTesting(table); }
  ~OwnWriteFault() { Dbb::SetOwnWriteFaultForTesting(u""); }
  OwnWriteFault(const OwnWriteFault&) = delete;
  OwnWriteFault& operator=(const OwnWriteFault&) = delete;
};

// A DB Builder database made in a fresh folder from `sql`, opened with OpenDbbDatabase (with
// metadata unless told otherwise) and closed with CloseDbbDatabase.
struct TestDb {
  std::string path;
  sqlite3* db = nullptr;
  explicit TestDb(const std::string& sql, bool metadata = true) {
    path = NewFolder() + "/data.sqlite";
    Exec(path, sql.empty() ? "PRAGMA user_version = 0;" : sql);
    std::u16string message;
    EXPECT_EQ(Dbb::OpenDbbDatabase(Utf8ToUtf16(path), false, &db, 0, &message), 0) << Utf16ToUtf8(message);
    if (metadata) {
      EXPECT_TRUE(Dbb::CreateDbbSchema(db, u"1.0.0")) << Utf16ToUtf8(Dbb::DBB_Meta_GetLastError());
    }
  }
  ~TestDb() { Close(); }
  void Close() {
    if (db) Dbb::CloseDbbDatabase(db, Utf8ToUtf16(path));
    db = nullptr;
  }
  // A second connection to the same file ("another window" or "another program").
  sqlite3* Other() const {
    sqlite3* other = nullptr;
    EXPECT_EQ(Dbb::DbOpen(Utf8ToUtf16(path), false, &other), 0);
    Dbb::DbBusyTimeout(other, 5000);
    return other;
  }
};
inline std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

}  // namespace DbbTest
