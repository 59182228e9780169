// What an expression is evaluated against: field values that override the record, the $$
// globals, the record of a table source and the number @RECORDNUMBER shows.
//
// A context belongs to one caller at a time and is only read while evaluating. Field and global
// names are keys in lower case.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "dbbuilder/data/expr/expr_value.h"

namespace Dbb {

struct DbbTableSource;

struct VarEntry {
  int64_t kind = Value_Null;  // 0 null, 1 integer, 2 real, 3 text, 4 boolean
  int64_t isNull = 0;         // 1: null whatever kind says
  int64_t intValue = 0;
  double realValue = 0;
  std::u16string text;
};

struct ExprContext {
  std::map<std::u16string, VarEntry> fields;   // override the record (unsaved edits of a form)
  std::map<std::u16string, VarEntry> globals;  // $$ globals, names without "$$"
  DbbTableSource* source = nullptr;            // table whose row field references read
  int64_t row = -1;                            // 0-based position in source; -1 for none
  int64_t recordNumber = 1;                    // @RECORDNUMBER
};

ExprContext* ExprNewContext();
void ExprFreeContext(ExprContext* ctx);
void ExprContextSetRecord(ExprContext* ctx, DbbTableSource* source, int64_t row);
void ExprContextSetRecordNumber(ExprContext* ctx, int64_t number);

void ExprSetVarText(ExprContext* ctx, std::u16string_view name, std::u16string_view text);
void ExprSetVarInt(ExprContext* ctx, std::u16string_view name, int64_t value);
void ExprSetVarReal(ExprContext* ctx, std::u16string_view name, double value);
void ExprSetVarBool(ExprContext* ctx, std::u16string_view name, int64_t value);
void ExprSetVarNull(ExprContext* ctx, std::u16string_view name);

// The procedure that copies the DB Builder global variables into a context; set once at
// start-up by the globals store. Returns 1, or 0 for an absent context.
using ExprGlobalResolver = int (*)(ExprContext* ctx);
void ExprSetGlobalResolver(ExprGlobalResolver resolver);
ExprGlobalResolver ExprGetGlobalResolver();

// The table source's columns and cells, as a field reference reads them. The table source
// module fills these when it starts; left empty, a source has no columns and every field
// reference that needs the record fails with the unknown-field message.
struct ExprSourceAccess {
  std::function<int64_t(DbbTableSource*)> columnCount;
  // Name and declared type of column `col`; false when there is none.
  std::function<bool(DbbTableSource*, int64_t col, std::u16string& name, std::u16string& declType)> column;
  // The cell's value text: the staged edit when one is pending, else the stored value.
  std::function<std::u16string(DbbTableSource*, int64_t row, int64_t col)> cellValue;
};
inline ExprSourceAccess G_ExprSourceAccess;

// The value of a field reference; 0 with the unknown-field error value when nothing has it.
int ExprReadField(const ExprContext* ctx, std::u16string_view name, ExprValue* out);

}  // namespace Dbb
