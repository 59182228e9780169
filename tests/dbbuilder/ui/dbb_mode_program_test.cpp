// DB Builder mode as the program runs it (quorvex-db, --mode=db): without a display it says so
// and fails; with one it runs until its windows close, and a terminate signal closes them the
// way their close boxes do, leaving the database closed with nothing beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "tests/dbbuilder/data/guarded_files.h"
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

// Whether the process holds the file open (a descriptor of it in /proc/<pid>/fd).
bool HoldsOpen(pid_t pid, const std::string& path) {
  std::error_code ec;
  const std::string real = std::filesystem::canonical(path, ec).string();
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    if (std::filesystem::read_symlink(e.path(), ec).string() == real) return true;
  return false;
}

// quorvex-db on the database, started as `uid` (0: as this process) with a home and working
// folder of its own, offscreen; answers its process id.
pid_t StartDbBuilderAs(uid_t uid, const std::string& home, const std::string& database) {
  std::string program = QUORVEX_BIN_DIR;
  program += "/quorvex-db";
  const std::string err = home + "/err.txt";
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(98);
  if (chdir(home.c_str()) != 0) _exit(97);
  for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                          "XDG_RUNTIME_DIR", "TMPDIR"})
    setenv(var, home.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(out, 2);
  execl(program.c_str(), program.c_str(), database.c_str(), static_cast<char*>(nullptr));
  _exit(96);
}

// Another user's WAL database in a shared folder (and an immutable one, and one on a read-only
// mount, which refuse root too), opened in DB Builder by a user who may not write it: the
// program holds it open read-only, and neither while it runs nor after it ended is there a -wal,
// a -shm or a marker of the reader beside it; the owner then writes it as before.
TEST(DbbModeProgram, ADatabaseTheUserMayNotWriteIsReadWithoutATraceBesideIt) {
  using namespace DbbTest;
  for (Guard guard : {Guard::OtherOwner, Guard::Immutable, Guard::ReadOnlyMount}) {
    SCOPED_TRACE(GuardName(guard));
    GuardedFolder folder("program");
    GuardedFolder home("home");  // mode 1777: the reader's own folder
    ASSERT_FALSE(folder.Dir().empty());
    ASSERT_FALSE(home.Dir().empty());
    const std::string path = folder.Dir() + "/own.sqlite";
    ASSERT_EQ(RunAs(GuardedFolder::OwnerOf(guard), [&] {
                sqlite3* db = nullptr;
                if (Dbb::DbOpen(Utf8ToUtf16(path), false, &db) != 0) return std::string("cannot make");
                const bool made = Dbb::CreateDbbSchema(db, u"1.0.0") &&
                                  Dbb::DbExec(db, u"PRAGMA journal_mode = WAL; CREATE TABLE items(id INTEGER PRIMARY "
                                                  u"KEY, name TEXT); INSERT INTO items VALUES (1, 'Cup');") == 0;
                Dbb::DbClose(db);
                chmod(path.c_str(), 0644);
                return std::string(made ? "made" : "not made");
              }),
              "made");
    const std::string guarded = folder.Protect(guard, "own.sqlite");
    if (guarded.empty()) continue;
    const std::vector<std::string> before = folder.Listing();
    const pid_t pid = StartDbBuilderAs(GuardedFolder::ReaderOf(guard), home.Dir(), guarded);
    ASSERT_GT(pid, 0);
    // Open, and still open a second later: the window's connection, not a look before it.
    bool open = false;
    for (int i = 0; i < 600 && !open; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      open = HoldsOpen(pid, guarded);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    open = open && HoldsOpen(pid, guarded);
    EXPECT_TRUE(open) << Read(home.Dir() + "/err.txt");
    EXPECT_EQ(folder.Listing(), before) << "while the program has it open";
    kill(pid, SIGTERM);
    int status = -1;
    for (int i = 0; i < 600 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Read(home.Dir() + "/err.txt");
    EXPECT_EQ(folder.Listing(), before) << "after the program ended";
    if (guard == Guard::OtherOwner) {
      EXPECT_EQ(RunAs(kOwnerUid, [&] {
                  sqlite3* db = nullptr;
                  if (Dbb::DbOpen(Utf8ToUtf16(path), false, &db) != 0) return std::string("cannot open");
                  const int rc = Dbb::DbExec(db, u"INSERT INTO items VALUES (2, 'Pot');");
                  const std::string out = rc == 0 ? "written" : Utf16ToUtf8(Dbb::DbErrorMessage(db));
                  Dbb::DbClose(db);
                  return out;
                }),
                "written");
    }
  }
}

}  // namespace
