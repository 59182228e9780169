// Column metadata of a table source: DbbTableSource_LoadColumns joins what SQLite reports of the
// table (declared types, NOT NULL, defaults, the primary key, generated columns, foreign keys,
// CHECK texts) with the field rows of _dbb_fields (labels, field types, order, auto-enter,
// validation, calculations), and appends calculated fields that have no column of their own.
// Every load starts from scratch, the column layout included; it never writes to the database.
#include <sqlite3.h>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/source/check_constraints.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// The table keeps its rows by a primary key only (WITHOUT ROWID): nothing here can address them.
bool HasNoRowid(sqlite3* db, const std::u16string& table) {
  DbStatement s(db, u"SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ? COLLATE NOCASE;", {table});
  return s.Row() && DbColumnInt(s.get(), 0) != 0;
}

DbbColumn* FindColumn(std::vector<DbbColumn>& columns, const std::u16string& name) {
  for (DbbColumn& c : columns)
    if (AsciiEqualIgnoreCase(c.Name, name)) return &c;
  return nullptr;
}

// A column named rowid that is not the table's INTEGER PRIMARY KEY takes the name from the rowid:
// every read and write by "rowid" would then address that column's values instead of the rows.
// The key is the rowid's alias only as the sole key column, declared INTEGER, with no index of its
// own (INTEGER PRIMARY KEY DESC gets one and stays an ordinary column).
bool RowidNameTaken(sqlite3* db, const std::u16string& table, std::vector<DbbColumn>& columns) {
  const DbbColumn* named = FindColumn(columns, u"rowid");
  if (!named) return false;
  int64_t keyColumns = 0;
  for (const DbbColumn& c : columns) keyColumns += c.PrimaryKey > 0;
  if (named->PrimaryKey != 1 || keyColumns != 1 || named->DeclType != u"INTEGER") return true;
  DbStatement keyIndex(db, u"SELECT 1 FROM pragma_index_list(?) WHERE origin = 'pk';", {table});
  return keyIndex.Row();
}

bool IsBlankText(const std::u16string& text) { return text.find_first_not_of(u' ') == std::u16string::npos; }

void ReadFieldRows(DbbTableSource* ts) {
  static const char16_t* const kQueries[] = {
      u"SELECT column_name, widget_type, field_id, display_label, display_order, default_value, auto_enter_create, "
      u"auto_enter_modify, validation_kind, validation_params, validation_message, validation_when, calculation_expr, "
      u"generation_type, is_cross_table_calc, rel_id FROM _dbb_fields WHERE table_name = ? COLLATE NOCASE;",
      u"SELECT column_name, widget_type, field_id, display_label, display_order, default_value, auto_enter_create, "
      u"auto_enter_modify, validation_kind, validation_params, validation_message, validation_when, calculation_expr, "
      u"generation_type FROM _dbb_fields WHERE table_name = ? COLLATE NOCASE;",
      u"SELECT column_name, widget_type, field_id, display_label, display_order, default_value, auto_enter_create, "
      u"auto_enter_modify, validation_kind, validation_params, validation_message, validation_when FROM _dbb_fields "
      u"WHERE table_name = ? COLLATE NOCASE;"};
  for (const char16_t* sql : kQueries) {
    DbStatement s(ts->Db, sql, {ts->TableName});
    if (!s.ok()) continue;
    sqlite3_stmt* st = s.get();
    const int width = DbColumnCount(st);
    auto text = [&](int i) { return i < width ? DbColumnText(st, i) : std::u16string(); };
    while (s.Row()) {
      const std::u16string name = text(0), widget = text(1), label = text(3), defaultValue = text(5);
      const std::u16string calc = text(12), generation = text(13), relId = text(15);
      const int64_t order = DbColumnInt(st, 4);
      const int64_t crossTable = width > 14 ? DbColumnInt(st, 14) : 0;
      if (DbbColumn* c = FindColumn(ts->Columns, name)) {
        if (!IsBlankText(widget)) c->FieldType = widget;
        if (!label.empty()) c->Label = label;
        if (order > 0) c->FieldOrder = order;
        if (!defaultValue.empty()) {
          c->HasMetaDefault = 1;
          c->DefaultValue = defaultValue;
        }
        c->FieldId = text(2);
        c->AutoEnterCreate = text(6);
        c->AutoEnterModify = text(7);
        c->ValidationKind = text(8);
        c->ValidationParams = text(9);
        c->ValidationMessage = text(10);
        c->ValidationWhen = text(11);
        if (!calc.empty()) {
          c->IsGenerated = 1;
          c->CalcExpr = calc;
        }
        if (!generation.empty()) c->GenerationType = generation;
        if (crossTable != 0) {
          c->CrossTableCalc = 1;
          c->IsGenerated = 1;
        }
        if (!relId.empty()) c->RelId = relId;
      } else if (crossTable == 1 || generation == u"CALC" || widget == u"calculation") {
        DbbColumn c;
        c.Index = int64_t(ts->Columns.size());
        c.Name = name;
        c.DeclType = u"REAL";
        c.FieldType = u"calculation";
        c.Label = label;
        c.FieldOrder = order;
        c.FieldId = text(2);
        c.IsGenerated = 1;
        c.CrossTableCalc = 1;
        c.CalcExpr = calc;
        c.GenerationType = u"CALC";
        c.RelId = relId;
        ts->DisplayOrder.push_back(c.Index);
        ts->Columns.push_back(std::move(c));
      }
    }
    return;
  }
}

