// Attach, load, relink and clear; see attachment_store.h.
#include "dbbuilder/reports/attachments/store/attachment_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/reports/attachments/inspect/file_kinds.h"
#include "dbbuilder/reports/attachments/inspect/media_length.h"
#include "dbbuilder/reports/attachments/inspect/source_bytes.h"
#include "dbbuilder/reports/attachments/inspect/thumbnails.h"
#include "dbbuilder/reports/attachments/store/attachment_paths.h"
#include "platform/os/files/regular_file_copy.h"

namespace Dbb {
namespace {

// Keeps each attachment in two places that have to agree: the user's own field, holding a 4-byte
// header followed by the file's bytes or its relative path, and a row of facts in
// _dbb_attachments. Attaching and replacing gather the facts and make any linked copy first, then
// change both places in one WriteTransaction. An earlier linked copy is deleted only after that
// succeeds; otherwise the new copy is removed and the earlier one stays. Clearing follows the same
// order without a new copy. The key always takes parameters 1 to 3, so other values start at 4.
constexpr std::u16string_view kKeyWhere = u" WHERE table_name = ?1 AND column_name = ?2 AND record_id = ?3";

std::u16string DatabasePath(sqlite3* db) { return DbFileName(db, u"main"); }

// What an attachment's row says of its file, gathered before anything is written.
struct FileFacts {
  std::u16string file_name, mime_type;
  // Zero also stands for "does not apply": duration_ms stays 0 unless the extension is one of
  // audio or video.
  int64_t file_size = 0, width = 0, height = 0, duration_ms = 0;
  std::string thumbnail;
};

// The size comes from the caller, which has already measured the file and refused anything that is
// not regular.
FileFacts GatherFacts(const std::u16string& source, int64_t size) {
  FileFacts f;
  f.file_name = AttachmentFileName(source);
  f.file_size = size;
  f.mime_type = DBB_MimeTypeForPath(source);
  InspectImageFile(source, &f.width, &f.height, &f.thumbnail);
  if (DBB_IsAudioExtension(source) || DBB_IsVideoExtension(source)) f.duration_ms = DBB_Media_ProbeDurationMs(source);
  return f;
}

// A new linked copy of `source` in the database's .files folder (made when missing), under a
// fresh name; its stored rel_path and full path. False (nothing left behind) when it fails.
bool MakeLinkedCopy(const std::u16string& databasePath, const std::u16string& table, const std::u16string& column,
                    int64_t recordId, const std::u16string& source, std::u16string* relPath, std::u16string* copyPath) {
  const std::u16string folder = DBB_Attachment_FolderPath(databasePath);
  // A database without a file has no folder, so an attachment that would have to be linked fails
  // here.
  if (folder.empty()) return false;
  const std::string folder8 = Utf16ToUtf8(folder);
  struct stat st {};
  // Another process may make the folder between the two calls, so EEXIST is no failure. The second
  // stat decides, and it also refuses a plain file that bears the folder's name.
  if (stat(folder8.c_str(), &st) != 0 && mkdir(folder8.c_str(), 0777) != 0 && errno != EEXIST) return false;
  if (stat(folder8.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::u16string name = LinkedCopyName(table, column, recordId, source);
    Platform_Files::FileCopyRequest request;
    request.source = Utf16ToUtf8(source);
    request.target = folder8 + Utf16ToUtf8(name);
    Platform_Files::FileCopyOutcome outcome;
    // The request does not ask to replace, so a taken name shows up as EEXIST and the next attempt
    // draws a new one. Any other error would come again and ends the loop.
    if (Platform_Files::CopyRegularFile(request, outcome)) {
      DropExecuteBits(folder + name);
      *relPath = DBB_Attachment_FolderName(databasePath) + u"/" + name;
      *copyPath = folder + name;
      return true;
    }
    if (outcome.error != EEXIST) return false;
  }
  return false;
}

void RemoveFile(const std::u16string& path) {
  if (!path.empty()) unlink(Utf16ToUtf8(path).c_str());
}

// BEGIN IMMEDIATE, or a savepoint when the caller already holds a transaction.
class WriteTransaction {
 public:
  // Whether a transaction is open has to be asked before this class opens its own; afterwards the
  // answer would be yes in both cases.
  explicit WriteTransaction(sqlite3* db) : db_(db), nested_(DbInTransaction(db)) {
    open_ = (nested_ ? DbExec(db, u"SAVEPOINT dbb_attachment") : DbBeginImmediate(db)) == kDbOk;
  }
  ~WriteTransaction() {
    // Whatever was not committed is undone when the scope ends, so callers can simply return
    // early.
    if (!open_) return;
    if (nested_) {
      // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then removes it.
      // The caller's own transaction stays open.
      DbExec(db_, u"ROLLBACK TO dbb_attachment");
      DbExec(db_, u"RELEASE dbb_attachment");
    } else {
      DbRollback(db_);
    }
  }
  bool open() const { return open_; }
  bool Commit() {
    if (!open_) return false;
    // Releasing a savepoint inside the caller's transaction makes nothing permanent yet; that
    // waits for the caller's commit.
    const bool ok = (nested_ ? DbExec(db_, u"RELEASE dbb_attachment") : DbCommit(db_)) == kDbOk;
    // After a failed commit open_ stays true, so the destructor still rolls back.
    if (ok) open_ = false;
    return ok;
  }

 private:
  sqlite3* db_;
  bool nested_;
  bool open_ = false;
};

bool WriteFieldValue(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                     const std::string* value) {
  // SQL parameters cannot stand for identifiers, so table and column are quoted into the text. The
  // record id is the rowid of the user's table, and a null value pointer sets the field to NULL.
  // Triggers are not switched off here, unlike for the attachment's own row.
  DbStatement s(db, u"UPDATE " + QuoteSqlIdent(table) + u" SET " + QuoteSqlIdent(column) + u" = ?1 WHERE rowid = ?2");
  if (!s.ok()) return false;
  if (value)
    DbBindBlob(s.get(), 1, value->data(), static_cast<int64_t>(value->size()));
  else
    DbBindNull(s.get(), 1);
  DbBindInt(s.get(), 2, recordId);
  return s.Run();
}

// The text after the header is the same "shop.files/att_…" form that the row keeps in rel_path.
// Being relative, it stays valid when the database and its folder are moved together.
std::string LinkedValue(const std::u16string& relPath) { return std::string("DBB\x02", 4) + Utf16ToUtf8(relPath); }

// mode and relPath mean something only when found is true.
struct StoredLink {
  bool found = false;
  int64_t mode = 0;
  std::u16string relPath;
};

StoredLink ReadStoredLink(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId) {
  StoredLink link;
  DbStatement s(db, u"SELECT storage_mode, rel_path FROM _dbb_attachments" + std::u16string(kKeyWhere), {table, column});
  // Without the attachments table the statement cannot be prepared, which counts as no earlier
  // attachment.
  if (!s.ok()) return link;
  DbBindInt(s.get(), 3, recordId);
  if (s.Row()) {
    link.found = true;
    link.mode = DbColumnInt(s.get(), 0);
    link.relPath = DbColumnText(s.get(), 1);
  }
  return link;
}

// The earlier linked copy, once nothing refers to it any more.
void DeleteEarlierCopy(const std::u16string& databasePath, const StoredLink& earlier, const std::u16string& newRelPath) {
  // Only mode 2 has a file of its own. The comparison protects the copy just stored; callers that
  // store no new copy pass "". The outcome of the deletion is not reported, since the database
  // change already stands.
  if (earlier.found && earlier.mode == 2 && !earlier.relPath.empty() && earlier.relPath != newRelPath)
    DeleteLinkedCopy(databasePath, earlier.relPath);
}

// ?3 the record, ?4 to ?8 name, size, type, width and height: the same in the insert and the update.
void BindRecordAndFacts(sqlite3_stmt* stmt, int64_t recordId, const FileFacts& facts) {
  // Parameters 1 and 2, table and column, are given to the statement when it is constructed.
  DbBindInt(stmt, 3, recordId);
  DbBindText(stmt, 4, facts.file_name);
  DbBindInt(stmt, 5, facts.file_size);
  DbBindText(stmt, 6, facts.mime_type);
  DbBindInt(stmt, 7, facts.width);
  DbBindInt(stmt, 8, facts.height);
}

// The attachment's own row (the program's metadata: the file's triggers do not run).
bool StoreAttachmentRow(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                        const FileFacts& facts, int64_t storageMode, const std::u16string& relPath) {
  // Has to come before the statement is prepared, because SQLite compiles a table's triggers into
  // it.
  const DbTriggersOff ownWrite(db);
  // OR REPLACE acts through the table's UNIQUE key: attaching again removes the old row and
  // inserts a new one, which gets a new id and created_at.
  DbStatement insert(db,
                     u"INSERT OR REPLACE INTO _dbb_attachments (table_name, column_name, record_id, file_name, "
                     u"file_size, mime_type, width, height, duration_ms, storage_mode, rel_path, thumbnail) "
                     u"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                     {table, column});
  if (!insert.ok()) return false;
  BindRecordAndFacts(insert.get(), recordId, facts);
  DbBindInt(insert.get(), 9, facts.duration_ms);
  DbBindInt(insert.get(), 10, storageMode);
  DbBindText(insert.get(), 11, relPath);
  // No thumbnail is stored as NULL, which DBB_Attachment_LoadThumbnail gives back as an empty
  // string.
  if (facts.thumbnail.empty())
    DbBindNull(insert.get(), 12);
  else
    DbBindBlob(insert.get(), 12, facts.thumbnail.data(), static_cast<int64_t>(facts.thumbnail.size()));
  return insert.Run();
}

// A replaced linked file's facts in the attachment's row (the program's metadata, as above).
bool UpdateAttachmentRow(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                         const FileFacts& facts, const std::u16string& relPath) {
  const DbTriggersOff ownWrite(db);
  DbStatement update(db,
                     u"UPDATE _dbb_attachments SET file_name = ?4, file_size = ?5, mime_type = ?6, width = ?7, "
                     u"height = ?8, rel_path = ?9" +
                         std::u16string(facts.thumbnail.empty() ? u"" : u", thumbnail = ?10") + std::u16string(kKeyWhere),
                     {table, column});
  if (!update.ok()) return false;
  BindRecordAndFacts(update.get(), recordId, facts);
  DbBindText(update.get(), 9, relPath);
  if (!facts.thumbnail.empty())
    DbBindBlob(update.get(), 10, facts.thumbnail.data(), static_cast<int64_t>(facts.thumbnail.size()));
  // DBB_Attachment_Replace looks the row up before its transaction begins. If the row has gone by
  // then, the count is 0 and the whole change is rolled back.
  return update.Run() && DbChanges(db) == 1;
}

bool ParseWholeNumber(const std::u16string& text, int64_t* out) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == u' ' || text[a] == u'\t')) ++a;
  while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t')) --b;
  bool negative = false;
  // The index moves past the sign, so a lone "-" leaves no digits and is refused just below. " +42
  // " gives 42.
  if (a < b && (text[a] == u'-' || text[a] == u'+')) negative = text[a++] == u'-';
  if (a == b) return false;
  int64_t value = 0;
  for (size_t i = a; i < b; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    // Stops at INT64_MAX instead of overflowing. Up to 922337203685477579 one more digit fits, as
    // times 10 plus 9 gives 9223372036854775799. Above that the value becomes INT64_MAX and stays
    // there, and its negative still fits.
    value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (text[i] - u'0');
  }
  *out = negative ? -value : value;
  return true;
}

}  // namespace

