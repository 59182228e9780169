// The DB Builder metadata schema: the "_dbb_" tables beside the user's tables, and the version
// stamp 3 kept both in PRAGMA user_version and in the single _dbb_meta row.
//
// On-disk format (frozen: files written by other versions of the program rely on it): the
// eleven CREATE TABLE statements in meta_schema.cpp, in that order. _dbb_meta holds one row
// (schema_version, file_uuid, created_at, modified_at, app_version); stamps are local time
// written yyyy-mm-ddThh:ii:ssZ (the Z is decoration); ids are a prefix ("fld_", "lay_", "rel_")
// and a lower-case version-4 UUID.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace Dbb {

// Creates the missing metadata tables and, when _dbb_meta is empty, its row; stamps
// user_version 3. False with DBB_Meta_GetLastError set; a read-only connection is refused.
bool CreateDbbSchema(sqlite3* db, const std::u16string& appVersion);
std::u16string DBB_Meta_GetLastError();

// The CREATE TABLE IF NOT EXISTS statement of one metadata table ("" for another name).
std::u16string DbbMetaTableSql(std::u16string_view table);

bool HasDbbMetadata(sqlite3* db);
// The first metadata name that the file holds as something other than a table (a view, say,
// which could run any query), as "<name> is a <type>"; empty when there is none.
std::u16string DbbMetaObjectNotATable(sqlite3* db);
// ask 0: yes without asking. Otherwise the question goes through G_DbbAskYesNo.
bool AskAddDbbMetadata(int ask);

std::u16string NewUuid();
std::u16string NowTimestamp();

}  // namespace Dbb
