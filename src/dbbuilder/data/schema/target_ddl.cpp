// The target CREATE TABLE statement of a rebuild.
#include "dbbuilder/data/schema/target_ddl.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

// Applies one table's group of changes to a working copy of its parsed definition, then writes the
// new CREATE TABLE text and the column map from that copy. Changes run in the order given, each
// seeing what earlier ones did; a dropped column stays in the list, only flagged. What depends on
// dropped columns is judged after the whole group, so a CHECK cleared later in the group no longer
// stands in the way of a drop. Text and map come from one loop, so they list the same columns in
// the same order.
struct Column {
  ColumnDef def;
  bool dropped = false, added = false, retyped = false, generated = false;
  std::u16string field_id;
};

bool Same(const std::u16string& a, const std::u16string& b) { return AsciiEqualIgnoreCase(a, b); }

bool HasName(const std::vector<std::u16string>& names, const std::u16string& name) {
  for (const std::u16string& n : names)
    if (Same(n, name)) return true;
  return false;
}

// The clauses that stay keep their order. Callers remove the old clause before adding its
// replacement, so a column does not end up with two of a kind.
void RemoveClauses(ColumnDef* def, std::initializer_list<ClauseKind> kinds) {
  std::vector<ColumnClause> kept;
  for (const ColumnClause& c : def->clauses) {
    bool drop = false;
    for (ClauseKind k : kinds) drop = drop || c.kind == k;
    if (!drop) kept.push_back(c);
  }
  def->clauses = std::move(kept);
}

// Brings its own leading blank, so the results can be joined directly: " ON DELETE CASCADE", or
// nothing for an empty action and for NO ACTION, which is SQLite's default anyway.
std::u16string Action(const char16_t* what, const std::u16string& action) {
  const std::u16string a = AlterTypeName(action);
  return a.empty() || a == u"NO ACTION" ? u"" : u" " + std::u16string(what) + u" " + a;
}

// Actions are words only: anything else would write SQL of the caller's choosing.
bool IsAction(const std::u16string& action) {
  const std::u16string a = AlterTypeName(action);
  return a.empty() || a == u"NO ACTION" || a == u"RESTRICT" || a == u"SET NULL" || a == u"SET DEFAULT" ||
         a == u"CASCADE";
}

}  // namespace

