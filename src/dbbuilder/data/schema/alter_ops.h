// Schema changes as operation records, and the checks a batch of them passes before anything
// changes: foreign keys that can hold, generated columns that keep their inputs, type names
// that are only type names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/meta/schema_introspection.h"

struct sqlite3;

namespace Dbb {

struct DbbAlterOp {
  std::u16string table_name;
  std::u16string op;  // "add_column", "rename_column" ... compared without regard to case
  std::u16string column_name;
  std::u16string new_name;
  std::u16string column_type;
  int64_t not_null = 0;
  int64_t has_default = 0;
  std::u16string default_sql;
  std::u16string check_expr;
  std::u16string field_id;
  std::u16string ref_table;
  std::u16string ref_column;
  std::u16string on_delete;
  std::u16string on_update;
  std::u16string generated_expr;
  std::u16string generated_type;  // "VIRTUAL" (also when empty) or "STORED"
};

inline constexpr int kConvertAbort = 0;
inline constexpr int kConvertNull = 1;
inline constexpr int kConvertKeepText = 2;

// The op kind lower-cased.
std::u16string AlterOpKind(const DbbAlterOp& op);
bool AlterGeneratedStored(const DbbAlterOp& op);
// The declared type trimmed and upper-cased.
std::u16string AlterTypeName(const std::u16string& type);

int DBB_Alter_NeedsRebuild(const std::vector<DbbAlterOp>& ops, const std::vector<DbbColumnInfo>& columns);
int DBB_Alter_ValidateForeignKeys(sqlite3* db, const std::vector<DbbAlterOp>& ops);
int DBB_Alter_CheckGeneratedDependencies(sqlite3* db, const std::vector<DbbAlterOp>& ops);
// 1 when the column type is words, optionally followed by "(n)" or "(n, m)"; else 0 with the
// message stored.
int DBB_Alter_CheckTypeNames(const std::vector<DbbAlterOp>& ops);
int DBB_ExprReferencesColumn(const std::u16string& expr, const std::u16string& column);

}  // namespace Dbb
