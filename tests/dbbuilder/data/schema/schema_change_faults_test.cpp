// Schema change batches broken at every step of their road: a child process runs the batch and
// is stopped by SIGKILL at each step in turn, or runs out of disk (RLIMIT_FSIZE) wherever that
// happens to be, or meets a constraint that fails. The parent reads the file back through
// python3's sqlite3: the integrity check says ok, and the file holds the old schema with every
// row as it was (rowid and storage class included) or the whole change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "dbb_test_files.h"
#include "dbbuilder/data/schema/alter_batch.h"
#include "dbbuilder/data/schema/change_road.h"
#include "py_snapshot.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

const char* kFixture =
    "CREATE TABLE \"par \"\"p\"\"\" (id INTEGER PRIMARY KEY, code TEXT UNIQUE, label TEXT);"
    "CREATE TABLE \"child c\" (cid INTEGER UNIQUE, pid INTEGER REFERENCES \"par \"\"p\"\"\" (id) ON DELETE CASCADE, "
    "v TEXT, raw);"
    "CREATE TABLE g (gid INTEGER PRIMARY KEY, cref INTEGER REFERENCES \"child c\" (cid) ON DELETE CASCADE, note);"
    "CREATE INDEX \"child by v\" ON \"child c\" (v);"
    "BEGIN;"
    "INSERT INTO \"par \"\"p\"\"\" VALUES (1, 'a', 'one'), (5, 'b', NULL), (9, 'c', 'nine');"
    "INSERT INTO \"child c\" (rowid, cid, pid, v, raw) VALUES (3, 10, 1, '12', x'00ff0001'), (4, 11, 5, '12.5', 7), "
    "(8, 12, 9, 'abc', 2.5), (20, 13, 1, 'x', 'text'), (21, 14, NULL, '7', NULL);"
    "INSERT INTO g VALUES (2, 10, x'0000'), (7, 13, 'n'), (8, 14, 3);"
    // Enough rows that rebuilding the child table writes more than the file holds.
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
    "INSERT INTO \"child c\" (rowid, cid, pid, v, raw) SELECT 100 + i * 3, 100 + i, 9, printf('%d', i), "
    "printf('%0200d', i) FROM n;"
    "COMMIT;";

DbbAlterOp Op(const std::u16string& table, const std::u16string& kind, const std::u16string& column) {
  DbbAlterOp op;
  op.table_name = table;
  op.op = kind;
  op.column_name = column;
  return op;
}

std::string Fixture() {
  TestDb t(kFixture);
  std::vector<DbbColumnInfo> columns;
  for (const char16_t* table : {u"par \"p\"", u"child c", u"g"}) DBB_LoadTableColumns(t.db, table, columns);
  t.Close();
  return t.path;
}

void CopyFile(const std::string& from, const std::string& to) { WriteAll(to, ReadAll(from)); }

// The rowids of every table, from a snapshot's row lines.
std::map<std::string, std::vector<std::string>> RowIds(const std::string& snapshot) {
  std::map<std::string, std::vector<std::string>> ids;
  std::istringstream in(snapshot);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ROW\t", 0) != 0) continue;
    const size_t a = line.find('\t', 4), b = line.find('\t', a + 1);
    ids[line.substr(4, a - 4)].push_back(line.substr(a + 1, b - a - 1));
  }
  return ids;
}

// The snapshot without the lines that carry the modification stamp.
std::string Comparable(const std::string& snapshot) {
  std::istringstream in(snapshot);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find("'_dbb_meta'") == std::string::npos) out += line + "\n";
  return out;
}

int g_killAt = 0, g_steps = 0;
std::string g_stepFile;

void KillAtStep(const char* step) {
  if (++g_steps != g_killAt) return;
  WriteAll(g_stepFile, step);
  kill(getpid(), SIGKILL);
}

struct Outcome {
  std::string path, step;
  bool killed = false;
  int exitCode = -1;
};

