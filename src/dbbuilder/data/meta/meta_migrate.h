// Migration of older metadata schemas to the current version 3.
//
// Ladder: 0 -> 1 (create the tables), 1 -> 2 (serial-number columns of _dbb_tables), 2 -> 3
// (calculation columns of _dbb_fields). The file is copied to path + ".pre-migration-v" +
// version + ".bak" first; the steps run in one BEGIN IMMEDIATE transaction, so a file ends
// either at version 3 with every column or at its old version with nothing changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/document/io/file_backup.h"

struct sqlite3;

namespace Dbb {

enum DbbMigrateResult : int {
  DbbMigrate_Ok = 0,           // up to date, or migrated
  DbbMigrate_Newer = 1,        // the file is newer than the program
  DbbMigrate_BackupFailed = 2,
  DbbMigrate_StepFailed = 3,   // the transaction or a step failed; everything rolled back
  DbbMigrate_NoConnection = 4,
};

// path may be empty: then no backup is made. The last three go to the backup copy unchanged.
int DBB_MigrateMetadata(const std::u16string& path, sqlite3* db, const std::atomic<int64_t>* cancel,
                        Document_Core::BackupProgress progress, void* progressData);
std::u16string DBB_Migrate_GetLastError();
void DBB_Migrate_SetLastError(const std::u16string& text);

bool DBB_MigrateToV1(sqlite3* db);
bool DBB_MigrateToV2(sqlite3* db);
bool DBB_MigrateToV3(sqlite3* db);
bool DBB_TableHasColumn(sqlite3* db, const std::u16string& table, const std::u16string& column);

}  // namespace Dbb
