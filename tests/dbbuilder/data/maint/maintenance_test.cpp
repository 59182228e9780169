/*
 * Exercises compacted backups, row-free clones, the checks made on a target path, and the
 * foreign-key, integrity and checkpoint calls against a database file on disk. SetUp fills that
 * file with awkward names, a trigger and counters, and the tests write their targets into the same
 * folder, where Leftovers can spot temporary files that were not removed. The space-check hook and
 * the last error are global state, so TearDown resets both.
 */
#include "dbbuilder/data/maint/maintenance.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include "dbb_test_files.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

class MaintenanceTest : public ::testing::Test {
 protected:
  // The trigger is created before the inserts, so log already holds two rows. AUTOINCREMENT makes
  // SQLite keep sqlite_sequence, and serial_next is set to 42; a clone has to reset both.
  // "_private list" starts with an underscore but is user data, so it must be emptied as well.
  void SetUp() override {
    file_ = std::make_unique<TestDb>(
        "CREATE TABLE \"my \"\"people\"\"\" (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
        "CREATE TABLE \"_private list\" (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);"
        "CREATE TABLE log (msg TEXT);"
        "CREATE TRIGGER \"on \"\"add\"\"\" AFTER INSERT ON \"my \"\"people\"\"\" BEGIN INSERT INTO log VALUES (NEW.name); END;"
        "INSERT INTO \"my \"\"people\"\"\" (name) VALUES ('Ann'), ('Bob');"
        "INSERT INTO \"_private list\" (v) VALUES ('x');",
        true);
    DbExec(file_->db, u"INSERT INTO _dbb_tables (table_name, serial_next) VALUES ('my \"people\"', 42);");
    // Keeps the trailing slash, so file names can be appended directly.
    folder_ = file_->path.substr(0, file_->path.rfind('/') + 1);
  }
  // The hook must go first of all: one test installs a lambda that refers to its own local
  // variables, which are gone by now.
  void TearDown() override {
    G_MaintenanceSpaceCheck = nullptr;
    DBB_Maintenance_SetLastError(u"");
    file_.reset();
  }
  // Names in the test folder other than the database and its companions.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> out;
    DIR* dir = opendir(folder_.c_str());
    while (dirent* e = readdir(dir)) {
      const std::string n = e->d_name;
      // Only names containing "tmp" are collected. d_name is the bare entry name, so a "tmp" in
      // the folder's own path does not count.
      if (n.find("tmp") != std::string::npos) out.push_back(n);
    }
    closedir(dir);
    return out;
  }
  std::string Error() { return U8(DBB_Maintenance_GetLastError()); }

  std::unique_ptr<TestDb> file_;
  std::string folder_;
};

}  // namespace