// Tests only the form of the key. Whether the table, column and record exist shows later, in the
// statements themselves.
bool ValidAttachmentKey(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId) {
  return db && !table.empty() && !column.empty() && recordId > 0;
}

void DBB_EnsureAttachmentTables(sqlite3* db) {
  if (!db) return;
  // Read first: tables that are there cost no write. Missing ones are made in one transaction
  // (a savepoint inside the caller's), so a new database pays one commit, not one per statement.
  {
    DbStatement present(db,
                        u"SELECT count(*) FROM sqlite_master WHERE name IN "
                        u"('_dbb_attachments', 'idx_dbb_attachments_lookup', '_dbb_settings')");
    // The count is 3 only when both tables and the index are there. Otherwise all three statements
    // run, and IF NOT EXISTS passes over what is already present.
    if (present.Row() && DbColumnInt(present.get(), 0) == 3) return;
  }
  WriteTransaction tx(db);
  if (!tx.open()) return;
  // The UNIQUE clause is what gives one row per table, column and record when StoreAttachmentRow
  // replaces. If this statement fails, the return leaves tx uncommitted and its destructor rolls
  // back.
  if (DbExec(db,
             u"CREATE TABLE IF NOT EXISTS _dbb_attachments (id INTEGER PRIMARY KEY AUTOINCREMENT, "
             u"table_name TEXT NOT NULL, column_name TEXT NOT NULL, record_id INTEGER NOT NULL, "
             u"file_name TEXT NOT NULL, file_size INTEGER NOT NULL, mime_type TEXT NOT NULL, "
             u"width INTEGER NOT NULL DEFAULT 0, height INTEGER NOT NULL DEFAULT 0, "
             u"duration_ms INTEGER NOT NULL DEFAULT 0, storage_mode INTEGER NOT NULL, "
             u"rel_path TEXT NOT NULL DEFAULT '', thumbnail BLOB, "
             u"created_at TEXT NOT NULL DEFAULT (datetime('now')), "
             u"UNIQUE(table_name, column_name, record_id))") != kDbOk)
    return;
  DbExec(db,
         u"CREATE INDEX IF NOT EXISTS idx_dbb_attachments_lookup ON _dbb_attachments "
         u"(table_name, column_name, record_id)");
  DbExec(db, u"CREATE TABLE IF NOT EXISTS _dbb_settings (setting_key TEXT PRIMARY KEY, setting_val TEXT NOT NULL DEFAULT '')");
  tx.Commit();
}

