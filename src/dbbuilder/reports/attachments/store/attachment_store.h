// Attachments of DB Builder records: files kept in a record's column (embedded) or beside the
// database (linked), described by one row of _dbb_attachments each.
//
// The attachment field value (the record's column, a BLOB; a cleared attachment is NULL) — a
// stored format, frozen:
//   offset 0, 3 bytes  "DBB"
//   offset 3, 1 byte   storage mode: 0x01 embedded, 0x02 linked
//   offset 4, rest     embedded: the file's bytes; linked: rel_path in UTF-8 ("<stem>.files/<copy>")
//
// Files below the threshold (the caller's, or the setting attachment_threshold_bytes, 1 MiB by
// default, at most 64 MiB) are embedded, the others linked (attachment_paths.h). Nothing is lost
// on failure: attach and relink write the new copy first, then value and row in one transaction,
// and delete the earlier linked copy only after the commit; a failure removes the new copy and
// leaves value, row and old copy. Clear changes value and row in one transaction, then deletes
// the copy. Result codes of Load, Extract, GetLocalFile and OpenExternal: 0 success, 1 no row,
// 2 linked copy missing, 3 input or output failed, 4 invalid request. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Dbb {

constexpr int64_t kDefaultAttachmentThreshold = 1048576;
constexpr int64_t kMaxAttachmentThreshold = int64_t(64) << 20;

// One row of _dbb_attachments.
struct DbbAttachmentInfo {
  int64_t id = 0;
  std::u16string table_name, column_name;
  int64_t record_id = 0;
  std::u16string file_name;
  int64_t file_size = 0;
  std::u16string mime_type;
  int64_t width = 0, height = 0, duration_ms = 0;
  int64_t storage_mode = 0;  // 1 embedded, 2 linked
  std::u16string rel_path, created_at;
};

// A connection, both names and a record id above 0.
bool ValidAttachmentKey(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId);

// _dbb_attachments, its lookup index and _dbb_settings, when missing; a failing first statement
// skips the others.
void DBB_EnsureAttachmentTables(sqlite3* db);
// The setting as a whole number; 1048576 when absent, empty, not a number or 0 or less (and for
// a null db); at most 64 MiB.
int64_t DBB_Attachment_ThresholdBytes(sqlite3* db);

// 1 attached, 0 failed (nothing changed). A negative threshold uses the setting.
int DBB_AttachFile(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                   const std::u16string& sourcePath, int64_t thresholdBytes);
// 0 found (info filled), 1 no row (also when the table is missing), 4 null db or info.
int DBB_Attachment_Load(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                        DbbAttachmentInfo* info);
// The stored PNG thumbnail; "" when there is none.
std::string DBB_Attachment_LoadThumbnail(sqlite3* db, const std::u16string& table, const std::u16string& column,
                                         int64_t recordId);
// 1 done (also when there was nothing to clear), 0 invalid arguments or the change failed.
int DBB_Attachment_Clear(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId);
// Relinks a linked attachment to a new file: 1 done, 0 failed (nothing changed). Embedded
// attachments and databases without a file have no linked copy to relink: 0.
int DBB_Attachment_Replace(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t recordId,
                           const std::u16string& newSourcePath);
// Deletes the linked copy the row names, when it resolves inside the .files folder.
void DBB_Attachment_DeleteLinkedFile(sqlite3* db, const std::u16string& table, const std::u16string& column,
                                     int64_t recordId);

}  // namespace Dbb
