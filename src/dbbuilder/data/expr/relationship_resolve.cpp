// Relationship resolution for expressions (see relationship_resolve.h).
#include "dbbuilder/data/expr/relationship_resolve.h"

#include <vector>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/meta/relationships.h"
#include "dbbuilder/data/meta/schema_introspection.h"

namespace Dbb {

namespace {

// Finds the columns that join an expression's table to a related one. FindJoin tries four sources
// in turn and stops at the first match, and ResolveRelationship turns its answer into the optional
// outputs or a message. Whichever side declared the link, a Join is always seen from the
// expression's table: localColumn belongs to it, relatedColumn to the other table.
struct Join {
  std::u16string table, relatedColumn, localColumn;
};

bool FindJoin(sqlite3* db, const std::u16string& table, const std::u16string& relName, Join& join) {
  std::vector<DbbRelationship> rels;
  LoadRelationships(db, rels);
  auto names = [&](const std::u16string& t, const std::u16string& id) {
    return AsciiEqualIgnoreCase(t, relName) || AsciiEqualIgnoreCase(id, relName);
  };
  // When both ends of a relationship are the same table, this loop matches first, so the "to"
  // column becomes the local one.
  for (const DbbRelationship& r : rels)
    if (AsciiEqualIgnoreCase(r.to_table, table) && names(r.from_table, r.rel_id)) {
      join = {r.from_table, r.from_column, r.to_column};
      return true;
    }
  for (const DbbRelationship& r : rels)
    if (AsciiEqualIgnoreCase(r.from_table, table) && names(r.to_table, r.rel_id)) {
      join = {r.to_table, r.to_column, r.from_column};
      return true;
    }
  std::vector<DbbForeignKeyInfo> fks;
  DBB_LoadForeignKeys(db, relName, fks);
  // In a foreign key, from is the column of the declaring table and to the column it refers to.
  // Here the related table declares it, so from is the related column; the last loop swaps the
  // two.
  for (const DbbForeignKeyInfo& fk : fks)
    if (AsciiEqualIgnoreCase(fk.table, table)) {
      join = {relName, fk.from, fk.to};
      return true;
    }
  DBB_LoadForeignKeys(db, table, fks);
  for (const DbbForeignKeyInfo& fk : fks)
    if (AsciiEqualIgnoreCase(fk.table, relName)) {
      join = {relName, fk.to, fk.from};
      return true;
    }
  return false;
}

}  // namespace

int ResolveRelationship(sqlite3* db, const std::u16string& table, const std::u16string& relName,
                        std::u16string* relatedTable, std::u16string* relatedColumn, std::u16string* localColumn,
                        std::u16string* errorOut) {
  if (!db) {
    if (errorOut) *errorOut = u"Database connection required to resolve relationship '" + relName + u"'";
    return 0;
  }
  // Filled completely before any output is written, so a failed lookup leaves the caller's strings
  // untouched.
  Join join;
  if (!FindJoin(db, table, relName, join)) {
    if (errorOut) *errorOut = u"Unknown relationship '" + relName + u"' for table '" + table + u"'";
    return 0;
  }
  if (relatedTable) *relatedTable = join.table;
  if (relatedColumn) *relatedColumn = join.relatedColumn;
  if (localColumn) *localColumn = join.localColumn;
  return 1;
}

}  // namespace Dbb
