// Table rebuild: a table re-created from a new CREATE TABLE statement with every row copied
// exactly. Rowids are kept (edits, found sets and attachments address rows by rowid); a column
// whose type does not change keeps each value as stored, storage class and bytes; retyped
// columns are converted (INTEGER, REAL, BLOB, or text under the column's affinity) and a value
// that does not convert follows the conversion action; added and generated columns are left
// to their DEFAULT and expression. Indexes, triggers and views of the table are re-created;
// those that no longer compile are named in the log and in the notices.
//
// Inside a transaction (a batch) the rebuild runs in a savepoint of its own and leaves the
// checks to the batch; alone it takes the whole road of change_road.h with its own backup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/schema/target_ddl.h"

struct sqlite3;

namespace Dbb {

int DBB_RebuildTable(sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                     const std::u16string& targetDdl, const std::vector<DbbRebuildColumn>& columnMap,
                     int conversionAction, std::vector<std::u16string>* notices = nullptr);

std::u16string DBB_Rebuild_GetLastError();
void DBB_Rebuild_SetLastError(const std::u16string& text);

int DBB_Rebuild_ParseInteger(const std::u16string& text, int64_t* value);
int DBB_Rebuild_ParseReal(const std::u16string& text, double* value);

}  // namespace Dbb
