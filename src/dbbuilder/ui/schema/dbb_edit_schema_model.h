// The columns of the Edit Schema dialog and the batch they become: what the dialog holds of each
// column (as loaded and as edited), the six cells of its grid row, and the schema-change
// operations of an Apply (alter_ops.h records, in the order the columns are listed).
//
// A loaded column carries its own CHECK (check_constraints.h) in orig_check and check_expr, so an
// unchanged CHECK gives no operation and a cleared one gives clear_check; table-level CHECKs are
// not the dialog's. The default of a loaded column is shown but not edited: the batch has no
// operation for it. Key positions never change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/schema/alter_ops.h"

struct sqlite3;

namespace Dbb {

struct DbbSchemaEditColumn {
  std::u16string orig_name;  // "" for a new column
  std::u16string name;
  std::u16string orig_type;  // upper-cased
  std::u16string type;
  int64_t orig_not_null = 0;
  int64_t not_null = 0;
  int64_t orig_has_default = 0;
  int64_t has_default = 0;
  std::u16string orig_default;  // SQL text
  std::u16string default_value;
  std::u16string orig_check;
  std::u16string check_expr;
  int64_t pk = 0;  // position in the primary key, 0 = none
  int64_t orig_pk = 0;
  std::u16string field_id;
  int64_t is_new = 0;
  int64_t dropped = 0;
};

// The four types of the type box, by index.
inline constexpr const char16_t* kEditSchemaTypes[] = {u"TEXT", u"INTEGER", u"REAL", u"BLOB"};
// The index a declared type shows as: INTEGER/INT 1, REAL/FLOAT/DOUBLE 2, BLOB 3, else 0 (TEXT).
int EditSchemaTypeIndex(const std::u16string& type);

// The table's columns in table order, with their own CHECKs and field ids (a missing metadata row
// is made). False for no connection, no table name, a failed read or no column.
bool DBB_EditSchema_LoadColumns(sqlite3* db, const std::u16string& table, std::vector<DbbSchemaEditColumn>* columns);
// name, type, "PK", "NOT NULL", the default and the CHECK, joined by line feeds.
std::u16string DBB_EditSchema_RowText(const DbbSchemaEditColumn& column);
// The operations of an Apply; their number.
int DBB_EditSchema_BuildBatch(const std::u16string& table, const std::u16string& newName, bool tableDeleted,
                              const std::vector<DbbSchemaEditColumn>& columns, std::vector<DbbAlterOp>* ops);

}  // namespace Dbb
