// Field options of a table source: the auto-enter and validation settings of one column, changed
// in the loaded column record at once and stored in its _dbb_fields row (made when missing).
// A statement that fails changes nothing, in memory or in the file, and says why.
#include <sqlite3.h>

#include <memory>

#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

// Edits the column record first and writes the database afterwards, because both statements bind
// the merged default from the record. Returns 0 for a column out of range or a failed write, 1
// otherwise. Since an empty default is ignored, this call can replace a default but not clear one.
int64_t DbbTableSource::DbbTableSource_SetFieldOptions(
    int64_t column, const std::u16string& autoEnterCreate, const std::u16string& autoEnterModify,
    const std::u16string& validationKind, const std::u16string& validationParams,
    const std::u16string& validationMessage, const std::u16string& validationWhen, const std::u16string& defaultValue) {
  if (column < 0 || column >= ColumnCount) return 0;
  DbbColumn& c = Columns[size_t(column)];
  const DbbColumn before = c;
  c.AutoEnterCreate = autoEnterCreate;
  c.AutoEnterModify = autoEnterModify;
  c.ValidationKind = validationKind;
  c.ValidationParams = validationParams;
  c.ValidationMessage = validationMessage;
  c.ValidationWhen = validationWhen;
  if (!defaultValue.empty()) {  // an empty default keeps the one there is
    c.HasMetaDefault = 1;
    c.DefaultValue = defaultValue;
  }
  // With no database open, the change in memory is the whole result and counts as success.
  if (!Db) return 1;
  bool described = false;
  {
    // The braces end the lookup's life before the write is prepared. Names are matched without
    // regard to ASCII case, as in the UPDATE below, so both find the same row.
    DbStatement find(Db,
                     u"SELECT 1 FROM _dbb_fields WHERE table_name = ? COLLATE NOCASE AND column_name = ? COLLATE "
                     u"NOCASE;",
                     {TableName, c.Name});
    described = find.Row();
  }
  const DbTriggersOff ownWrite(Db);
  std::unique_ptr<DbStatement> write;
  const std::u16string newId = NewUuid();
  if (described) {
    // Binds c.DefaultValue, not the argument, so an empty argument writes back the default the
    // column already had.
    write = std::make_unique<DbStatement>(
        Db,
        u"UPDATE _dbb_fields SET auto_enter_create = ?, auto_enter_modify = ?, validation_kind = ?, validation_params "
        u"= ?, validation_message = ?, validation_when = ?, default_value = ? WHERE table_name = ? COLLATE NOCASE AND "
        u"column_name = ? COLLATE NOCASE;",
        std::initializer_list<std::u16string_view>{autoEnterCreate, autoEnterModify, validationKind, validationParams,
                                                   validationMessage, validationWhen, c.DefaultValue, TableName,
                                                   c.Name});
  } else {
    // This list fills placeholders 1 to 5. The literal '' for format_pattern takes no number, so
    // display_order is 6 and the seven texts in rest are 7 to 13; a column added to the statement
    // shifts these numbers.
    write = std::make_unique<DbStatement>(
        Db,
        u"INSERT INTO _dbb_fields (field_id, table_name, column_name, display_label, widget_type, format_pattern, "
        u"display_order, auto_enter_create, auto_enter_modify, validation_kind, validation_params, validation_message, "
        u"validation_when, default_value) VALUES (?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?);",
        std::initializer_list<std::u16string_view>{newId, TableName, c.Name, c.Label, c.FieldType});
    const std::u16string_view rest[] = {autoEnterCreate,   autoEnterModify, validationKind, validationParams,
                                        validationMessage, validationWhen,  c.DefaultValue};
    DbBindInt(write->get(), 6, c.FieldOrder);
    for (int i = 0; i < 7; ++i) DbBindText(write->get(), 7 + i, rest[i]);
  }
  if (!write->Run()) {
    LastErrorText = write->error();
    c = before;
    return 0;
  }
  // The record takes the new id only once its row exists; a row that was updated keeps its own.
  if (!described) c.FieldId = newId;
  return 1;
}

}  // namespace Dbb