TEST_F(MaintenanceTest, CompactedCopyAndClone) {
  const std::string copy = folder_ + "copy of \"db\".sqlite";
  // A file already stands at the target, so success shows that it gets replaced. The empty source
  // path in the next call is accepted because the handle is given.
  WriteAll(copy, "old");
  ASSERT_TRUE(DBB_BackupVacuumInto(file_->db, u"", U16(copy))) << Error();
  sqlite3* c = nullptr;
  ASSERT_EQ(DbOpen(U16(copy), true, &c), 0);
  EXPECT_EQ(QueryInt(c, "SELECT count(*) FROM \"my \"\"people\"\"\""), 2);
  DbClose(c);

  const std::string clone = folder_ + "clone.sqlite";
  // A clone keeps the schema and the metadata rows but no user rows, and serial counters go back
  // to 1.
  ASSERT_TRUE(DBB_CloneSnapshot(file_->db, U16(file_->path), U16(clone))) << Error();
  ASSERT_EQ(DbOpen(U16(clone), false, &c), 0);
  EXPECT_EQ(QueryInt(c, "SELECT count(*) FROM \"my \"\"people\"\"\""), 0);
  EXPECT_EQ(QueryInt(c, "SELECT count(*) FROM \"_private list\""), 0);
  EXPECT_EQ(QueryInt(c, "SELECT count(*) FROM log"), 0);
  EXPECT_EQ(QueryInt(c, "SELECT count(*) FROM sqlite_sequence"), 0);
  EXPECT_EQ(QueryInt(c, "SELECT count(*) FROM _dbb_tables WHERE serial_next <> 1"), 0);
  EXPECT_GE(QueryInt(c, "SELECT count(*) FROM _dbb_tables"), 1);
  EXPECT_GE(QueryInt(c, "SELECT count(*) FROM _dbb_meta"), 1);
  EXPECT_EQ(QueryInt(c, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = 'on \"add\"'"), 1);
  // The new row gets id 1 rather than 3 because sqlite_sequence was emptied, and the single row in
  // log shows that the trigger was copied and works.
  DbExec(c, u"INSERT INTO \"my \"\"people\"\"\" (name) VALUES ('Cy');");
  EXPECT_EQ(QueryInt(c, "SELECT id FROM \"my \"\"people\"\"\""), 1);
  EXPECT_EQ(QueryInt(c, "SELECT count(*) FROM log"), 1);
  DbClose(c);
  EXPECT_EQ(QueryInt(file_->db, "SELECT count(*) FROM \"my \"\"people\"\"\""), 2);  // the source is untouched
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(MaintenanceTest, TargetChecksRefuseAndLeaveNothing) {
  const std::string target = folder_ + "out.sqlite";
  // The link and the relative "./data.sqlite" below both lead to the source under another
  // spelling, so comparing path texts would not catch them.
  ASSERT_EQ(symlink(file_->path.c_str(), (folder_ + "link.sqlite").c_str()), 0);
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  // Restores the working directory even if an ASSERT leaves the test early. It only points at cwd,
  // which is declared before it and therefore outlives it.
  struct BackTo {
    const char* dir;
    ~BackTo() { EXPECT_EQ(chdir(dir), 0); }
  } back{cwd};
  struct Case {
    std::string target;
    std::string error;
  } cases[] = {
      {"./data.sqlite", "Target path cannot be the source file itself: ./data.sqlite"},
      {folder_ + "link.sqlite", "Target path cannot be the source file itself: " + folder_ + "link.sqlite"},
      {folder_ + "none/x.sqlite", "Target directory is not writable: " + folder_ + "none/"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DBB_BackupVacuumInto(file_->db, u"", U16(c.target)));
    EXPECT_EQ(Error(), c.error);
    EXPECT_FALSE(DBB_CloneSnapshot(file_->db, u"", U16(c.target)));
    EXPECT_EQ(Error(), c.error);
  }
  WriteAll(target, "keep");
  // Replacing a file by rename needs write permission on the folder only, so this refusal depends
  // on a look at the target's own mode.
  chmod(target.c_str(), 0444);
  EXPECT_FALSE(DBB_BackupVacuumInto(file_->db, u"", U16(target)));
  EXPECT_EQ(Error(), "Target file is read-only: " + target);
  chmod(target.c_str(), 0644);

  struct stat st {};
  stat(file_->path.c_str(), &st);
  int64_t seen = -1;
  int64_t freeBytes = st.st_size;
  // Answers 1 for enough space and 0 for too little, and records what was asked for. freeBytes is
  // captured by reference, so lowering it later changes the answer.
  G_MaintenanceSpaceCheck = [&](const std::string&, int64_t required) {
    seen = required;
    return required <= freeBytes ? 1 : 0;
  };
  EXPECT_TRUE(DBB_Maintenance_CheckTarget(U16(file_->path), U16(target))) << Error();
  EXPECT_EQ(seen, st.st_size);
  // One byte below the source size is already too little, while exactly that size passed above:
  // for a source of 8192 bytes, 8192 free is accepted and 8191 refused.
  freeBytes = st.st_size - 1;
  DBB_Maintenance_SetLastError(u"");
  EXPECT_FALSE(DBB_CloneSnapshot(file_->db, u"", U16(target)));
  // Searching from position 0 makes this a prefix test; the figures after the colon are left open.
  EXPECT_EQ(Error().rfind("Insufficient disk space in " + folder_ + ": ", 0), 0u) << Error();
  EXPECT_EQ(ReadAll(target), "keep");
  EXPECT_FALSE(DBB_Maintenance_CheckTarget(u"", U16(target)));
  EXPECT_EQ(Error(), "Source or target path is empty");
  EXPECT_FALSE(DBB_Maintenance_CheckTarget(U16(folder_ + "missing"), U16(target)));
  EXPECT_EQ(Error(), "Source file does not exist or cannot be read: " + folder_ + "missing");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(MaintenanceTest, ReportsAndNullHandles) {
  std::vector<std::u16string> lines{u"stale"};
  EXPECT_EQ(DBB_ForeignKeyCheckReport(file_->db, &lines), 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(DBB_ForeignKeyCheckReport(nullptr, &lines), -1);
  EXPECT_EQ(Error(), "Database handle is null");
  // Enforcement is switched off just long enough to insert a child whose parent 7 does not exist.
  // The report finds such rows afterwards although enforcement is on again.
  DbExec(file_->db,
         u"CREATE TABLE parent (id INTEGER PRIMARY KEY); CREATE TABLE \"child x\" (p INTEGER REFERENCES parent (id));"
         u"PRAGMA foreign_keys = OFF; INSERT INTO \"child x\" VALUES (7); PRAGMA foreign_keys = ON;");
  EXPECT_EQ(DBB_ForeignKeyCheckReport(file_->db, &lines), 1);
  EXPECT_EQ(U8(lines[0]), "Table child x, RowID 1 -> Parent parent (FK #0)");
  EXPECT_EQ(U8(DBB_IntegrityCheck(file_->db)), "ok");
  EXPECT_EQ(U8(DBB_IntegrityCheck(nullptr)), "error: null handle");
  EXPECT_FALSE(DBB_Maintenance_WalCheckpoint(nullptr));
  EXPECT_TRUE(DBB_Maintenance_WalCheckpoint(file_->db));
}