// Runs the batch on a copy of the fixture in a child: stopped at step killAt (0 = never), with
// the file size limit (0 = none).
Outcome RunChild(const std::string& fixture, const std::vector<DbbAlterOp>& ops, int action, int killAt,
                 rlim_t limit) {
  Outcome o;
  const std::string folder = NewFolder();
  o.path = folder + "/data \"x\".sqlite";
  CopyFile(fixture, o.path);
  g_stepFile = folder + "/step.txt";
  const pid_t child = fork();
  if (child == 0) {
    g_killAt = killAt;
    g_steps = 0;
    SetSchemaStepHookForTest(KillAtStep);
    if (limit) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit lim {};
      getrlimit(RLIMIT_FSIZE, &lim);
      lim.rlim_cur = limit;
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    sqlite3* db = nullptr;
    std::u16string message;
    if (OpenDbbDatabase(U16(o.path), false, &db, 0, &message) != 0) _exit(3);
    std::vector<std::u16string> touched;
    const int ok = DBB_ApplyAlterBatch(db, U16(o.path), ops, action, &touched);
    CloseDbbDatabase(db, U16(o.path));
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.step = ReadAll(g_stepFile);
  return o;
}

struct BatchCase {
  const char* name;
  std::vector<DbbAlterOp> ops;
  int action;
  bool succeeds;
  // Writes more than the file holds (the large table rebuilt with a long default in every row):
  // with room for the backup, a full disk then strikes the change's own writes.
  bool outgrowsFile;
};

std::vector<BatchCase> Batches() {
  DbbAlterOp add = Op(u"g", u"add_column", u"extra \"e\"");
  add.column_type = u"INTEGER";
  add.has_default = 1;
  add.default_sql = u"4";
  add.field_id = u"f_extra";
  DbbAlterOp renameG = Op(u"g", u"rename_column", u"note");
  renameG.new_name = u"remark";
  DbbAlterOp renameP = Op(u"par \"p\"", u"rename_column", u"label");
  renameP.new_name = u"title \"t\"";
  auto retype = [](int) {
    DbbAlterOp op = Op(u"child c", u"change_type", u"v");
    op.column_type = u"INTEGER";
    return op;
  };
  DbbAlterOp pad = Op(u"child c", u"add_column", u"pad");
  pad.column_type = u"TEXT";
  pad.not_null = 1;
  pad.has_default = 1;
  pad.default_sql = u"'" + std::u16string(600, u'p') + u"'";
  DbbAlterOp badKey = Op(u"g", u"add_foreign_key", u"note");
  badKey.ref_table = u"par \"p\"";
  badKey.ref_column = u"id";
  return {
      {"InPlace", {add, renameG}, 0, true, false},
      {"OneRebuild", {Op(u"child c", u"set_not_null", u"v")}, 0, true, false},
      // Drops the large column, so the rebuilt table fits in what the backup leaves.
      {"RebuildPlusInPlace", {renameP, Op(u"child c", u"drop_column", u"raw"), add}, 0, true, false},
      {"RetypeAbort", {retype(0)}, kConvertAbort, false, false},
      {"RetypeNull", {retype(1)}, kConvertNull, true, false},
      {"RetypeKeepText", {retype(2)}, kConvertKeepText, true, false},
      {"NotNullFails", {Op(u"g", u"set_not_null", u"note"), Op(u"child c", u"set_not_null", u"pid")}, 0, false, false},
      {"ForeignKeyFails", {badKey}, 0, false, false},
      {"RebuildOutgrowsTheFile", {Op(u"child c", u"set_not_null", u"v"), pad}, 0, true, true},
  };
}

class SchemaChangeFaults : public ::testing::TestWithParam<size_t> {
 protected:
  void TearDown() override { SetSchemaStepHookForTest(nullptr); }
};

}  // namespace

