/*
 * Builds small SQLite databases, copies them with BackupFileWithWal and then opens or compares the
 * file at the backup path; one separate test covers CheckDiskSpace. A call returns 1 for success
 * and 0 for failure, with the reason read from GetLastFileOpError straight afterwards. The rule
 * behind the backup tests is that the path holds either the earlier backup, byte for byte, or a
 * whole new copy, and that no temporary file remains. The chunk sizes are globals shared with the
 * code under test, so the tests that lower them do it through a scope object.
 */
#include "core/document/io/file_backup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/document/io/disk_space.h"
#include "core/files/file_op_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

using namespace Document_Core;

namespace {

// The result of mkdir is ignored, so a folder that already exists is reused with its contents.
// Each test passes its own name to keep its files apart from the others'.
std::string Folder(const std::string& name) {
  const std::string dir = QuorvexTest::TempDir() + "/" + name;
  mkdir(dir.c_str(), 0700);
  return dir;
}

// Replaces any existing content. The temporary stream is destroyed at the end of the statement, so
// the bytes are written out before the caller goes on.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Lowers the two sizes for one scope. The destructor puts them back even when a failed ASSERT
// leaves the test early. It writes fixed values, not the ones it found, so an inner scope would
// also end the effect of an outer one.
struct SmallChunks {
  SmallChunks() {
    // Seven bytes is less than one 512-byte page, so a step comes down to a single page.
    G_BackupChunkBytes = 7;
    G_BackupProgressMinBytes = 10;
  }
  ~SmallChunks() {
    G_BackupChunkBytes = 1048576;
    G_BackupProgressMinBytes = 104857600;
  }
};


// A connection for the test's own reads and writes; closed at the end of the scope.
struct Db {
  sqlite3* db = nullptr;
  // The default flags create a missing file. A failed open is reported through EXPECT, which does
  // not stop the test.
  explicit Db(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, flags, nullptr), SQLITE_OK) << path;
  }
  ~Db() { sqlite3_close(db); }
  void Exec(const std::string& sql) const {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  }
  // Gives the first column of the first row, with SQL NULL as an empty string. On an error or an
  // empty result it gives SQLite's message instead, so a failed comparison shows the cause. The
  // message is copied before the statement is finalized, and finalizing is needed for the
  // destructor's sqlite3_close to succeed.
  std::string Text(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    std::string out = "(error)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    else
      out = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return out;
  }
};

// A database of small pages in WAL mode whose last `inLog` rows are only in the log.
void MakeDatabase(const std::string& path, int rows, int inLog = 0) {
  unlink(path.c_str());
  Db d(path);
  // The page size has to come first, because SQLite does not change it once the database is in WAL
  // mode. Automatic checkpoints are turned off for this connection only.
  d.Exec("PRAGMA page_size=512; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
         "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT, pad TEXT); CREATE INDEX t_v ON t(v);");
  // The recursive query counts from 1 and always yields at least one row, so rows must be greater
  // than inLog. Each row carries 60 padding characters: 200 rows hold 12,000 bytes of padding
  // alone, more than 23 pages of 512 bytes.
  d.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(rows - inLog) +
         ") INSERT INTO t(v, pad) SELECT 'first', printf('%.*c', 60, 'x') FROM n;");
  d.Exec("PRAGMA wal_checkpoint(TRUNCATE);");
  if (inLog > 0)
    d.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(inLog) +
           ") INSERT INTO t(v, pad) SELECT 'first', printf('%.*c', 60, 'y') FROM n;");
}

// Opened read-only and without the create flag, so a missing backup is an error and not a new,
// empty database that would pass the check.
std::string IntegrityCheck(const std::string& path) {
  Db d(path, SQLITE_OPEN_READONLY);
  return d.Text("PRAGMA integrity_check;");
}

std::string RowCount(const std::string& path) {
  Db d(path, SQLITE_OPEN_READONLY);
  return d.Text("SELECT count(*) FROM t;");
}