int64_t DBB_Attachment_ThresholdBytes(sqlite3* db) {
  if (!db) return kDefaultAttachmentThreshold;
  int64_t value = 0;
  // A missing, malformed, zero or negative setting gives the default. One too large for 64 bits
  // has been parsed as INT64_MAX and is capped below.
  if (!ParseWholeNumber(GetDbbSetting(db, u"attachment_threshold_bytes", u""), &value) || value <= 0)
    return kDefaultAttachmentThreshold;
  return std::min(value, kMaxAttachmentThreshold);
}

int DBB_AttachFile(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                   const std::u16string& sourcePath, int64_t thresholdBytes) {
  if (!ValidAttachmentKey(db, table, column, recordId)) return 0;
  // The database's own files are not read here: closing our descriptor would drop its locks.
  if (DbIsOwnFile(db, sourcePath)) return 0;
  const int64_t size = RegularFileSize(sourcePath);
  if (size < 0) return 0;
  DBB_Attachment_InitImageCodecs();
  // Without the settings table yet the default threshold holds; the tables are made inside the
  // attach's own transaction below, so a first attach commits once.
  const int64_t threshold =
      thresholdBytes >= 0 ? std::min(thresholdBytes, kMaxAttachmentThreshold) : DBB_Attachment_ThresholdBytes(db);
  // The threshold itself already links: with 1000, a file of 1000 bytes is linked and one of 999
  // embedded. A threshold of 0 links everything, empty files too, and a negative argument means
  // the database's own setting.
  const bool linked = size >= threshold;
  const std::u16string databasePath = DatabasePath(db);
  FileFacts facts = GatherFacts(sourcePath, size);
  std::string value;
  std::u16string relPath, copyPath;
  if (!linked) {
    std::string bytes;
    // The limit is the largest size that is still embedded.
    if (!ReadSourceBytes(sourcePath, threshold - 1, &bytes)) return 0;
    // The file may have changed since it was measured, so the row records the bytes that are
    // really stored.
    facts.file_size = static_cast<int64_t>(bytes.size());
    value = std::string("DBB\x01", 4) + bytes;
  } else {
    // Copying before the transaction opens keeps the write lock from being held while a large file
    // is copied.
    if (!MakeLinkedCopy(databasePath, table, column, recordId, sourcePath, &relPath, &copyPath)) return 0;
    value = LinkedValue(relPath);
  }
  StoredLink earlier;
  bool done = false;
  {
    WriteTransaction tx(db);
    if (tx.open()) {
      // When tables are missing this opens a second savepoint with the same name inside the open
      // transaction. SQLite takes a repeated name to mean the innermost one, so ending it leaves
      // the outer work open.
      DBB_EnsureAttachmentTables(db);
      // Has to be read before the row is replaced; afterwards the earlier rel_path would be lost
      // and its file could not be found for deletion.
      earlier = ReadStoredLink(db, table, column, recordId);
      // The field and the row change together or not at all: the first step that fails skips the
      // commit, and leaving the block rolls back.
      done = WriteFieldValue(db, table, column, recordId, &value) &&
             StoreAttachmentRow(db, table, column, recordId, facts, linked ? 2 : 1, relPath) && tx.Commit();
    }
  }
  if (!done) {
    // For an embedded file copyPath is empty and nothing is removed.
    RemoveFile(copyPath);
    return 0;
  }
  // When a linked attachment has become an embedded one, relPath is empty and differs from the
  // earlier path, so the old copy goes.
  DeleteEarlierCopy(databasePath, earlier, relPath);
  return 1;
}

