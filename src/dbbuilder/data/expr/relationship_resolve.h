// Which table and columns a relationship reference (Rel::Field) of an expression joins.
//
// The name before "::" is a relationship id or the related table's name. The metadata
// relationships decide first (those where the expression's table is the "to" side, then the
// "from" side), then the foreign keys of the SQLite schema (declared in the named table, then in
// the expression's table), so expressions also work between tables never linked in the metadata.
// Names compare without regard to ASCII case. Nothing is cached between calls.
#pragma once

#include <string>

struct sqlite3;

namespace Dbb {

// 1 with the related table, its join column and this table's join column (each out may be
// null; written only on success); 0 with a message in errorOut (when given).
int ResolveRelationship(sqlite3* db, const std::u16string& table, const std::u16string& relName,
                        std::u16string* relatedTable, std::u16string* relatedColumn, std::u16string* localColumn,
                        std::u16string* errorOut);

}  // namespace Dbb
