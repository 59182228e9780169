// The relationship graph's record and its loading; see graph_state.h.
#include "dbbuilder/forms/graph/graph_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/meta/relationships.h"
#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/meta/schema_read_cache.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/forms/graph/graph_layout_store.h"
#include "dbbuilder/forms/graph/graph_routes.h"

namespace Dbb {

namespace {

// SQLite's own tables and the metadata tables, by their literal prefixes (LIKE would read "_" as
// any character and hide "x_dbb_" style names).
constexpr char16_t kGraphTables[] =
    u"SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_' AND "
    u"substr(name, 1, 5) <> '_dbb_' ORDER BY name;";

std::vector<std::u16string> GraphTableNames(sqlite3* db) {
  std::vector<std::u16string> names;
  DbStatement s(db, kGraphTables);
  while (s.Row()) names.push_back(DbColumnText(s.get(), 0));
  return names;
}

std::u16string DisplayName(sqlite3* db, const std::u16string& table) {
  DbStatement s(db, u"SELECT display_name FROM _dbb_tables WHERE table_name = ?;", {table});
  const std::u16string name = s.Row() ? DbColumnText(s.get(), 0) : u"";
  return name.empty() ? table : name;
}

// The tables' reads a load reuses from box to box: the lists keep their texts' room.
struct BoxReads {
  std::vector<DbbColumnInfo> columns;
  std::vector<DbbForeignKeyInfo> fks;
};

// One line per foreign key of the schema (a key of several columns: its first column), its
// parent column as the key names it ("" for the parent's primary key, filled in later).
void AddSchemaKeys(const std::u16string& table, const std::vector<DbbForeignKeyInfo>& fks,
                   std::vector<GraphRelationship>& out) {
  for (const DbbForeignKeyInfo& fk : fks) {
    if (fk.seq != 0) continue;
    GraphRelationship& r = out.emplace_back();
    r.from_table = table;
    r.from_column = fk.from;
    r.to_table = fk.table;
    r.to_column = fk.to;
    if (!fk.on_delete.empty()) r.on_delete = fk.on_delete;
    if (!fk.on_update.empty()) r.on_update = fk.on_update;
    r.cascade_delete = AsciiEqualIgnoreCase(r.on_delete, u"CASCADE") ? 1 : 0;
  }
}

// The id of a key that no stored row describes (a file the sync could not write): made of the
// key itself, so it stays the same from load to load.
std::u16string SchemaKeyId(const GraphRelationship& r) {
  return u"fk:" + r.from_table + u"." + r.from_column + u"->" + r.to_table + u"." + r.to_column;
}

// A key's four names folded as AsciiEqualIgnoreCase compares them, joined by a character no
// name holds: equal for the same key in any letter case.
std::u16string FoldedKey(const std::u16string& fromTable, const std::u16string& fromColumn, const std::u16string& toTable,
                         const std::u16string& toColumn) {
  std::u16string key = AsciiLowerCopy(fromTable);
  for (const std::u16string* part : {&fromColumn, &toTable, &toColumn}) {
    key += u'\0';
    key += AsciiLowerCopy(*part);
  }
  return key;
}

GraphTableBox MakeBox(sqlite3* db, const std::u16string& table, const DbbFieldRows& fieldRows, BoxReads& reads,
                      std::vector<GraphRelationship>& keys) {
  GraphTableBox box;
  box.name = table;
  box.display_name = DisplayName(db, table);
  DBB_LoadTableColumns(db, table, fieldRows, reads.columns);
  const std::vector<DbbForeignKeyInfo>& fks = DBB_ForeignKeysOf(db, table, reads.fks);
  AddSchemaKeys(table, fks, keys);
  box.columns.reserve(reads.columns.size());
  for (const DbbColumnInfo& c : reads.columns) {
    GraphBoxColumn& column = box.columns.emplace_back(GraphBoxColumn{c.name, c.type, c.pk, 0, c.field_id});
    for (const DbbForeignKeyInfo& fk : fks)
      if (AsciiEqualIgnoreCase(fk.from, column.name)) column.fk = 1;
  }
  box.column_count = int64_t(box.columns.size());
  box.visible_rows = box.column_count < kGraphMaxRows ? box.column_count : kGraphMaxRows;
  box.height = GraphBoxHeight(box.column_count);
  return box;
}

}  // namespace

DbbRelationshipGraph* NewGraphState(sqlite3* db, const std::u16string& path) {
  DbbRelationshipGraph* g = new (std::nothrow) DbbRelationshipGraph;
  if (!g) return nullptr;
  g->db = db;
  g->db_path = path;
  return g;
}

void FreeGraphState(DbbRelationshipGraph* g) { delete g; }

int64_t GraphBoxHeight(int64_t columnCount) {
  const int64_t rows = columnCount < kGraphMaxRows ? columnCount : kGraphMaxRows;
  return kGraphHeaderHeight + rows * kGraphRowHeight + (columnCount > kGraphMaxRows ? 18 : 0) + 6;
}

void GraphGridPosition(int64_t index, int64_t* x, int64_t* y) {
  *x = 40 + 280 * (index % 3);
  *y = 40 + 240 * (index / 3);
}

GraphTableBox* FindGraphBox(DbbRelationshipGraph* g, const std::u16string& name) {
  if (!g || name.empty()) return nullptr;
  for (GraphTableBox& box : g->boxes)
    if (box.name == name) return &box;
  return nullptr;
}

const GraphRelationship* FindGraphRelationship(const DbbRelationshipGraph* g, const std::u16string& relId) {
  if (!g || relId.empty()) return nullptr;
  for (const GraphRelationship& r : g->relationships)
    if (r.rel_id == relId) return &r;
  return nullptr;
}

void GraphRedraw(DbbRelationshipGraph* g) {
  if (g && g->calls.redraw) g->calls.redraw(g);
}

int LoadGraphTables(DbbRelationshipGraph* g) {
  if (!g || !g->db) return 0;
  // Every table's reads are the same few statements: each is parsed once for the whole load, and
  // the whole load reads one state of the file (one lock, not one per statement). The sync, the
  // boxes and the lines ask each table's columns and foreign keys: read once, asked from memory.
  DbStatementReuse reuse(g->db);
  DbbSchemaReadCache schemaReads(g->db);
  const bool own = !DbInTransaction(g->db) && DbExec(g->db, u"BEGIN;") == SQLITE_OK;
  struct EndRead {
    sqlite3* db;
    bool own;
    ~EndRead() {
      if (own && DbExec(db, u"COMMIT;") != SQLITE_OK) DbExec(db, u"ROLLBACK;");
    }
  } endRead{g->db, own};
  // One read of the field rows serves the sync and the boxes; read again when the sync added one.
  DbbFieldRows fieldRows;
  DBB_LoadAllFieldRows(g->db, fieldRows);
  bool fieldRowsAdded = false;
  SyncFromSchema(g->db, fieldRows, &fieldRowsAdded);  // a read-only file keeps the rows it has; the graph still opens
  if (fieldRowsAdded) DBB_LoadAllFieldRows(g->db, fieldRows);
  std::unordered_map<std::u16string, std::pair<int64_t, int64_t>> remembered;
  for (const GraphTableBox& box : g->boxes) remembered[box.name] = {box.x, box.y};
  g->boxes.clear();
  g->relationships.clear();
  BoxReads reads;
  std::vector<GraphRelationship> keys;
  for (const std::u16string& table : GraphTableNames(g->db)) {
    GraphTableBox box = MakeBox(g->db, table, fieldRows, reads, keys);
    if (const auto it = remembered.find(table); it != remembered.end()) {
      box.x = it->second.first;
      box.y = it->second.second;
    }
    box.selected = !g->selected_table.empty() && table == g->selected_table;
    g->boxes.push_back(std::move(box));
  }
  LoadGraphLayout(g);
  bool placed = false;
  for (size_t i = 0; i < g->boxes.size(); ++i) {
    GraphTableBox& box = g->boxes[i];
    if (box.x >= 0 && box.y >= 0) continue;
    GraphGridPosition(int64_t(i), &box.x, &box.y);
    placed = true;
  }
  if (placed) SaveGraphLayout(g);
  // The lines are the schema's foreign keys, whatever the stored rows say (a read-only file keeps
  // rows the sync could not bring up to date); a stored row of the same key lends its id and its
  // cardinality.
  std::vector<DbbRelationship> rows;
  LoadRelationships(g->db, rows);
  std::stable_sort(keys.begin(), keys.end(), [](const GraphRelationship& a, const GraphRelationship& b) {
    return a.from_table != b.from_table ? a.from_table < b.from_table : a.to_table < b.to_table;
  });
  // Each key finds its parent box and its stored row in one lookup (the first of a name, in
  // order), not in a search of every box and row.
  std::unordered_map<std::u16string_view, const GraphTableBox*> boxByName;
  for (const GraphTableBox& box : g->boxes) boxByName.try_emplace(box.name, &box);
  std::unordered_map<std::u16string, const DbbRelationship*> storedByKey;
  for (const DbbRelationship& row : rows)
    storedByKey.try_emplace(FoldedKey(row.from_table, row.from_column, row.to_table, row.to_column), &row);
  g->relationships.reserve(keys.size());
  for (GraphRelationship& r : keys) {
    if (r.to_column.empty())
      if (const auto parent = boxByName.find(r.to_table); parent != boxByName.end() && !r.to_table.empty())
        for (const GraphBoxColumn& c : parent->second->columns)
          if (c.pk == 1) r.to_column = c.name;
    const auto found = storedByKey.find(FoldedKey(r.from_table, r.from_column, r.to_table, r.to_column));
    const DbbRelationship* stored = found != storedByKey.end() ? found->second : nullptr;
    r.rel_id = stored ? stored->rel_id : SchemaKeyId(r);
    if (stored && !stored->cardinality.empty()) r.cardinality = stored->cardinality;
    // Ids are stable across the sync: a line selected before the reload stays the selected one.
    r.selected = !g->selected_rel_id.empty() && r.rel_id == g->selected_rel_id;
    g->relationships.push_back(std::move(r));
  }
  ComputeRelationshipRoutes(g);
  return 1;
}

}  // namespace Dbb
