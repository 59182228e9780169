// Database maintenance: a compacted copy, an empty clone, the foreign-key report, the integrity
// check, a WAL checkpoint and the checks made on a target path before a copy goes there.
//
// Copies are written to a temporary file beside the target and moved onto it only when complete;
// every failure deletes the temporary file and leaves the target as it was. The clone keeps the
// schema, the triggers and the rows of the DB Builder metadata tables; every other table is
// emptied and its counters restart. One last-error text for the module, cleared when an
// operation starts (the target check only writes it on failure).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace Dbb {

bool DBB_Maintenance_CheckTarget(const std::u16string& source, const std::u16string& target);
bool DBB_Maintenance_WalCheckpoint(sqlite3* db);
// An empty source stands for the connection's main file; the copy always comes from db.
bool DBB_BackupVacuumInto(sqlite3* db, const std::u16string& source, const std::u16string& target);
bool DBB_CloneSnapshot(sqlite3* db, const std::u16string& source, const std::u16string& target);
// Lines added to `lines`, or -1.
int64_t DBB_ForeignKeyCheckReport(sqlite3* db, std::vector<std::u16string>* lines);
// "ok" for a sound database; the findings one per line; "error: ..." when the check cannot run.
std::u16string DBB_IntegrityCheck(sqlite3* db);

std::u16string DBB_Maintenance_GetLastError();
void DBB_Maintenance_SetLastError(const std::u16string& text);

// The free-space check of the target folder (folder, bytes needed) -> 1 when enough is free;
// tests replace it to fix the free space.
using MaintenanceSpaceCheck = std::function<int(const std::string& folder, int64_t required)>;
inline MaintenanceSpaceCheck G_MaintenanceSpaceCheck;

}  // namespace Dbb