int DBB_Attachment_Load(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                        DbbAttachmentInfo* info) {
  if (!db || !info) return 4;
  DbStatement s(db,
                u"SELECT id, file_name, file_size, mime_type, width, height, duration_ms, storage_mode, rel_path, "
                u"created_at FROM _dbb_attachments" +
                    std::u16string(kKeyWhere),
                {table, column});
  // A missing table gives 1, the same as a missing row; loading never creates the tables.
  if (!s.ok()) return 1;
  DbBindInt(s.get(), 3, recordId);
  // *info is overwritten only once a row is found, so a caller's values survive a failed load.
  if (!s.Row()) return 1;
  sqlite3_stmt* r = s.get();
  *info = {};
  info->id = DbColumnInt(r, 0);
  info->table_name = table;
  info->column_name = column;
  info->record_id = recordId;
  info->file_name = DbColumnText(r, 1);
  info->file_size = DbColumnInt(r, 2);
  info->mime_type = DbColumnText(r, 3);
  info->width = DbColumnInt(r, 4);
  info->height = DbColumnInt(r, 5);
  info->duration_ms = DbColumnInt(r, 6);
  info->storage_mode = DbColumnInt(r, 7);
  info->rel_path = DbColumnText(r, 8);
  info->created_at = DbColumnText(r, 9);
  return 0;
}

