// A DB Builder database "shop.db" in the test's own folder with a table items (rows 1 to 50,
// BLOB columns photo and doc) for the attachment tests, and the globals they touch reset.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/attachments/media/media_player.h"
#include "dbbuilder/reports/attachments/media/media_runtime_slots.h"
#include "dbbuilder/reports/attachments/store/attachment_extract.h"
#include "platform/os/files/file_calls.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace AttachmentTest {

inline std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

// A file of `size` bytes of a repeating pattern (or the given bytes) in the test folder.
inline std::string Pattern(size_t size, unsigned seed = 7) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return bytes;
}

class AttachmentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    dir_ = QuorvexTest::TestDir();
    OpenDatabase(dir_ + "/shop.db");
  }
  void TearDown() override {
    if (db_) Dbb::DbClose(db_);
    db_ = nullptr;
    Reset();
  }
  static void Reset() {
    Dbb::DBB_Media_Stop();
    Dbb::G_DbbMediaRuntimeSlots = {};
    Dbb::DBB_Attachment_DeletePreviewFiles();
    Platform_Files::ClearFileFaultForTest();
  }
  void OpenDatabase(const std::string& path) {
    ASSERT_EQ(Dbb::DbOpen(U(path), false, &db_), 0);
    ASSERT_EQ(Dbb::DbExec(db_, u"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, photo BLOB, doc BLOB)"), 0);
    ASSERT_EQ(Dbb::DbExec(db_, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                               u"INSERT INTO items (id, name) SELECT i, 'item ' || i FROM n"),
              0);
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    QuorvexTest::WriteBytes(path, bytes);
    return path;
  }
  // The record's column as the library reads it (NULL: "<null>").
  std::string ColumnValue(const std::string& column, int64_t id) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT " + column + " FROM items WHERE id = " + std::to_string(id);
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    std::string out = "<none>";
    if (sqlite3_step(s) == SQLITE_ROW)
      out = sqlite3_column_type(s, 0) == SQLITE_NULL
                ? "<null>"
                : std::string(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    return out;
  }
  int64_t Count(const std::u16string& sql) { return Dbb::DbQueryInt(db_, sql, -1); }
  std::string FilesDir() const { return dir_ + "/shop.files"; }

  std::string dir_;
  sqlite3* db_ = nullptr;
};

}  // namespace AttachmentTest