// A table DB Builder cannot show: no columns and no rows, and the sentence why ("Table 'name" + why).
int64_t RefuseTable(DbbTableSource* ts, const std::u16string& why) {
  ts->Columns.clear();
  ts->DisplayOrder.clear();
  ts->RowCount = ts->TotalCount = 0;
  ts->LastErrorText = u"Table '" + ts->TableName + why;
  ts->DbbTableSource_InvalidateCache();
  return 0;
}

}  // namespace

int64_t DbbTableSource_LoadColumns(DbbTableSource* ts) {
  if (!ts || ts->TableName.empty()) return 0;
  ts->ColumnCount = 0;
  ts->HiddenColumns.clear();
  ts->Columns.clear();
  ts->DisplayOrder.clear();
  ts->SelectListCache.clear();
  ts->PageStatements.Clear();
  sqlite3* db = ts->Db;
  const std::u16string& table = ts->TableName;
  if (HasNoRowid(db, table))
    return RefuseTable(ts, u"' is a WITHOUT ROWID table: DB Builder finds and edits rows by their rowid, so it cannot "
                           u"show this table.");

  {
    auto pragma = std::make_unique<DbStatement>(db, u"PRAGMA table_xinfo(" + QuoteSqlIdent(table) + u");");
    if (!pragma->ok()) pragma = std::make_unique<DbStatement>(db, u"PRAGMA table_info(" + QuoteSqlIdent(table) + u");");
    if (!pragma->ok()) return 0;
    sqlite3_stmt* s = pragma->get();
    const bool hasHidden = DbColumnCount(s) > 6;
    while (pragma->Row()) {
      DbbColumn c;
      c.Index = int64_t(ts->Columns.size());
      c.Name = DbColumnText(s, 1);
      c.DeclType = AsciiUpperCopy(DbColumnText(s, 2));
      c.NotNull = DbColumnInt(s, 3);
      c.PrimaryKey = DbColumnInt(s, 5);
      if (DbColumnType(s, 4) != kDbTypeNull) {
        c.HasSqlDefault = 1;
        c.DefaultValue = DbColumnText(s, 4);
      }
      const int64_t hidden = hasHidden ? DbColumnInt(s, 6) : 0;
      if (hidden == 2 || hidden == 3) {
        c.IsGenerated = 1;
        c.GenerationType = hidden == 2 ? u"VIRTUAL" : u"STORED";
      }
      c.FieldType = DbbFieldTypeFromDeclType(c.DeclType);
      ts->DisplayOrder.push_back(c.Index);
      ts->Columns.push_back(std::move(c));
    }
  }
  if (ts->Columns.empty()) {
    ts->RowCount = 0;
    ts->DisplayOrder.clear();
    return 0;
  }
  if (RowidNameTaken(db, table, ts->Columns))
    return RefuseTable(ts, u"' has a column named rowid that hides the rowid DB Builder finds and edits rows by, so "
                           u"it cannot show this table.");

  std::map<std::u16string, std::u16string> checks;
  DbbTableSource_ReadCheckConstraints(db, table, checks);
  for (DbbColumn& c : ts->Columns) {
    auto own = checks.find(c.Name);
    if (own != checks.end()) c.CheckExpr = own->second;
    const std::u16string name = AsciiUpperCopy(c.Name);
    for (const auto& [key, expr] : checks) {
      if (key.rfind(u"__table_check_", 0) != 0 || AsciiUpperCopy(expr).find(name) == std::u16string::npos) continue;
      if (c.CheckExpr.empty()) {
        c.CheckExpr = expr;
      } else if (c.CheckExpr.find(expr) == std::u16string::npos) {
        c.CheckExpr += u"; " + expr;
      }
    }
  }

  {
    DbStatement fks(db, u"PRAGMA foreign_key_list(" + QuoteSqlIdent(table) + u");");
    while (fks.Row()) {
      DbbColumn* c = FindColumn(ts->Columns, DbColumnText(fks.get(), 3));
      if (!c) continue;
      c->IsForeignKey = 1;
      c->FkTable = DbColumnText(fks.get(), 2);
      c->FkColumn = DbColumnText(fks.get(), 4);
      if (c->FieldType == u"text" || c->FieldType == u"number_int") c->FieldType = u"lookup_combo";
    }
  }

  if (HasDbbMetadata(db)) ReadFieldRows(ts);
  ts->ColumnCount = int64_t(ts->Columns.size());
  if (ts->IsCounting()) {
    // The count's event brings the counts; until then the views draw what they may without it.
  } else if (ts->Found) {
    ts->RowCount = FoundSetFoundCount(ts->Found);
    ts->TotalCount = FoundSetTotalCount(ts->Found);
  } else {
    ts->RowCount = DbQueryInt(db, u"SELECT COUNT(*) FROM " + QuoteSqlIdent(table) + u";", 0);
  }
  ts->DbbTableSource_InvalidateCache();
  return 1;
}

}  // namespace Dbb