// Nothing of an unfinished copy is left beside the backup.
void ExpectNoTemp(const std::string& backup) {
  for (const char* suffix : {".tmp", ".tmp-journal", ".tmp-wal", ".tmp-shm"})
    EXPECT_FALSE(Exists(backup + suffix)) << suffix;
}

}  // namespace

TEST(DiskSpace, ChecksTheVolumeOfTheFolder) {
  const std::string dir = Folder("space");
  EXPECT_EQ(CheckDiskSpace(dir, 0), 1);
  EXPECT_EQ(CheckDiskSpace(dir + "/not-yet-there.bin", 1), 1);  // the folder of a future file
  EXPECT_EQ(CheckDiskSpace("relative-name.bin", 1), 1);
  // No volume has this much free. The number of free bytes varies, so only the text before and
  // after it is compared.
  EXPECT_EQ(CheckDiskSpace(dir, INT64_MAX), 0);
  const std::string error = GetLastFileOpError();
  EXPECT_EQ(error.rfind("Insufficient disk space: ", 0), 0u) << error;
  EXPECT_NE(error.find(" bytes available, 9223372036854775807 required"), std::string::npos) << error;
}

TEST(FileBackup, CopiesInPageStepsAndReplacesOnlyWithAWholeCopy) {
  SmallChunks small;  // one page per step
  const std::string dir = Folder("backup");
  const std::string source = dir + "/a.sqlite", backup = dir + "/a.bak";
  MakeDatabase(source, 200);
  struct Progress {
    int calls = 0;
    int64_t lastPercent = -1, lastCopied = 0, total = 0;
    int stopAt = 0;
  } p;
  // The percentage is a whole number that must rise on every call and end at 100, so the database
  // has to stay within 101 pages. State travels through the void pointer. As calls is incremented
  // before the comparison, a stopAt of 0 never stops the copy, while 2 stops it after the second
  // page.
  auto onProgress = [](int64_t percent, int64_t copied, int64_t total, void* d) {
    auto* pr = static_cast<Progress*>(d);
    EXPECT_GT(percent, pr->lastPercent);
    EXPECT_EQ(copied, pr->lastCopied + 512);
    pr->lastPercent = percent;
    pr->lastCopied = copied;
    pr->total = total;
    return ++pr->calls == pr->stopAt ? 0 : 1;
  };
  ASSERT_EQ(BackupFileWithWal(source, backup, nullptr, nullptr, onProgress, &p), 1) << GetLastFileOpError();
  EXPECT_EQ(RowCount(backup), "200");
  EXPECT_EQ(IntegrityCheck(backup), "ok");
  EXPECT_EQ(p.total, int64_t(p.calls) * 512);  // a call after every page
  EXPECT_GT(p.calls, 10);
  EXPECT_EQ(p.lastPercent, 100);
  ExpectNoTemp(backup);

  // A copy stopped half-way leaves the earlier backup as it was.
  const std::string before = QuorvexTest::ReadBytes(backup);
  {
    // The scope closes this connection before the next backup. The source now has 50 rows and the
    // backup 200, so the two can be told apart.
    Db d(source);
    d.Exec("DELETE FROM t WHERE id > 50;");
  }
  p = Progress{};
  p.stopAt = 2;
  EXPECT_EQ(BackupFileWithWal(source, backup, nullptr, nullptr, onProgress, &p), 0);
  EXPECT_EQ(GetLastFileOpError(), "Backup cancelled by user or progress callback");
  EXPECT_TRUE(QuorvexTest::ReadBytes(backup) == before);
  ExpectNoTemp(backup);

  // The flag is already set when the call starts, and this route has its own error text, different
  // from the callback's.
  std::atomic<int64_t> cancel{1};
  EXPECT_EQ(BackupFileWithWal(source, backup, nullptr, &cancel, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastFileOpError(), "Backup cancelled by user");
  EXPECT_TRUE(QuorvexTest::ReadBytes(backup) == before);
  ExpectNoTemp(backup);

  ASSERT_EQ(BackupFileWithWal(source, backup, nullptr, nullptr, nullptr, nullptr), 1) << GetLastFileOpError();
  EXPECT_EQ(RowCount(backup), "50");
}

TEST(FileBackup, Failures) {
  const std::string dir = Folder("failures");
  struct Case {
    std::string source, backup, error;
  } cases[] = {
      {"", dir + "/x.bak", "Source or backup path is empty"},
      {dir + "/x", "", "Source or backup path is empty"},
      {dir + "/missing", dir + "/x.bak", "Source file does not exist: " + dir + "/missing"},
      {dir, dir + "/x.bak", "Cannot read source file size: " + dir},
      {dir + "/src", dir + "/no/such/folder/x.bak", "Failed to create temporary backup file: " + dir + "/no/such/folder/x.bak.tmp"},
      // The library's own text says why.
      {dir + "/text", dir + "/x.bak", "Failed to open source file for reading: " + dir + "/text: file is not a database"},
  };
  // Only these two sources are created; "missing" has to stay absent. The text file is 4096 bytes
  // without an SQLite header, so it gets past the existence and size checks and fails when read as
  // a database.
  MakeDatabase(dir + "/src", 3);
  Write(dir + "/text", std::string(4096, 'n'));
  for (const Case& c : cases) {
    EXPECT_EQ(BackupFileWithWal(c.source, c.backup, nullptr, nullptr, nullptr, nullptr), 0) << c.error;
    EXPECT_EQ(GetLastFileOpError(), c.error);
  }
  ExpectNoTemp(dir + "/x.bak");
}

// A second connection holds a read transaction, so the checkpoint cannot fold the log in: the
// copy still holds every committed row and is a sound database.
TEST(FileBackup, AReaderHoldingTheLogGivesASoundCompleteCopy) {
  const std::string dir = Folder("reader");
  const std::string source = dir + "/data.sqlite", backup = dir + "/data.bak";
  MakeDatabase(source, 300);
  Db writer(source), reader(source);
  reader.Exec("BEGIN;");
  // BEGIN alone takes no lock in SQLite; this first read is what fixes the reader's snapshot, so
  // it must come before the writer's changes.
  EXPECT_EQ(reader.Text("SELECT count(*) FROM t;"), "300");
  writer.Exec("PRAGMA wal_autocheckpoint=0; UPDATE t SET v = 'second'; INSERT INTO t(v, pad) VALUES ('second', 'z');");
  ASSERT_EQ(BackupFileWithWal(source, backup, writer.db, nullptr, nullptr, nullptr), 1) << GetLastFileOpError();
  EXPECT_EQ(IntegrityCheck(backup), "ok");
  EXPECT_EQ(RowCount(backup), "301");
  Db copy(backup, SQLITE_OPEN_READONLY);
  // The update reaches all 300 old rows and the new row has the same value, so any "first" here
  // would mean the copy missed part of the log.
  EXPECT_EQ(copy.Text("SELECT group_concat(DISTINCT v) FROM t;"), "second");
  reader.Exec("COMMIT;");
}

// A writer commits and checkpoints after every step of the copy: the copy is the state of the
// one commit it began with, never a mixture.
TEST(FileBackup, AWriterCommittingDuringTheCopyCannotTearIt) {
  SmallChunks small;
  const std::string dir = Folder("writer");
  const std::string source = dir + "/data.sqlite", backup = dir + "/data.bak";
  MakeDatabase(source, 400);
  Db writer(source);
  writer.Exec("PRAGMA wal_autocheckpoint=0;");
  struct Commits {
    Db* writer;
    int n = 0;
  } commits{&writer};
  // Runs between page steps. Every call changes all rows and adds one, so a copy that mixed states
  // would show other values or more than 400 rows.
  auto commitEachStep = [](int64_t, int64_t, int64_t, void* d) {
    auto* c = static_cast<Commits*>(d);
    ++c->n;
    c->writer->Exec("UPDATE t SET v = 'gen" + std::to_string(c->n) + "'; INSERT INTO t(v, pad) VALUES ('new', 'w');");
    sqlite3_exec(c->writer->db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);  // busy: fine
    return 1;
  };
  ASSERT_EQ(BackupFileWithWal(source, backup, nullptr, nullptr, commitEachStep, &commits), 1) << GetLastFileOpError();
  // Makes sure that the writer really did commit many times while the copy was under way.
  EXPECT_GT(commits.n, 10);
  EXPECT_EQ(IntegrityCheck(backup), "ok");
  EXPECT_EQ(RowCount(backup), "400");
  Db copy(backup, SQLITE_OPEN_READONLY);
  EXPECT_EQ(copy.Text("SELECT group_concat(DISTINCT v) FROM t;"), "first");
  EXPECT_EQ(writer.Text("SELECT count(*) FROM t;"), std::to_string(400 + commits.n));
}

// A source whose index pages are damaged copies page by page, but the check of the copy refuses
// it: the earlier backup stays.
TEST(FileBackup, ACopyThatFailsItsCheckIsNotKept) {
  const std::string dir = Folder("damaged");
  const std::string source = dir + "/data.sqlite", backup = dir + "/data.bak";
  MakeDatabase(source, 300);
  Write(backup, "earlier backup");
  std::string bytes = QuorvexTest::ReadBytes(source);
  // Also keeps the subtraction below from wrapping and the damage away from the first page, which
  // holds the file header.
  ASSERT_GT(bytes.size(), 4096u);
  // Overwrites 12 bytes, the length of the longer kind of b-tree page header. In a file of 40,960
  // bytes these are offsets 40,448 to 40,459.
  for (size_t at = bytes.size() - 512; at < bytes.size() - 500; ++at) bytes[at] = '\xee';  // the last page's header
  Write(source, bytes);
  EXPECT_EQ(BackupFileWithWal(source, backup, nullptr, nullptr, nullptr, nullptr), 0);
  const std::string error = GetLastFileOpError();
  EXPECT_EQ(error.rfind("The backup copy of " + source + " failed its check: ", 0), 0u) << error;
  EXPECT_TRUE(QuorvexTest::ReadBytes(backup) == "earlier backup");
  ExpectNoTemp(backup);
}

// Every file call the backup makes (creating the temporary file, syncing, renaming) fails in
// turn: the backup is then the earlier one, else a whole copy.
TEST(FileBackup, AFailedFileCallLeavesTheEarlierBackup) {
  const std::string dir = Folder("faults");
  const std::string source = dir + "/data.sqlite", backup = dir + "/data.bak";
  MakeDatabase(source, 100);
  for (int error : {ENOSPC, EIO, EACCES}) {
    SCOPED_TRACE(error);
    const int64_t calls = TestFaults::SweepFileCallFaults(
        Platform_Files::kCallAny, error,
        [&] {
          // Written again for every run, because a run that got as far as the rename has replaced
          // it.
          Write(backup, "earlier backup");
          return BackupFileWithWal(source, backup, nullptr, nullptr, nullptr, nullptr);
        },
        [&](int64_t step, int made) {
          SCOPED_TRACE(step);
          if (made) {
            EXPECT_EQ(RowCount(backup), "100");
          } else if (Platform_Files::FileFaultHitAFolderForTest()) {
            // The folder's flush after the rename failed: the whole copy stands, reported failed.
            EXPECT_EQ(RowCount(backup), "100");
            EXPECT_FALSE(GetLastFileOpError().empty());
          } else {
            EXPECT_TRUE(QuorvexTest::ReadBytes(backup) == "earlier backup");
            EXPECT_FALSE(GetLastFileOpError().empty());
          }
          ExpectNoTemp(backup);
        });
    // Creating, syncing and renaming make at least three calls; a lower count would mean the sweep
    // had skipped some of them.
    EXPECT_GE(calls, 3);
  }
}
