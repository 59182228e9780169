// Scripts saved into and loaded from _dbb_scripts of a real database file, read back with a
// connection of its own.
#include "dbbuilder/reports/scripts/script_storage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <regex>

#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "tests/dbbuilder/reports/scripts/script_test_text.h"
#include "tests/support/test_env.h"

using namespace Dbb;
using namespace ScriptTest;

// The tables name only the fields a case sets; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

class ScriptStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    const std::string dir = QuorvexTest::TempDir() + "/scripts" + std::to_string(counter++);
    mkdir(dir.c_str(), 0700);
    path = dir + "/s.sqlite";
    ASSERT_EQ(DbOpen(U16(path), false, &db), 0);
    ASSERT_TRUE(CreateDbbSchema(db, u"1.0.0")) << U8(DBB_Meta_GetLastError());
  }
  void TearDown() override { DbClose(db); }

  // The rows as "id|name|binding|kind|body|modified", read by a second connection.
  std::vector<std::string> Rows() {
    sqlite3* other = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(other, "SELECT * FROM _dbb_scripts ORDER BY rowid;", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < 6; ++i) {
        if (i) row += '|';
        row += reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(other);
    return rows;
  }

  std::string path;
  sqlite3* db = nullptr;
};

TEST_F(ScriptStorageTest, SaveCompletesTheRecordAndUpdatesByIdLater) {
  DbbScriptRecord record{.script_name = u"  Tally  ", .body = u"[]"};
  std::u16string error = u"stale";
  ASSERT_EQ(DBB_SaveScript(db, &record, &error), 1) << U8(error);
  EXPECT_EQ(error, u"");
  EXPECT_TRUE(std::regex_match(U8(record.script_id), std::regex("scr_[0-9]{9,}_[0-9]{1,5}"))) << U8(record.script_id);
  EXPECT_EQ(record.kind, u"action_tree");
  EXPECT_EQ(record.script_name, u"  Tally  ");  // the record keeps what it was given
  EXPECT_TRUE(std::regex_match(U8(record.modified_at), std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z")));
  const std::string id = U8(record.script_id);
  EXPECT_EQ(Rows(), std::vector<std::string>{id + "|Tally||action_tree|[]|" + U8(record.modified_at)});

  // The second save keeps the id and updates the row.
  record.body = u"[{\"id\":\"a\",\"type\":\"show_all\"}]";
  record.trigger_binding = u"on_open";
  ASSERT_EQ(DBB_SaveScript(db, &record, &error), 1) << U8(error);
  EXPECT_EQ(U8(record.script_id), id);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], id + "|Tally|on_open|action_tree|" + U8(record.body) + "|" + U8(record.modified_at));
  // Two saves within one second write the same stamp (the clock has whole seconds).
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::u16string before = DBB_ScriptTimestampNow();
    DbbScriptRecord again = record;
    ASSERT_EQ(DBB_SaveScript(db, &record, &error), 1);
    ASSERT_EQ(DBB_SaveScript(db, &again, &error), 1);
    if (DBB_ScriptTimestampNow() != before) continue;  // a second boundary fell in between
    EXPECT_EQ(record.modified_at, before);
    EXPECT_EQ(again.modified_at, before);
    break;
  }
  // A kind of its own is kept.
  DbbScriptRecord raw{.script_name = u"Raw", .kind = u"javascript", .body = u"1+1"};
  ASSERT_EQ(DBB_SaveScript(db, &raw, &error), 1);
  EXPECT_EQ(Rows().at(1).substr(Rows().at(1).find('|')), "|Raw||javascript|1+1|" + U8(raw.modified_at));
}

