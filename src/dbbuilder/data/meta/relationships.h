// Relationships between tables: the rows of _dbb_relationships, kept in step with the SQLite
// foreign keys of the user's tables.
//
// A relationship links the table that holds a foreign key (the "from" side, the child) to the
// table it references (the "to" side, the parent), by field ids of _dbb_fields. SyncFromSchema
// makes the table mirror the foreign keys: one row per foreign-key column, ids stable for pairs
// that existed before, rows no foreign key backs removed. The loaders resolve the field ids to
// column names and add the foreign key's ON DELETE and ON UPDATE actions. GUI thread, on the
// shared connection; the sync's writes form one savepoint inside whatever transaction is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/meta/schema_introspection.h"

struct sqlite3;

namespace Dbb {

struct DbbRelationship {
  std::u16string rel_id;
  std::u16string from_table;
  std::u16string from_column;  // of from_field_id, else the foreign key's child column
  std::u16string from_field_id;
  std::u16string to_table;
  std::u16string to_column;  // of to_field_id, else the foreign key's parent column
  std::u16string to_field_id;
  std::u16string cardinality;  // "1:M" or "1:1"
  int64_t cascade_delete = 0;
  std::u16string on_delete = u"NO ACTION";  // of the matching foreign key
  std::u16string on_update = u"NO ACTION";
  std::u16string portal_defaults_json;
};

// Empties the list first; ordered by the two table names.
bool LoadRelationships(sqlite3* db, std::vector<DbbRelationship>& out);
bool LoadRelationshipById(sqlite3* db, const std::u16string& relId, DbbRelationship* out);
bool SyncFromSchema(sqlite3* db);
// The same, with every table's field rows read beforehand (DBB_LoadAllFieldRows) instead of a
// read of its own; *fieldRowsAdded (when given) says whether it stored field rows the given ones
// lack (a key column without one), so that a caller who keeps them reads them again.
bool SyncFromSchema(sqlite3* db, const DbbFieldRows& fieldRows, bool* fieldRowsAdded);
// "1:1" when the from column is part of the primary key or of a UNIQUE index, else "1:M".
std::u16string RelationshipCardinality(sqlite3* db, const std::u16string& fromTable, const std::u16string& fromColumn,
                                       const std::u16string& toTable, const std::u16string& toColumn);

std::u16string DBB_Relationships_GetLastError();

}  // namespace Dbb
