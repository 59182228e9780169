// New records of a table source: the pending new row (rowid -1, shown after the last row) filled
// with auto-enter values, a preset, defaults and a value for every required column; a copy of an
// existing row; and the preview of a serial number.
//
// | auto-enter on create                                | new record            | duplicate           |
// | "serial"                                            | at the commit         | at the commit       |
// | "uuid"                                              | a new UUID            | a new UUID          |
// | "timestamp_created", "timestamp", "creation_timestamp" | now, ISO with T and Z | now                |
// | "creator"                                           | the user's name       | the user's name     |
// | "fixed"                                             | the default value     | copied              |
// | "expression"                                        | the expression's value| copied              |
// A required column (NOT NULL without an SQL default) that nothing fills gets a value the
// INSERT can pass: the first parent key of a foreign key, the first value of an IN (...) check
// or a value list, the lowest number a > or >= check allows, today's date, or "".
#include <sqlite3.h>

#include <cstdio>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/expr_template.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/staged_edits.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

bool IsRowidAlias(const DbbColumn& c) { return c.PrimaryKey != 0 && DbbDeclTypeIsInteger(c.DeclType); }

// The value of a create kind that both operations compute afresh; false for the other kinds.
bool FreshAutoEnterValue(const std::u16string& kind, const std::u16string& userName, std::u16string& value) {
  if (kind == u"uuid") {
    value = NewUuid();
  } else if (kind == u"timestamp_created" || kind == u"timestamp" || kind == u"creation_timestamp") {
    value = FormatIsoDateTime(CurrentLocalDate(), 1, 1);
  } else if (kind == u"creator") {
    value = userName;
  } else {
    return false;
  }
  return true;
}

// What a required column without a default gets, from its CHECK text, rule and type.
std::u16string DerivedValue(const DbbColumn& c) {
  const std::u16string check = c.CheckExpr, upper = AsciiUpperCopy(c.CheckExpr);
  if (!check.empty() && (upper.find(u" IN (") != std::u16string::npos || upper.find(u" IN(") != std::u16string::npos)) {
    const size_t open = check.find(u'\'');
    const size_t close = open == std::u16string::npos ? open : check.find(u'\'', open + 1);
    if (close != std::u16string::npos) return check.substr(open + 1, close - open - 1);
  }
  if (c.ValidationKind == u"valuelist" && !c.ValidationParams.empty()) {
    std::u16string first = c.ValidationParams.substr(0, c.ValidationParams.find(u','));
    std::u16string unquoted;
    for (char16_t ch : first)
      if (ch != u'\'') unquoted += ch;
    const std::u16string value(TrimSpaces(unquoted));
    if (!value.empty()) return value;
  }
  const std::u16string ft = AsciiLowerCopy(c.FieldType);
  // The number after the first ">=" (or after ">", plus the smallest step).
  auto bound = [&check](bool integer) {
    double n = 0;
    const size_t ge = check.find(u">=");
    if (ge != std::u16string::npos) {
      n = integer ? double(LeadingInt(TrimBlanks(std::u16string_view(check).substr(ge + 2))))
                  : LeadingDouble(TrimBlanks(std::u16string_view(check).substr(ge + 2)));
    } else if (const size_t gt = check.find(u'>'); gt != std::u16string::npos) {
      n = integer ? double(LeadingInt(TrimBlanks(std::u16string_view(check).substr(gt + 1))) + 1)
                  : LeadingDouble(TrimBlanks(std::u16string_view(check).substr(gt + 1))) + 0.01;
    }
    return n;
  };
  if (DbbDeclTypeIsInteger(c.DeclType) || ft == u"number_int" || ft == u"integer" || ft == u"boolean" ||
      ft == u"checkbox")
    return FormatIntU16(check.empty() ? 0 : int64_t(bound(true)));
  if (DbbDeclTypeIsReal(c.DeclType) || ft == u"number_real" || ft == u"currency")
    return FormatDoubleU16(check.empty() ? 0.0 : bound(false), 2);
  const std::u16string decl = AsciiUpperCopy(c.DeclType);
  if (ft == u"date" || ft == u"datetime" || decl.find(u"DATE") != std::u16string::npos ||
      decl.find(u"TIME") != std::u16string::npos)
    return DBB_FormatDateIso(CurrentLocalDate());
  return u"";
}

}  // namespace

// Common start: staged work is committed first; leftover cells of an earlier new row go.
static bool StartPendingRow(DbbTableSource* ts, int64_t showMessages) {
  if (!ts->StagedValues.empty()) {
    std::u16string error;
    if (!ts->DbbTableSource_Commit(-1, &error, showMessages, 0, 0, 0)) return false;
  }
  return true;
}

