// The checks of a schema change batch before it runs.
#include "dbbuilder/data/schema/alter_ops.h"

#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/expr/value_format.h"

namespace Dbb {

namespace {

bool Is(const DbbAlterOp& op, const char16_t* kind) { return AlterOpKind(op) == kind; }

// Knows upper-case letters only, so callers pass text that went through AsciiUpperCopy.
bool IsIdentChar(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; }

// Stores the message and returns 0, so that a check can refuse in one return statement.
int Refuse(const std::u16string& text) {
  DBB_Alter_SetLastError(text);
  return 0;
}

bool HasColumn(const std::vector<DbbColumnInfo>& columns, const std::u16string& name) {
  for (const DbbColumnInfo& c : columns)
    if (AsciiEqualIgnoreCase(c.name, name)) return true;
  return false;
}

}  // namespace

std::u16string AlterOpKind(const DbbAlterOp& op) { return Utf16ToLower(op.op); }
// Any text other than STORED, after trimming and upper-casing, counts as virtual.
bool AlterGeneratedStored(const DbbAlterOp& op) { return AlterTypeName(op.generated_type) == u"STORED"; }
std::u16string AlterTypeName(const std::u16string& type) { return AsciiUpperCopy(TrimSpaces(type)); }

int DBB_Alter_NeedsRebuild(const std::vector<DbbAlterOp>& ops, const std::vector<DbbColumnInfo>& columns) {
  for (const DbbAlterOp& op : ops) {
    const std::u16string k = AlterOpKind(op);
    if (k == u"drop_column" || k == u"change_type" || k == u"set_not_null" || k == u"clear_not_null" ||
        k == u"set_check" || k == u"clear_check" || k == u"add_foreign_key" || k == u"drop_foreign_key")
      return 1;
    // SQLite's ADD COLUMN accepts a virtual generated column but not a stored one.
    if (k == u"add_generated_column" && AlterGeneratedStored(op)) return 1;
    // SQLite refuses to add a NOT NULL column that has no default, since existing rows would hold
    // NULL in it.
    if (k == u"add_column" && op.not_null && !op.has_default) return 1;
    // Any operation on a primary key column goes to a rebuild, even a kind that could otherwise
    // run in place, such as rename_column.
    if (!op.column_name.empty() && DBB_IsPrimaryKeyColumn(columns, op.column_name)) return 1;
  }
  return 0;
}

int DBB_Alter_ValidateForeignKeys(sqlite3* db, const std::vector<DbbAlterOp>& ops) {
  if (!db) return 0;
  for (const DbbAlterOp& op : ops) {
    if (!Is(op, u"add_foreign_key")) continue;
    if (op.table_name.empty()) return Refuse(u"Foreign key source table cannot be empty");
    if (op.column_name.empty()) return Refuse(u"Foreign key source column name cannot be empty");
    if (op.ref_table.empty()) return Refuse(u"Foreign key target table cannot be empty");
    if (op.ref_column.empty()) return Refuse(u"Foreign key target column cannot be empty");
    std::vector<DbbColumnInfo> parent, child;
    // The target is looked up in the database alone, so a target column that this batch adds does
    // not count yet.
    DBB_LoadTableColumns(db, op.ref_table, parent);
    if (parent.empty()) return Refuse(u"Foreign key target table does not exist: " + op.ref_table);
    if (!HasColumn(parent, op.ref_column))
      return Refuse(u"Foreign key target column does not exist: " + op.ref_table + u"." + op.ref_column);
    // SQLite needs the parent column to be a primary key or unique; otherwise writes to the child
    // table fail with a foreign key mismatch.
    if (!DBB_IsKeyOrUniqueColumn(db, op.ref_table, op.ref_column))
      return Refuse(u"Foreign key target column must be a primary key or unique: " + op.ref_table + u"." +
                    op.ref_column);
    DBB_LoadTableColumns(db, op.table_name, child);
    if (child.empty()) return Refuse(u"Foreign key source table does not exist: " + op.table_name);
    bool found = HasColumn(child, op.column_name);
    // The source column may also come from an add_column anywhere in the batch, before or after
    // the foreign key.
    for (const DbbAlterOp& other : ops)
      found = found || (Is(other, u"add_column") && AsciiEqualIgnoreCase(other.table_name, op.table_name) &&
                        AsciiEqualIgnoreCase(other.column_name, op.column_name));
    if (!found)
      return Refuse(u"Foreign key source column does not exist: " + op.table_name + u"." + op.column_name);
  }
  return 1;
}

// With total generated as price * qty, dropping price or changing its type is refused. The columns
// are those the database has now, so dropping total in the same batch does not lift the refusal.
int DBB_Alter_CheckGeneratedDependencies(sqlite3* db, const std::vector<DbbAlterOp>& ops) {
  if (!db) return 0;
  for (const DbbAlterOp& op : ops) {
    const bool drop = Is(op, u"drop_column");
    if ((!drop && !Is(op, u"change_type")) || op.table_name.empty() || op.column_name.empty()) continue;
    std::vector<DbbColumnInfo> columns;
    DBB_LoadTableColumns(db, op.table_name, columns);
    for (const DbbColumnInfo& c : columns) {
      if (!c.is_generated || c.generated_expr.empty()) continue;
      // A generated column's own expression must not stop that column from being dropped.
      if (drop && AsciiEqualIgnoreCase(c.name, op.column_name)) continue;
      if (DBB_ExprReferencesColumn(c.generated_expr, op.column_name))
        return Refuse(u"Cannot " + std::u16string(drop ? u"drop" : u"change type of") + u" column '" +
                      op.column_name + u"' because generated column '" + c.name + u"' depends on it (expression: " +
                      c.generated_expr + u")");
    }
  }
  return 1;
}

// Walks each type with one index that the two lambdas share, and accepts it only if the walk ends
// exactly at its end. In "DECIMAL(10, 2)" the words stop at the bracket, then 10, the comma, 2 and
// the closing bracket are consumed. An empty type passes, as many operations have none.
int DBB_Alter_CheckTypeNames(const std::vector<DbbAlterOp>& ops) {
  for (const DbbAlterOp& op : ops) {
    const std::u16string type = AlterTypeName(op.column_type);
    size_t i = 0;
    auto blanks = [&] {
      while (i < type.size() && type[i] == u' ') ++i;
    };
    auto number = [&] {
      if (i < type.size() && (type[i] == u'+' || type[i] == u'-')) ++i;
      const size_t start = i;
      while (i < type.size() && type[i] >= u'0' && type[i] <= u'9') ++i;
      // At least one digit must follow the optional sign.
      return i > start;
    };
    bool ok = true;
    while (i < type.size() && IsIdentChar(type[i])) {
      while (i < type.size() && IsIdentChar(type[i])) ++i;
      blanks();
    }
    if (i < type.size() && type[i] == u'(') {
      ++i;
      blanks();
      ok = number();
      blanks();
      if (ok && i < type.size() && type[i] == u',') {
        ++i;
        blanks();
        ok = number();
        blanks();
      }
      ok = ok && i < type.size() && type[i] == u')';
      // May step past the end when the bracket is missing; ok is already false then, and blanks
      // checks the range.
      ++i;
      blanks();
    }
    // The last test refuses a type without a leading word, such as "(10)", which the bracket part
    // alone would accept.
    if (!ok || i < type.size() || (!type.empty() && !IsIdentChar(type[0])))
      return Refuse(u"The column type is not a type name: " + op.column_type);
  }
  return 1;
}

// Searches the text for the name as a whole word, in any letter case. For price, "price * qty"
// matches, while "unit_price" does not because of the underscore before it.
int DBB_ExprReferencesColumn(const std::u16string& expr, const std::u16string& column) {
  const std::u16string name = AsciiUpperCopy(TrimSpaces(column));
  // An empty name would be found again at the same position without the search moving on.
  if (name.empty() || expr.empty()) return 0;
  const std::u16string text = AsciiUpperCopy(expr);
  for (size_t at = text.find(name); at != std::u16string::npos; at = text.find(name, at + name.size())) {
    const bool before = at > 0 && (IsIdentChar(text[at - 1]) || text[at - 1] == u'$');
    const size_t after = at + name.size();
    if (!before && !(after < text.size() && IsIdentChar(text[after]))) return 1;
  }
  return 0;
}

}  // namespace Dbb
