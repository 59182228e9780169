// Field metadata after schema changes: the _dbb_fields, _dbb_tables, _dbb_layouts (and, for a
// renamed table, _dbb_relationships and _dbb_import_maps) rows follow the columns and tables a
// batch adds, renames, retypes and drops; the database's modified_at is stamped. Runs inside the
// caller's transaction; the first failure stops with its message in the schema-change error.
#pragma once

#include <string>
#include <vector>

#include "dbbuilder/data/schema/alter_ops.h"

struct sqlite3;

namespace Dbb {

std::u16string DBB_WidgetTypeForSqlType(const std::u16string& sqlType);
int DBB_Alter_SyncMetadata(sqlite3* db, const std::vector<DbbAlterOp>& ops);

}  // namespace Dbb
