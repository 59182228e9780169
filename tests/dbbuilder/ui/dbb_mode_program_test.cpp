// DB Builder mode as the program runs it (quorvex-db, --mode=db): without a display it says so
// and fails; with one it runs until its windows close, and a terminate signal closes them the
// way their close boxes do, leaving the database closed with nothing beside it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "tests/support/test_env.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The command as one list in the folder: a "&" in it must not send the cd to the background
// with the first command (the rest would then run in the test's own folder).
int RunIn(const std::string& cwd, const std::string& command) {
  const int status = std::system(("cd '" + cwd + "' && {\n" + command + "\n}").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DbbModeProgram, WithoutADisplayItFailsWithTheFatalLine) {
  const std::string cwd = QuorvexTest::TestDir();
  const std::string bin = QUORVEX_BIN_DIR;
  for (const std::string& program : {bin + "/quorvex-db", bin + "/quorvex --mode=db"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(RunIn(cwd, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + program +
                           " > out.txt 2> err.txt < /dev/null"),
              1);
    EXPECT_EQ(Read(cwd + "/err.txt"), "FATAL: OpenWindow() failed. Check OS windowing resources and window flags.\n");
  }
}

TEST(DbbModeProgram, ATerminateSignalClosesTheWindowAndTheDatabase) {
  const std::string cwd = QuorvexTest::TestDir();
  sqlite3* db = nullptr;
  ASSERT_EQ(Dbb::DbOpen(Utf8ToUtf16(cwd + "/shop.sqlite"), false, &db), 0);
  ASSERT_TRUE(Dbb::CreateDbbSchema(db, u"1.0.0"));
  ASSERT_EQ(Dbb::DbExec(db, u"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"), 0);
  Dbb::DbClose(db);
  // Offscreen: nobody sees the window, the signal ends it. The signal is sent once the database
  // is open (its lock marker exists), by when the handler is in place however slow the start on a
  // busy machine; a program that does not end within 60 s after it is killed outright.
  const int code = RunIn(cwd, "QT_QPA_PLATFORM=offscreen '" + std::string(QUORVEX_BIN_DIR) +
                                  "/quorvex-db' shop.sqlite > out.txt 2> err.txt < /dev/null & p=$!; "
                                  "i=0; while [ ! -e shop.sqlite.lock ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; "
                                  "kill -TERM $p; (sleep 60; kill -KILL $p) > /dev/null 2>&1 & w=$!; "
                                  "wait $p; c=$?; kill $w 2>/dev/null; exit $c");
  EXPECT_EQ(code, 0) << Read(cwd + "/err.txt");
  EXPECT_TRUE(std::filesystem::exists(cwd + "/shop.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(cwd + "/shop.sqlite.lock"));
  EXPECT_TRUE(!std::filesystem::exists(cwd + "/shop.sqlite-wal") ||
              std::filesystem::file_size(cwd + "/shop.sqlite-wal") == 0);
}

// The metadata question of a file without DB Builder metadata is open, on a real display, when a
// terminate signal comes: one signal ends the question, and the program ends cleanly with the
// file as it was asked about (no metadata added, no lock marker left).
TEST(DbbModeProgram, ATerminateSignalEndsTheMetadataQuestion) {
  if (RunIn(QuorvexTest::TestDir(), "command -v xvfb-run > /dev/null && command -v xdotool > /dev/null") != 0)
    GTEST_SKIP() << "xvfb-run and xdotool are needed for a real display";
  const std::string cwd = QuorvexTest::TestDir();
  sqlite3* db = nullptr;
  ASSERT_EQ(Dbb::DbOpen(Utf8ToUtf16(cwd + "/plain.sqlite"), false, &db), 0);
  ASSERT_EQ(Dbb::DbExec(db, u"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO items VALUES (1, 'a');"),
            0);
  Dbb::DbClose(db);
  // The window and the question both carry the title "DB Builder": two such windows shown means
  // the question waits. Then one signal; a program still running 60 s later is killed outright.
  std::ofstream(cwd + "/run.sh") << "'" << QUORVEX_BIN_DIR << "/quorvex-db' plain.sqlite > out.txt 2> err.txt < /dev/null & p=$!\n"
                                 << "i=0; while [ \"$(xdotool search --onlyvisible --name '^DB Builder$' 2>/dev/null | wc -l)\" -lt 2 ] "
                                    "&& [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                                 << "[ $i -lt 600 ] && echo asked > asked.txt\n"
                                 << "kill -TERM $p; (sleep 60; kill -KILL $p) > /dev/null 2>&1 & w=$!\n"
                                 << "wait $p; c=$?; kill $w 2> /dev/null; exit $c\n";
  const int code = RunIn(cwd, "env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1280x800x24' bash run.sh");
  EXPECT_EQ(Read(cwd + "/asked.txt"), "asked\n");
  EXPECT_EQ(code, 0) << Read(cwd + "/err.txt");
  EXPECT_FALSE(std::filesystem::exists(cwd + "/plain.sqlite.lock"));
  ASSERT_EQ(Dbb::DbOpen(Utf8ToUtf16(cwd + "/plain.sqlite"), true, &db), 0);
  EXPECT_EQ(Dbb::DbQueryInt(db, u"SELECT count(*) FROM items;", -1), 1);
  EXPECT_EQ(Dbb::DbQueryInt(db, u"SELECT count(*) FROM sqlite_master WHERE name = '_dbb_meta';", -1), 0);
  Dbb::DbClose(db);
}

}  // namespace