std::string DBB_Attachment_LoadThumbnail(sqlite3* db, const std::u16string& table, const std::u16string& column,
                                         int64_t recordId) {
  DbStatement s(db, u"SELECT thumbnail FROM _dbb_attachments" + std::u16string(kKeyWhere), {table, column});
  if (!s.ok()) return {};
  DbBindInt(s.get(), 3, recordId);
  if (!s.Row()) return {};
  // The bytes belong to the statement and do not outlive it, hence the copy into a string. NULL
  // and an empty blob both give an empty string.
  const void* bytes = DbColumnBlob(s.get(), 0);
  const int64_t n = DbColumnBytes(s.get(), 0);
  return bytes && n > 0 ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(n)) : std::string();
}

int DBB_Attachment_Clear(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId) {
  if (!ValidAttachmentKey(db, table, column, recordId)) return 0;
  // Makes sure the DELETE below has a table to work on, even in a database that never had an
  // attachment.
  DBB_EnsureAttachmentTables(db);
  StoredLink earlier;
  {
    WriteTransaction tx(db);
    if (!tx.open()) return 0;
    earlier = ReadStoredLink(db, table, column, recordId);
    bool removed = false;
    {
      // The inner block ends before the user's field is written, so triggers are off only for the
      // program's own table.
      const DbTriggersOff ownWrite(db);
      DbStatement remove(db, u"DELETE FROM _dbb_attachments" + std::u16string(kKeyWhere), {table, column});
      DbBindInt(remove.get(), 3, recordId);
      removed = remove.ok() && remove.Run();
    }
    // The number of deleted rows is not checked, so a field without an attachment row is set to
    // NULL all the same.
    if (!removed || !WriteFieldValue(db, table, column, recordId, nullptr) || !tx.Commit()) return 0;
  }
  // Reached only after the commit, with "" because no new copy has to be spared.
  DeleteEarlierCopy(DatabasePath(db), earlier, u"");
  return 1;
}

int DBB_Attachment_Replace(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                           const std::u16string& newSourcePath) {
  if (!ValidAttachmentKey(db, table, column, recordId)) return 0;
  const int64_t size = RegularFileSize(newSourcePath);
  if (size < 0) return 0;
  const StoredLink earlier = ReadStoredLink(db, table, column, recordId);
  // Only a linked attachment can be replaced. An embedded or missing one answers 0 before anything
  // is written. The new file is linked whatever its size, as no threshold is consulted.
  if (!earlier.found || earlier.mode != 2) return 0;
  const std::u16string databasePath = DatabasePath(db);
  DBB_Attachment_InitImageCodecs();
  const FileFacts facts = GatherFacts(newSourcePath, size);
  std::u16string relPath, copyPath;
  if (!MakeLinkedCopy(databasePath, table, column, recordId, newSourcePath, &relPath, &copyPath)) return 0;
  bool done = false;
  {
    WriteTransaction tx(db);
    if (tx.open()) {
      const std::string value = LinkedValue(relPath);
      // The row goes first: when it is gone, the user's field is not touched.
      done = UpdateAttachmentRow(db, table, column, recordId, facts, relPath) &&
             WriteFieldValue(db, table, column, recordId, &value) && tx.Commit();
    }
  }
  if (!done) {
    RemoveFile(copyPath);
    return 0;
  }
  DeleteEarlierCopy(databasePath, earlier, relPath);
  return 1;
}

// Removes the file alone; the row and the field stay and still name it. The path is read from the
// row, so call this before the row is deleted.
void DBB_Attachment_DeleteLinkedFile(sqlite3* db, const std::u16string& table, const std::u16string& column,
                                     int64_t recordId) {
  const StoredLink link = ReadStoredLink(db, table, column, recordId);
  DeleteEarlierCopy(DatabasePath(db), link, u"");
}

}  // namespace Dbb