TEST_F(ScriptStorageTest, RefusalsLeaveTheTableAlone) {
  DbbScriptRecord first{.script_name = u"Tally", .body = u"[1]"};
  std::u16string error;
  ASSERT_EQ(DBB_SaveScript(db, &first, &error), 1);
  const std::vector<std::string> before = Rows();

  DbbScriptRecord blank{.script_name = u"   "};
  EXPECT_EQ(DBB_SaveScript(db, &blank, &error), 0);
  EXPECT_EQ(error, u"Script name cannot be empty");
  EXPECT_EQ(blank.script_id, u"");

  DbbScriptRecord twin{.script_name = u" Tally", .body = u"[2]"};
  EXPECT_EQ(DBB_SaveScript(db, &twin, &error), 0);
  EXPECT_EQ(U8(error), "Failed to save script: UNIQUE constraint failed: _dbb_scripts.script_name");
  EXPECT_EQ(Rows(), before);

  EXPECT_EQ(DBB_SaveScript(nullptr, &first, &error), 0);
  EXPECT_EQ(error, u"Database handle is null");
  EXPECT_EQ(DBB_SaveScript(db, nullptr, &error), 0);
  EXPECT_EQ(error, u"Script record pointer is null");
  EXPECT_EQ(DBB_SaveScript(db, &blank, nullptr), 0);  // no error slot

  // A database without the table: the statement cannot be prepared.
  sqlite3* bare = nullptr;
  ASSERT_EQ(DbOpen(U16(path + ".bare"), false, &bare), 0);
  DbbScriptRecord lost{.script_name = u"x"};
  EXPECT_EQ(DBB_SaveScript(bare, &lost, &error), 0);
  EXPECT_EQ(U8(error), "Prepare error: no such table: _dbb_scripts");
  DbbScriptRecord untouched{.script_name = u"keep"};
  EXPECT_EQ(DBB_LoadScript(bare, u"x", &untouched), 0);
  EXPECT_EQ(untouched.script_name, u"keep");
  DbClose(bare);
}

TEST_F(ScriptStorageTest, LoadByIdOrNameWithTheIdFirst) {
  DbbScriptRecord a{.script_name = u"Alpha", .trigger_binding = u"t", .body = u"[a]"};
  std::u16string error;
  ASSERT_EQ(DBB_SaveScript(db, &a, &error), 1);
  // A script whose name is the first one's id, saved after it.
  DbbScriptRecord b{.script_id = u"scr_b", .script_name = a.script_id, .body = u"[b]"};
  ASSERT_EQ(DBB_SaveScript(db, &b, &error), 1) << U8(error);

  DbbScriptRecord loaded;
  ASSERT_EQ(DBB_LoadScript(db, a.script_id, &loaded), 1);
  EXPECT_EQ(loaded.script_id, a.script_id);
  EXPECT_EQ(loaded.body, u"[a]");
  EXPECT_EQ(loaded.trigger_binding, u"t");
  EXPECT_EQ(loaded.modified_at, a.modified_at);
  ASSERT_EQ(DBB_LoadScript(db, u"Alpha", &loaded), 1);
  EXPECT_EQ(loaded.script_id, a.script_id);
  ASSERT_EQ(DBB_LoadScript(db, u"scr_b", &loaded), 1);
  EXPECT_EQ(loaded.body, u"[b]");

  DbbScriptRecord keep{.script_name = u"keep"};
  EXPECT_EQ(DBB_LoadScript(db, u"nobody", &keep), 0);
  int prepared = 0;  // the authorizer sees every statement the connection prepares
  sqlite3_set_authorizer(
      db, [](void* n, int, const char*, const char*, const char*, const char*) { return ++*static_cast<int*>(n), 0; },
      &prepared);
  EXPECT_EQ(DBB_LoadScript(db, u"", &keep), 0);
  EXPECT_EQ(prepared, 0);
  sqlite3_set_authorizer(db, nullptr, nullptr);
  EXPECT_EQ(DBB_LoadScript(nullptr, u"Alpha", &keep), 0);
  EXPECT_EQ(DBB_LoadScript(db, u"Alpha", nullptr), 0);
  EXPECT_EQ(keep.script_name, u"keep");
}

TEST(ScriptTimestamp, LocalTimeWithZ) {
  // The local clock, not UTC (read twice around the call: a minute may turn in between).
  auto localMinute = [] {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M", &local);
    return std::string(text);
  };
  const std::string before = localMinute();
  const std::string stamp = U8(DBB_ScriptTimestampNow());
  const std::string after = localMinute();
  EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"))) << stamp;
  EXPECT_TRUE(stamp.substr(0, 16) == before || stamp.substr(0, 16) == after) << stamp << " " << before;
}

}  // namespace