TEST_P(SchemaChangeFaults, OldOrNewNeverBetween) {
  const BatchCase c = Batches()[GetParam()];
  const std::string fixture = Fixture();
  struct stat st {};
  ASSERT_EQ(stat(fixture.c_str(), &st), 0);

  // The whole change, uninterrupted.
  const Outcome whole = RunChild(fixture, c.ops, c.action, 0, 0);
  ASSERT_EQ(whole.exitCode, c.succeeds ? 0 : 1);
  std::vector<Outcome> runs;
  for (int step = 1; step < 64; ++step) {
    Outcome o = RunChild(fixture, c.ops, c.action, step, 0);
    if (!o.killed) break;
    runs.push_back(o);
  }
  EXPECT_GE(runs.size(), c.succeeds ? 6u : 4u) << "the road has that many steps";
  const size_t killed = runs.size();
  int failedInside = 0;  // with room for the backup, the disk filled during the change
  for (double share : {0.25, 0.9, 1.0, 1.02, 1.1, 1.3, 1.6, 2.0, 2.6, 3.5}) {
    runs.push_back(RunChild(fixture, c.ops, c.action, 0, rlim_t(double(st.st_size) * share)));
    failedInside += share > 1.01 && runs.back().exitCode == 1;
  }
  if (c.succeeds && c.outgrowsFile) {
    EXPECT_GT(failedInside, 0);
  }

  std::vector<std::string> paths{fixture, whole.path};
  for (const Outcome& o : runs) paths.push_back(o.path);
  const std::vector<std::string> snaps = PySnapshots(paths);
  const std::string before = Comparable(snaps[0]), after = Comparable(snaps[1]);
  ASSERT_EQ(before.substr(0, 13), "integrity ok\n") << before;
  if (c.succeeds) {
    ASSERT_NE(after, before);
    // No row is lost or renumbered anywhere, children of a rebuilt parent included.
    auto old = RowIds(before), now = RowIds(after);
    for (const char* table : {"'par \"p\"'", "'child c'", "'g'"}) {
      EXPECT_EQ(now[table], old[table]) << table;
      EXPECT_FALSE(old[table].empty());
    }
  } else {
    EXPECT_EQ(after, before);
  }
  int sawNew = 0, sawOld = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Outcome& o = runs[i];
    const std::string now = Comparable(snaps[i + 2]);
    const std::string where = i < killed ? "killed at " + o.step : "file size limit, exit " + std::to_string(o.exitCode);
    EXPECT_EQ(now.substr(0, 13), "integrity ok\n") << where << "\n" << now;
    const bool isOld = now == before, isNew = now == after;
    EXPECT_TRUE(isOld || isNew) << where << "\n" << now;
    sawOld += isOld;
    sawNew += isNew && !isOld;
    if (i < killed) {
      // Before the commit the file is the old one; once committed, the new one.
      if (o.step == "committed") {
        EXPECT_TRUE(isNew) << where;
      } else {
        EXPECT_TRUE(isOld) << where;
      }
      // The backup is copied while the change runs; the commit waits until it is whole.
      if (o.step == "backed_up" || o.step == "commit" || o.step == "committed") {
        EXPECT_TRUE(Exists(o.path + ".pre-alter-batch.bak")) << where;
      }
    } else if (o.exitCode == 0) {
      EXPECT_TRUE(isNew) << where;
    } else {
      EXPECT_TRUE(isOld) << where;
    }
  }
  EXPECT_GT(sawOld, 0);
  if (c.succeeds) {
    EXPECT_GT(sawNew, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Batches, SchemaChangeFaults, ::testing::Range<size_t>(0, Batches().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(Batches()[info.param].name);
                         });

// The backup is copied while the change runs: a backup that cannot be made (here its temporary
// file's name is taken by a folder) fails the change after all its work, which is rolled back:
// python3 reads the file as it was, and no backup claims to be whole.
TEST(SchemaChangeBackup, ABackupThatFailsBesideTheChangeLeavesTheFileAsItWas) {
  const std::string fixture = Fixture();
  for (size_t i : {size_t(1), size_t(2), size_t(0)}) {  // one rebuild, a rebuild and in place, in place
    const BatchCase c = Batches()[i];
    const std::string folder = NewFolder();
    const std::string path = folder + "/data.sqlite";
    CopyFile(fixture, path);
    ASSERT_EQ(mkdir((path + ".pre-alter-batch.bak.tmp").c_str(), 0755), 0);
    sqlite3* db = nullptr;
    std::u16string message;
    ASSERT_EQ(OpenDbbDatabase(U16(path), false, &db, 0, &message), 0) << U8(message);
    std::vector<std::u16string> touched{u"kept"};
    EXPECT_EQ(DBB_ApplyAlterBatch(db, U16(path), c.ops, c.action, &touched), 0) << c.name;
    const std::string error = U8(DBB_Alter_GetLastError());
    EXPECT_EQ(error.rfind("Pre-alter batch backup failed: Failed to create temporary backup file: ", 0), 0u)
        << c.name << ": " << error;
    EXPECT_EQ(touched, std::vector<std::u16string>{u"kept"}) << c.name;
    CloseDbbDatabase(db, U16(path));
    EXPECT_FALSE(Exists(path + ".pre-alter-batch.bak")) << c.name;
    const std::vector<std::string> snaps = PySnapshots({fixture, path});
    EXPECT_EQ(Comparable(snaps[1]), Comparable(snaps[0])) << c.name;
  }
}

// The backup copied beside the change holds the file as it was before it, not a page of the
// change itself, while the file holds the whole change.
TEST(SchemaChangeBackup, TheBackupHoldsTheFileAsItWasBeforeTheChange) {
  const std::string fixture = Fixture();
  for (size_t i : {size_t(1), size_t(8), size_t(0)}) {  // one rebuild, one that outgrows the file, in place
    const BatchCase c = Batches()[i];
    const std::string path = NewFolder() + "/data.sqlite";
    CopyFile(fixture, path);
    sqlite3* db = nullptr;
    std::u16string message;
    ASSERT_EQ(OpenDbbDatabase(U16(path), false, &db, 0, &message), 0) << U8(message);
    std::vector<std::u16string> touched;
    EXPECT_EQ(DBB_ApplyAlterBatch(db, U16(path), c.ops, c.action, &touched), 1)
        << c.name << ": " << U8(DBB_Alter_GetLastError());
    CloseDbbDatabase(db, U16(path));
    const std::vector<std::string> snaps = PySnapshots({fixture, path + ".pre-alter-batch.bak", path});
    EXPECT_EQ(Comparable(snaps[1]), Comparable(snaps[0])) << c.name;
    EXPECT_NE(Comparable(snaps[2]), Comparable(snaps[0])) << c.name;
    EXPECT_EQ(snaps[2].substr(0, 13), "integrity ok\n") << c.name;
  }
}