std::u16string DBB_Alter_BuildTargetDdl(const std::u16string& table, const CreateTableParts& current,
                                        const std::vector<DbbAlterOp>& ops, std::vector<DbbRebuildColumn>* columnMap,
                                        std::u16string* error) {
  columnMap->clear();
  std::vector<Column> cols;
  for (const ColumnDef& d : current.columns) {
    Column c;
    c.def = d;
    // Generated columns are known only by their clause; the flag later keeps the copy from writing
    // to them.
    for (const ColumnClause& k : d.clauses) c.generated = c.generated || k.kind == ClauseKind::Generated;
    cols.push_back(std::move(c));
  }
  std::vector<TableConstraint> constraints = current.constraints;
  // Skips dropped columns, so a name is free again once its column is dropped. The pointer goes
  // into cols and does not outlive a push_back, which is why each change looks its column up anew.
  auto find = [&](const std::u16string& name) -> Column* {
    for (Column& c : cols)
      if (!c.dropped && Same(c.def.name, name)) return &c;
    return nullptr;
  };
  // Clears the map as well as returning "", so a caller never holds a map without its statement.
  auto refuse = [&](const std::u16string& text) {
    *error = text;
    columnMap->clear();
    return std::u16string();
  };
  for (const DbbAlterOp& op : ops) {
    const std::u16string k = AlterOpKind(op);
    Column* c = find(op.column_name);
    if (k == u"add_column" || k == u"add_generated_column") {
      if (op.column_name.empty()) return refuse(u"A new column needs a name.");
      if (c) return refuse(u"The table already has a column named " + op.column_name + u".");
      Column n;
      n.def.name = op.column_name;
      n.def.type = AlterTypeName(op.column_type);
      if (n.def.type.empty()) n.def.type = u"TEXT";
      n.field_id = op.field_id;
      n.added = true;
      // not_null and the default are read for plain columns only; SQLite accepts no DEFAULT on a
      // generated column.
      if (k == u"add_generated_column") {
        n.generated = true;
        n.def.clauses.push_back({ClauseKind::Generated, u"GENERATED ALWAYS AS (" + op.generated_expr + u") " +
                                                            (AlterGeneratedStored(op) ? u"STORED" : u"VIRTUAL")});
      } else {
        if (op.not_null) n.def.clauses.push_back({ClauseKind::NotNull, u"NOT NULL"});
        if (op.has_default) n.def.clauses.push_back({ClauseKind::Default, u"DEFAULT " + op.default_sql});
      }
      if (!op.check_expr.empty()) n.def.clauses.push_back({ClauseKind::Check, u"CHECK (" + op.check_expr + u")"});
      cols.push_back(std::move(n));
    } else if (k == u"drop_column") {
      for (Column& d : cols)
        if (Same(d.def.name, op.column_name)) {
          d.dropped = true;
          break;
        }
    } else if (k == u"change_type" && c) {
      c->def.type = AlterTypeName(op.column_type);
      // Set even if the new type equals the old one: the values then go through conversion instead
      // of being copied as stored.
      c->retyped = true;
    } else if ((k == u"set_not_null" || k == u"clear_not_null") && c) {
      // An explicit NULL clause goes too, otherwise it would stand beside the new NOT NULL and
      // contradict it.
      RemoveClauses(&c->def, {ClauseKind::NotNull, ClauseKind::Null});
      if (k == u"set_not_null") c->def.clauses.push_back({ClauseKind::NotNull, u"NOT NULL"});
    } else if ((k == u"set_check" || k == u"clear_check") && c) {
      // Only the column's own CHECK clauses go; table-level ones stay. set_check with an empty
      // expression therefore works like clear_check.
      RemoveClauses(&c->def, {ClauseKind::Check});
      if (k == u"set_check" && !op.check_expr.empty())
        c->def.clauses.push_back({ClauseKind::Check, u"CHECK (" + op.check_expr + u")"});
    } else if (k == u"add_foreign_key") {
      if (!IsAction(op.on_delete) || !IsAction(op.on_update))
        return refuse(u"The foreign key action is not one SQLite knows: " + op.on_delete + u" " + op.on_update);
      // The fields are filled beside the text because later changes in the group and the
      // dropped-column pass read kind, columns and parent, while the statement is written from
      // text alone.
      TableConstraint fk;
      fk.kind = TableConstraintKind::ForeignKey;
      fk.columns = {op.column_name};
      fk.parent = op.ref_table;
      fk.parentColumns = {op.ref_column};
      fk.text = u"FOREIGN KEY (" + QuoteSqlIdent(op.column_name) + u") REFERENCES " + QuoteSqlIdent(op.ref_table) +
                u" (" + QuoteSqlIdent(op.ref_column) + u")" + Action(u"ON DELETE", op.on_delete) +
                Action(u"ON UPDATE", op.on_update);
      constraints.push_back(std::move(fk));
    } else if (k == u"drop_foreign_key") {
      // An empty ref_column accepts whatever column the key points to. Otherwise the parent column
      // at the same position must match: for FOREIGN KEY (a, b) REFERENCES p (x, y), column b is
      // at 1 and matches only y. A key that lists no parent columns matches only an empty
      // ref_column.
      auto matches = [&](const std::u16string& parent, const std::vector<std::u16string>& to, size_t at) {
        return Same(parent, op.ref_table) &&
               (op.ref_column.empty() || (at < to.size() && Same(to[at], op.ref_column)) ||
                (to.empty() && op.ref_column.empty()));
      };
      bool removed = false;
      for (size_t i = 0; i < constraints.size() && !removed; ++i) {
        const TableConstraint& t = constraints[i];
        if (t.kind != TableConstraintKind::ForeignKey) continue;
        for (size_t j = 0; j < t.columns.size() && !removed; ++j)
          if (Same(t.columns[j], op.column_name) && matches(t.parent, t.parentColumns, j)) {
            constraints.erase(constraints.begin() + long(i));
            removed = true;
          }
      }
      // Reached only when no table-level key matched, so one change removes at most one key. A
      // REFERENCES clause belongs to a single column, hence position 0.
      if (!removed && c) {
        for (size_t i = 0; i < c->def.clauses.size(); ++i) {
          if (c->def.clauses[i].kind != ClauseKind::References) continue;
          std::u16string parent;
          std::vector<std::u16string> to;
          ParseReferences(c->def.clauses[i].text, &parent, &to);
          if (matches(parent, to, 0)) {
            c->def.clauses.erase(c->def.clauses.begin() + long(i));
            break;
          }
        }
      }
    } else if (k == u"rename_column" || k == u"rename_table" || k == u"drop_table") {
      return refuse(u"This change cannot be part of a table rebuild: " + op.op);
    }
  }

  // What the dropped columns take along, and what they cannot.
  for (const Column& d : cols) {
    if (!d.dropped || d.added) continue;
    const std::u16string& name = d.def.name;
    std::vector<TableConstraint> kept;
    for (const TableConstraint& t : constraints) {
      if (t.kind == TableConstraintKind::ForeignKey && HasName(t.columns, name)) continue;
      // A CHECK is searched by its expression text, other constraints by their column list. UNIQUE
      // (a, b) is not narrowed to UNIQUE (a) when b goes, as that would be a different rule; the
      // change is refused.
      const bool names = t.kind == TableConstraintKind::Check ? DBB_ExprReferencesColumn(t.text, name) != 0
                                                              : HasName(t.columns, name);
      if (names) return refuse(u"Dropping column " + name + u" would lose the table constraint " + t.text);
      kept.push_back(t);
    }
    constraints = std::move(kept);
    // Clauses of the dropped column itself vanish with it; only surviving columns are searched.
    // Dropping qty is refused while total is GENERATED ALWAYS AS (qty * price).
    for (const Column& o : cols) {
      if (o.dropped) continue;
      for (const ColumnClause& cl : o.def.clauses)
        if ((cl.kind == ClauseKind::Check || cl.kind == ClauseKind::Generated) &&
            DBB_ExprReferencesColumn(cl.text, name))
          return refuse(u"Dropping column " + name + u" would lose the constraint " + cl.text + u" of column " +
                        o.def.name);
    }
  }

  std::u16string sql = u"CREATE TABLE " + QuoteSqlIdent(table) + u" (";
  bool first = true;
  for (const Column& c : cols) {
    if (c.dropped) continue;
    if (!first) sql += u", ";
    first = false;
    sql += ColumnDefSql(c.def);
    DbbRebuildColumn m;
    m.name = c.def.name;
    m.type = c.def.type;
    m.field_id = c.field_id;
    m.is_generated = c.generated ? 1 : 0;
    // Generated is tested before retyped: a generated column with a new type is still None, since
    // SQLite computes its value and takes none from an INSERT.
    m.copy = c.added || c.generated ? RebuildCopy::None : c.retyped ? RebuildCopy::Convert : RebuildCopy::AsStored;
    columnMap->push_back(std::move(m));
  }
  // first is still true only if no column survived.
  if (first) return refuse(u"A table needs at least one column.");
  // Table constraints must follow all column definitions in SQLite's grammar.
  for (const TableConstraint& t : constraints) sql += u", " + t.text;
  sql += u")";
  if (!current.options.empty()) sql += u" " + current.options;
  return sql;
}

}  // namespace Dbb