int64_t DbbTableSource::DbbTableSource_NewRecord(const std::u16string& presetColumn, const std::u16string& presetValue,
                                                 int64_t presetFlag, int64_t showMessages) {
  if (!Db || !StartPendingRow(this, showMessages)) return -1;
  if (NewRowPending) return RowCount;  // a pending row with nothing staged is used again
  const int64_t position = RowCount;
  DbbDropRowEntries(this, -1);
  NewRowPending = 1;
  NewRowPosition = position;
  NewRowPresetColumn = presetColumn;
  NewRowPresetValue = presetValue;
  NewRowPresetFlag = presetFlag;
  const std::u16string userName = CurrentUserName();
  for (const DbbColumn& c : Columns) {
    if (IsRowidAlias(c) || c.IsGenerated || c.CrossTableCalc) continue;
    const std::u16string kind = AsciiLowerCopy(c.AutoEnterCreate);
    std::u16string value;
    if (!presetColumn.empty() && AsciiEqualIgnoreCase(presetColumn, c.Name)) {
      DbbStage(this, -1, c.Index, presetValue);
    } else if (kind == u"serial") {
      // taken by the commit
    } else if (FreshAutoEnterValue(kind, userName, value)) {
      DbbStage(this, -1, c.Index, value);
    } else if (kind == u"fixed") {
      DbbStage(this, -1, c.Index, c.DefaultValue);
    } else if (kind == u"expression") {
      std::u16string error;
      DbbStage(this, -1, c.Index, DBB_EvalAutoEnterExpr(c.DefaultValue, &error));
      if (!error.empty()) {
        const std::u16string line = u"[AutoEnter Error in " + c.Name + u"] " + error;
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(line).c_str());
        DbbLog(1, line);
      }
    } else if (c.HasMetaDefault && !c.DefaultValue.empty()) {
      DbbStage(this, -1, c.Index, c.DefaultValue);
    } else if (c.NotNull && !c.HasSqlDefault) {
      if (!c.IsForeignKey) {
        DbbStage(this, -1, c.Index, DerivedValue(c));
        continue;
      }
      const std::u16string parentColumn = c.FkColumn.empty() ? u"id" : c.FkColumn;
      DbStatement parent(
          Db, u"SELECT " + QuoteSqlIdent(parentColumn) + u" FROM " + QuoteSqlIdent(c.FkTable) + u" LIMIT 1;");
      if (parent.Row()) {
        DbbStage(this, -1, c.Index, DbColumnText(parent.get(), 0));
        continue;
      }
      // Without a pending row its cells would be orphans that keep the source "unsaved".
      DbbDropRowEntries(this, -1);
      DbbEndPendingRow(this);
      LastErrorText = u"Cannot create record: Foreign key field '" + c.Name + u"' requires a valid parent record in '" +
                      c.FkTable + u"', but the parent table has no records.";
      if (showMessages && !Quiet && G_DbbMessageBox)
        G_DbbMessageBox(u"DB Builder - Schema Constraint", LastErrorText, DbbIcon_Error);
      return -1;
    }
  }
  DirtyRows[-1] = position;
  EditRow = position;
  EditRowId = -1;
  DbbTableSource_InvalidateCache();
  return position;
}

int64_t DbbTableSource::DbbTableSource_DuplicateRecord(int64_t sourceRow, int64_t showMessages) {
  if (!Db || sourceRow < 0 || sourceRow >= DbbTableSource_RowCount()) return -1;
  // The source row's values (its staged ones where it has any) before the commit changes the store.
  const int64_t sourceRowId = DbbTableSource_RowIdAt(sourceRow);
  std::vector<std::pair<int64_t, std::u16string>> copies;
  std::map<int64_t, std::pair<std::u16string, std::string>> blobs;
  const std::u16string userName = CurrentUserName();
  for (const DbbColumn& c : Columns) {
    // A generated or computed column cannot be written; the copy leaves it to the database.
    if (IsRowidAlias(c) || c.IsGenerated || c.CrossTableCalc) continue;
    const std::u16string kind = AsciiLowerCopy(c.AutoEnterCreate);
    std::u16string value;
    if (kind == u"serial") continue;
    if (!FreshAutoEnterValue(kind, userName, value)) {
      auto staged = StagedValues.find({sourceRowId, c.Index});
      if (staged != StagedValues.end()) {
        value = staged->second;
      } else {
        DbbStoredValue stored;
        DbbTableSource_ReadStoredValue(this, sourceRowId, c.Index, &stored);
        value = DbbTypedValue(c, stored);
        if (stored.type == SQLITE_BLOB) {
          value = u"[BLOB " + FormatIntU16(int64_t(stored.blob.size())) + u" bytes]";
          blobs[c.Index] = {value, std::move(stored.blob)};
        }
      }
    }
    copies.push_back({c.Index, value});
  }
  if (!StartPendingRow(this, showMessages)) return -1;
  const int64_t position = RowCount;
  DbbDropRowEntries(this, -1);
  NewRowPending = 1;
  NewRowPosition = position;
  NewRowPresetColumn.clear();
  NewRowPresetValue.clear();
  NewRowPresetFlag = 0;
  PendingBlobs = std::move(blobs);
  for (const auto& [column, value] : copies) DbbStage(this, -1, column, value);
  DirtyRows[-1] = position;
  EditRow = position;
  EditRowId = -1;
  DbbTableSource_InvalidateCache();
  return position;
}

std::u16string DbbTableSource::DbbTableSource_SerialPreview(int64_t column) {
  if (column < 0 || column >= ColumnCount || Columns[size_t(column)].AutoEnterCreate != u"serial") return u"";
  return PeekNextSerialText(Db, TableName);
}

}  // namespace Dbb
