// Schema change batches: the operations of one or more tables validated, then applied in one
// transaction on the road of change_road.h (one backup ".pre-alter-batch.bak" beside the
// database file). Each table's group runs in place (ALTER TABLE) or, when one of its operations
// needs it, as a rebuild (target_ddl.h, table_rebuild.h); the field metadata follows
// (field_metadata.h). A failure anywhere leaves the file as it was, backup on disk.
// Messages go to the schema-change error text (DBB_Alter_GetLastError).
#pragma once

#include <string>
#include <vector>

#include "dbbuilder/data/schema/alter_ops.h"

struct sqlite3;

namespace Dbb {

// 1 on success: touched_tables then holds the batch's tables in order of first appearance
// (left as it was on failure). notices (optional) receives the names of indexes, triggers and
// views that no longer compile after a rebuild. dbPath "" = no backup.
int DBB_ApplyAlterBatch(sqlite3* db, const std::u16string& dbPath, const std::vector<DbbAlterOp>& ops,
                        int conversionAction, std::vector<std::u16string>* touchedTables,
                        std::vector<std::u16string>* notices = nullptr);

// One table's in-place operations; inside a running change, or alone with its own backup
// (dbPath + ".pre-alter-" + table + ".bak").
int DBB_Alter_ApplyInPlace(sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                           const std::vector<DbbAlterOp>& ops);
// One table's operations as a rebuild, metadata included; inside a running change, or alone.
int DBB_Alter_RebuildForBatch(sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                              const std::vector<DbbAlterOp>& ops, int conversionAction,
                              std::vector<std::u16string>* notices = nullptr);

}  // namespace Dbb
