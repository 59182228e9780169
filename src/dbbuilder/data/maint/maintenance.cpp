// Database maintenance operations over an open connection.
#include "dbbuilder/data/maint/maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "core/document/io/disk_space.h"
#include "core/files/file_op_error.h"
#include "core/files/file_safety.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "platform/os/files/file_calls.h"

namespace Dbb {

namespace {

// Makes compact copies and emptied clones of an open database and reports on its integrity. The
// copy and the clone both begin with Prepare, which checks the target and checkpoints the
// write-ahead log; they then VACUUM INTO a randomly named file beside the target and move it into
// place as the last step, so a failed build never reaches the target. The clone is reworked while
// it is still that temporary file. Failures are kept in one shared text, which the next copy,
// clone, checkpoint or report clears, so read it before calling again.
constexpr int kRow = 100;
// SQLite's step result for a statement that ran to its end; VacuumInto accepts nothing else as
// success.
constexpr int kDone = 101;

std::u16string& LastError() {
  static std::u16string text;
  return text;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool Fail(const std::u16string& text) {
  LastError() = text;
  return false;
}

// A random number from 0 to 2147483647 in upper-case hexadecimal.
std::string RandomHex() {
  // The engine is seeded once and shared by later calls.
  static std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<int64_t> pick(0, 2147483647);
  static const char digits[] = "0123456789ABCDEF";
  int64_t v = pick(engine);
  std::string out;
  // Takes the lowest digit first and puts each new one in front: 255 gives "F", then "FF". The
  // do-while form makes 0 come out as "0" and not as empty text.
  do {
    out.insert(out.begin(), digits[v % 16]);
    v /= 16;
  } while (v);
  return out;
}

// The result of unlink is ignored, as a file that is not there is the expected case.
void RemoveIfThere(const std::string& path) { unlink(path.c_str()); }

// The folder part of a path, with its final "/"; "" when there is none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The probe is created exclusively, never through a symlink, and deleted at once.
bool FolderWritable(const std::string& folder) {
  const std::string probe = (folder.empty() ? std::string("./") : folder) + "_dbb_perm_test_" + RandomHex() + ".tmp";
  // Really creating a file tests what permission bits alone cannot show, such as a read-only
  // mount. O_EXCL makes the call fail on an existing name, so the unlink below removes only the
  // file made here.
  const int fd = Platform_Files::FileOpen(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// VACUUM INTO temp; on failure the temp is gone and the message set.
bool VacuumInto(sqlite3* db, const std::string& temp, const std::u16string& prepareFail,
                const std::u16string& stepFail) {
  // VACUUM INTO refuses a destination that already exists and is not empty.
  RemoveIfThere(temp);
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db, u"VACUUM INTO ?;", &stmt) != 0 || !stmt) return Fail(prepareFail + DbErrorMessage(db));
  DbBindText(stmt, 1, Utf8ToUtf16(temp));
  const int rc = DbStep(stmt);
  DbFinalize(stmt);
  if (rc != kDone) {
    // The message is taken before the temporary file is removed.
    Fail(stepFail + DbErrorMessage(db));
    RemoveIfThere(temp);
    return false;
  }
  return true;
}

// Steps shared by the copy and the clone: the handle, the target checks and the checkpoint.
bool Prepare(sqlite3* db, const std::u16string& source, const std::u16string& target) {
  LastError().clear();
  if (!db) return Fail(u"Database handle is null");
  // The source path serves only the target checks; the data itself is read through db. With no
  // path given, the connection's own file name is used, and if that is empty too CheckTarget
  // refuses it.
  const std::u16string from = source.empty() ? DbFileName(db, u"main") : source;
  // The checkpoint runs only once the target has passed its checks.
  return DBB_Maintenance_CheckTarget(from, target) && DBB_Maintenance_WalCheckpoint(db);
}

// The tables of the clone that are emptied: all but SQLite's own and the metadata tables.
std::vector<std::u16string> TablesToEmpty(sqlite3* clone) {
  std::vector<std::u16string> names;
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(clone, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name;",
                &stmt) != 0 || !stmt)
    return names;
  while (DbStep(stmt) == kRow) {
    std::u16string name = DbColumnText(stmt, 0);
    // A name for which DbbMetaTableSql has a definition is a metadata table and keeps its rows.
    if (DbbMetaTableSql(name).empty()) names.push_back(std::move(name));
  }
  DbFinalize(stmt);
  return names;
}

}  // namespace

std::u16string DBB_Maintenance_GetLastError() { return LastError(); }
void DBB_Maintenance_SetLastError(const std::u16string& text) { LastError() = text; }

// Expects both paths and changes neither file, though it briefly creates a probe in the target's
// folder. The order matters: the source is examined first, because its identity and size are
// needed by the later checks.
bool DBB_Maintenance_CheckTarget(const std::u16string& source, const std::u16string& target) {
  if (source.empty() || target.empty()) return Fail(u"Source or target path is empty");
  const std::string src = Utf16ToUtf8(source), dst = Utf16ToUtf8(target);
  struct stat s {};
  if (stat(src.c_str(), &s) != 0 || !S_ISREG(s.st_mode))
    return Fail(u"Source file does not exist or cannot be read: " + source);
  // The same file under any spelling, symlink or hard link is the source itself.
  struct stat t {};
  // stat follows symlinks, so device and inode describe the file that is finally reached; a target
  // that does not exist yet is allowed.
  const bool targetExists = stat(dst.c_str(), &t) == 0;
  if (targetExists && t.st_dev == s.st_dev && t.st_ino == s.st_ino)
    return Fail(u"Target path cannot be the source file itself: " + target);
  const std::string folder = FolderOf(dst);
  const std::u16string folderText = folder.empty() ? u"./" : Utf8ToUtf16(folder);
  if (!FolderWritable(folder)) return Fail(u"Target directory is not writable: " + folderText);
  // Replacing a file by rename needs write permission on the folder, not on the file, so a
  // read-only target would not stop it by itself. Mode 0444 has no write bit and is refused; 0644
  // passes.
  if (targetExists && S_ISREG(t.st_mode) && (t.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return Fail(u"Target file is read-only: " + target);
  const std::string checked = folder.empty() ? std::string(".") : folder;
  // The space needed is taken as the source's current size. When G_MaintenanceSpaceCheck is set,
  // it decides in place of the usual disk check.
  const int enough = G_MaintenanceSpaceCheck ? G_MaintenanceSpaceCheck(checked, s.st_size)
                                             : Document_Core::CheckDiskSpace(checked, s.st_size);
  if (!enough)
    return Fail(u"Insufficient disk space in " + folderText + u": " + Utf8ToUtf16(Document_Core::GetLastFileOpError()));
  return true;
}

bool DBB_Maintenance_WalCheckpoint(sqlite3* db) {
  LastError().clear();
  if (!db) return Fail(u"Database handle is null");
  // Mode 3 is the TRUNCATE checkpoint: the log's pages go into the main file and the log is cut to
  // zero length.
  if (DbWalCheckpoint(db, 3) != 0) return Fail(u"wal_checkpoint(TRUNCATE) failed: " + DbErrorMessage(db));
  return true;
}

bool DBB_BackupVacuumInto(sqlite3* db, const std::u16string& source, const std::u16string& target) {
  if (!Prepare(db, source, target)) return false;
  const std::string dst = Utf16ToUtf8(target);
  // The temporary file lies in the target's own folder, since a rename cannot cross file systems.
  const std::string temp = dst + ".tmp_" + RandomHex() + ".sqlite";
  if (!VacuumInto(db, temp, u"Failed to prepare VACUUM INTO: ", u"VACUUM INTO failed: ")) return false;
  if (!Document_Core::AtomicReplaceFile(temp, dst)) {
    RemoveIfThere(temp);
    return Fail(u"Failed to atomically place compacted copy: " + target);
  }
  return true;
}

// Keeps the schema and the metadata rows but empties the user tables. The steps depend on their
// order: triggers out, foreign keys off, delete in one transaction, triggers back, check, compact,
// close, replace. The source database is never altered by the emptying, which runs on the clone's
// own connection.
bool DBB_CloneSnapshot(sqlite3* db, const std::u16string& source, const std::u16string& target) {
  if (!Prepare(db, source, target)) return false;
  const std::string dst = Utf16ToUtf8(target);
  const std::string temp = dst + ".clone_tmp_" + RandomHex() + ".sqlite";
  if (!VacuumInto(db, temp, u"Failed to prepare clone snapshot: ", u"Clone snapshot failed: ")) return false;
  sqlite3* clone = nullptr;
  if (DbOpen(Utf8ToUtf16(temp), false, &clone) != 0 || !clone) {
    // SQLite can hand back a handle even when the open fails, and that handle still has to be
    // closed.
    if (clone) DbClose(clone);
    RemoveIfThere(temp);
    return Fail(u"Failed to open clone database: " + Utf8ToUtf16(temp));
  }
  // Every failure from here closes the clone and deletes it.
  auto abandon = [&](const std::u16string& text) {
    // The text argument is built before this runs, so a message read from the clone is taken while
    // the connection is still open.
    Fail(text);
    DbClose(clone);
    RemoveIfThere(temp);
    return false;
  };
  // The definitions are saved first because dropping a trigger also removes its row from
  // sqlite_master.
  std::vector<std::pair<std::u16string, std::u16string>> triggers;
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(clone, u"SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND sql IS NOT NULL;", &stmt) == 0 &&
      stmt) {
    while (DbStep(stmt) == kRow) triggers.emplace_back(DbColumnText(stmt, 0), DbColumnText(stmt, 1));
    DbFinalize(stmt);
  }
  // Without this, the deletes below would fire the triggers, which could write new rows or block
  // the delete.
  for (const auto& [name, sql] : triggers) DbExec(clone, u"DROP TRIGGER " + QuoteSqlIdent(name) + u";");
  // Must come before the transaction, as SQLite ignores this setting inside one. The tables are
  // emptied in name order, so a parent may lose its rows before its children.
  DbExec(clone, u"PRAGMA foreign_keys = OFF;");
  if (DbBeginImmediate(clone) != 0) return abandon(u"Failed to begin transaction on clone: " + DbErrorMessage(clone));
  const std::vector<std::u16string> tables = TablesToEmpty(clone);
  for (const std::u16string& name : tables) {
    if (DbExec(clone, u"DELETE FROM " + QuoteSqlIdent(name) + u";") != 0) {
      // Saved before the rollback, which may replace the connection's error message.
      const std::u16string text = u"Failed to clear user table " + name + u": " + DbErrorMessage(clone);
      DbRollback(clone);
      return abandon(text);
    }
  }
  // The counters of every emptied table restart; those of the metadata tables stay.
  sqlite3_stmt* seq = nullptr;
  // sqlite_sequence exists only once a table with AUTOINCREMENT has been created; without it the
  // prepare fails and there is nothing to restart.
  if (DbPrepare(clone, u"DELETE FROM sqlite_sequence WHERE name = ?;", &seq) == 0 && seq) {
    for (const std::u16string& name : tables) {
      DbBindText(seq, 1, name);
      DbStep(seq);
      // A stepped statement must be reset before it can take the next name.
      DbReset(seq);
    }
    DbFinalize(seq);
  }
  // The metadata rows survive the emptying, so their serial counters are set back to 1 separately.
  DbExec(clone, u"UPDATE _dbb_tables SET serial_next = 1;");
  if (DbCommit(clone) != 0) {
    const std::u16string text = u"Failed to commit clone truncation: " + DbErrorMessage(clone);
    DbRollback(clone);
    return abandon(text);
  }
  // Restored after the commit, so the emptying could not fire them. The saved sql is the full
  // CREATE TRIGGER statement.
  for (const auto& [name, sql] : triggers)
    if (DbExec(clone, sql) != 0)
      return abandon(u"Failed to restore trigger " + name + u": " + DbErrorMessage(clone));
  DbExec(clone, u"PRAGMA foreign_keys = ON;");
  std::vector<std::u16string> violations;
  // Rows kept in the metadata tables could still refer to rows just deleted; enforcement was off,
  // so only this check would show it.
  if (DBB_ForeignKeyCheckReport(clone, &violations) > 0)
    return abandon(u"Foreign key violation in clone database: " + violations.back());
  // Deleting rows leaves free pages in the file; this rebuilds it without them. VACUUM cannot run
  // inside a transaction, so it follows the commit.
  if (DbExec(clone, u"VACUUM;") != 0) return abandon(u"VACUUM failed on clone: " + DbErrorMessage(clone));
  const std::u16string integrity = DBB_IntegrityCheck(clone);
  if (integrity != u"ok") return abandon(u"Integrity check failed on clone: " + integrity);
  // Closed before the move, so that SQLite no longer has the file open when it takes the target's
  // name.
  DbClose(clone);
  if (!Document_Core::AtomicReplaceFile(temp, dst)) {
    RemoveIfThere(temp);
    return Fail(u"Failed to atomically place clone: " + target);
  }
  return true;
}

// Returns the number of violations, 0 for none, or -1 when the check could not start. lines may be
// null when only the count is wanted.
int64_t DBB_ForeignKeyCheckReport(sqlite3* db, std::vector<std::u16string>* lines) {
  if (lines) lines->clear();
  LastError().clear();
  // The comma operator drops the false from Fail and returns -1.
  if (!db) return Fail(u"Database handle is null"), -1;
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db, u"PRAGMA foreign_key_check;", &stmt) != 0 || !stmt)
    return Fail(u"Failed to prepare foreign_key_check: " + DbErrorMessage(db)), -1;
  std::vector<std::u16string> found;
  // Each row holds the child table, its rowid, the parent table and the foreign key's index, for
  // example: Table orders, RowID 7 -> Parent customers (FK #0).
  while (DbStep(stmt) == kRow)
    found.push_back(u"Table " + DbColumnText(stmt, 0) + u", RowID " + FormatIntU16(DbColumnInt(stmt, 1)) +
                    u" -> Parent " + DbColumnText(stmt, 2) + u" (FK #" + FormatIntU16(DbColumnInt(stmt, 3)) + u")");
  DbFinalize(stmt);
  if (lines) *lines = found;
  return int64_t(found.size());
}

// Returns exactly "ok" for a sound database, which DBB_CloneSnapshot compares against; otherwise
// the problems found, one per line, or a text starting with "error: ".
std::u16string DBB_IntegrityCheck(sqlite3* db) {
  LastError().clear();
  if (!db) {
    Fail(u"Database handle is null");
    return u"error: null handle";
  }
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db, u"PRAGMA integrity_check;", &stmt) != 0 || !stmt) {
    Fail(u"error: " + DbErrorMessage(db));
    return LastError();
  }
  std::u16string result;
  for (bool first = true; DbStep(stmt) == kRow; first = false) result += (first ? u"" : u"\n") + DbColumnText(stmt, 0);
  DbFinalize(stmt);
  return result;
}

}  // namespace Dbb
