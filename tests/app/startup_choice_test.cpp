// After the start-up registration, a DB Builder database named on the command line opens
// DB Builder; any other SQLite file, or a text file, opens the editor.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "app/program_slots.h"
#include "cli/cli_startup_mode.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

TEST(StartupChoice, ADbBuilderDatabaseOnTheCommandLineOpensDbBuilder) {
  FillProgramSlots();
  const std::string dir = QuorvexTest::TestDir();
  const std::string dbb = dir + "/crm.sqlite", plain = dir + "/plain.sqlite", text = dir + "/notes.txt";
  sqlite3* db = nullptr;
  ASSERT_EQ(Dbb::DbOpen(Utf8ToUtf16(dbb), false, &db), 0);
  EXPECT_TRUE(Dbb::CreateDbbSchema(db, u"1.0.0"));
  Dbb::DbClose(db);
  ASSERT_EQ(sqlite3_open(plain.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t(x);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QuorvexTest::WriteBytes(text, "hello\n");

  EXPECT_EQ(ChooseStartupMode({dbb}, "quorvex").mode, StartupMode_DbBuilder);
  EXPECT_EQ(ChooseStartupMode({plain}, "quorvex").mode, StartupMode_Editor);
  EXPECT_EQ(ChooseStartupMode({text}, "quorvex").mode, StartupMode_Editor);
  EXPECT_EQ(ChooseStartupMode({"--mode=fm", dbb}, "quorvex").mode, StartupMode_FileManager);
  G_StartupApplications = {};
}

}  // namespace
