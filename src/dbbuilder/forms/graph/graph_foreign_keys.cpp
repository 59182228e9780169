// The relationship graph's foreign-key changes; see graph_foreign_keys.h.
#include "dbbuilder/forms/graph/graph_foreign_keys.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/meta/relationships.h"
#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/schema/alter_batch.h"
#include "dbbuilder/data/schema/alter_ops.h"

namespace Dbb {

namespace {

// Both foreign-key changes become a single alter operation and share one path through Apply: run
// the batch, sync the relationship rows, reload the graph, then report the touched tables. A batch
// that fails ends that path at once, with the graph not reloaded and no callback made. Adding
// passes its names on unchecked, while dropping first finds the line by id and confirms the key in
// the database. The column lists are read from the database on each call, not from the loaded
// boxes.
int Apply(DbbRelationshipGraph* g, const DbbAlterOp& op) {
  std::vector<std::u16string> touched;
  const int applied = g->calls.run_schema_batch ? g->calls.run_schema_batch(g, {op}, &touched)
                                                : DBB_ApplyAlterBatch(g->db, g->db_path, {op}, kConvertAbort, &touched);
  if (!applied) return 0;
  SyncFromSchema(g->db);
  // The reload clears g->relationships, so a GraphRelationship pointer taken before this call
  // dangles after it; DropRelationship reads nothing through r once Apply has run.
  LoadGraphTables(g);
  if (g->calls.schema_changed) g->calls.schema_changed(g, touched);
  return 1;
}

// Whether the child table still has the foreign key behind the line: a batch that finds no key to
// drop changes nothing, and that must not pass for a drop.
bool HasForeignKey(sqlite3* db, const GraphRelationship& r) {
  std::vector<DbbForeignKeyInfo> fks;
  DBB_LoadForeignKeys(db, r.from_table, fks);
  // An empty fk.to means the key names no parent column and refers to the parent's primary key.
  // The graph fills that column in on its line, so comparing it with the blank would miss the key.
  for (const DbbForeignKeyInfo& fk : fks)
    if (AsciiEqualIgnoreCase(fk.from, r.from_column) && AsciiEqualIgnoreCase(fk.table, r.to_table) &&
        (fk.to.empty() || AsciiEqualIgnoreCase(fk.to, r.to_column)))
      return true;
  return false;
}

}  // namespace

const std::vector<std::u16string>& GraphReferentialActions() {
  static const std::vector<std::u16string> actions = {u"NO ACTION", u"CASCADE", u"SET NULL", u"RESTRICT",
                                                      u"SET DEFAULT"};
  return actions;
}

std::vector<std::u16string> GraphChildColumns(const DbbRelationshipGraph* g, const std::u16string& table) {
  std::vector<std::u16string> names;
  if (!g || !g->db || table.empty()) return names;
  std::vector<DbbColumnInfo> columns;
  DBB_LoadTableColumns(g->db, table, columns);
  for (const DbbColumnInfo& c : columns) names.push_back(c.name);
  return names;
}

std::vector<std::u16string> GraphParentKeyColumns(const DbbRelationshipGraph* g, const std::u16string& table) {
  std::vector<std::u16string> names;
  // A null graph or an empty table name gives an empty list here, so the loop body can use g->db
  // without a check of its own.
  for (const std::u16string& name : GraphChildColumns(g, table))
    if (DBB_IsKeyOrUniqueColumn(g->db, table, name)) names.push_back(name);
  return names;
}

int AddForeignKey(DbbRelationshipGraph* g, const std::u16string& childTable, const std::u16string& childColumn,
                  const std::u16string& parentTable, const std::u16string& parentColumn,
                  const std::u16string& onDelete, const std::u16string& onUpdate) {
  if (!g || !g->db) return 0;
  DbbAlterOp op;
  op.table_name = childTable;
  op.op = u"add_foreign_key";
  op.column_name = childColumn;
  op.ref_table = parentTable;
  op.ref_column = parentColumn;
  op.on_delete = onDelete;
  op.on_update = onUpdate;
  return Apply(g, op);
}

int DropRelationship(DbbRelationshipGraph* g, const std::u16string& relId) {
  if (!g || !g->db || relId.empty()) return 0;
  const GraphRelationship* r = FindGraphRelationship(g, relId);
  if (!r) return 0;
  if (!HasForeignKey(g->db, *r)) {
    // No batch runs on this path, so the reason has to be set here.
    DBB_Alter_SetLastError(u"Table " + r->from_table + u" has no foreign key from " + r->from_column + u" to " +
                           r->to_table + u"." + r->to_column + u".");
    return 0;
  }
  DbbAlterOp op;
  op.table_name = r->from_table;
  op.op = u"drop_foreign_key";
  op.column_name = r->from_column;
  op.ref_table = r->to_table;
  op.ref_column = r->to_column;
  return Apply(g, op);
}

}  // namespace Dbb
