// Evaluation contexts, $$ globals and the reading of field references.
#include "dbbuilder/data/expr/expr_context.h"

#include <atomic>

#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/expr/value_format.h"

namespace Dbb {

namespace {

// Stores what field references and $$ globals resolve to. Callers fill a context through the
// ExprSetVar functions and ExprContextSetRecord; ExprReadField then looks in the override fields
// first and after that in the source's row, through the callbacks of G_ExprSourceAccess. Global
// names are lower-cased on the way in, so they match in any case. The resolver pointer is shared
// by all contexts, null until it is set, and atomic so that a read on another thread sees a whole
// pointer.
std::atomic<ExprGlobalResolver> g_resolver{nullptr};

VarEntry& GlobalEntry(ExprContext* ctx, std::u16string_view name) { return ctx->globals[Utf16ToLower(name)]; }

// A null entry yields the default value, whatever numbers it still holds from an earlier setting.
void ValueFromEntry(const VarEntry& e, ExprValue* out) {
  *out = ExprValue{};
  if (e.isNull) return;
  out->kind = e.kind;
  out->intValue = e.intValue;
  out->realValue = e.realValue;
  out->text = e.text;
}

}  // namespace

ExprContext* ExprNewContext() { return new ExprContext; }

void ExprFreeContext(ExprContext* ctx) { delete ctx; }

// The context only borrows source; ExprFreeContext does not delete it. Row 0 shows as record 1. A
// different number must be set with ExprContextSetRecordNumber after this call, which overwrites
// it.
void ExprContextSetRecord(ExprContext* ctx, DbbTableSource* source, int64_t row) {
  if (!ctx) return;
  ctx->source = source;
  ctx->row = row;
  ctx->recordNumber = row + 1;
}

void ExprContextSetRecordNumber(ExprContext* ctx, int64_t number) {
  if (ctx) ctx->recordNumber = number;
}

void ExprSetVarText(ExprContext* ctx, std::u16string_view name, std::u16string_view text) {
  if (!ctx) return;
  VarEntry& e = GlobalEntry(ctx, name);
  e.kind = Value_Text;
  e.isNull = 0;
  e.text = std::u16string(text);
}

void ExprSetVarInt(ExprContext* ctx, std::u16string_view name, int64_t value) {
  if (!ctx) return;
  VarEntry& e = GlobalEntry(ctx, name);
  e.kind = Value_Integer;
  e.isNull = 0;
  e.intValue = value;
  e.realValue = double(value);
  e.text = DBB_IntToText(value);
}

void ExprSetVarReal(ExprContext* ctx, std::u16string_view name, double value) {
  if (!ctx) return;
  VarEntry& e = GlobalEntry(ctx, name);
  e.kind = Value_Real;
  e.isNull = 0;
  e.intValue = TruncToInt64(value);
  e.realValue = value;
  e.text = DBB_FormatReal(value, -1, u".");
}

void ExprSetVarBool(ExprContext* ctx, std::u16string_view name, int64_t value) {
  if (!ctx) return;
  VarEntry& e = GlobalEntry(ctx, name);
  e.kind = Value_Boolean;
  e.isNull = 0;
  e.intValue = value != 0 ? 1 : 0;
  e.realValue = double(e.intValue);
  e.text = DBB_BoolToText(value);
}

// The entry stays in the map, so a reference to it evaluates to null instead of failing as an
// unknown global.
void ExprSetVarNull(ExprContext* ctx, std::u16string_view name) {
  if (!ctx) return;
  VarEntry& e = GlobalEntry(ctx, name);
  e.kind = Value_Null;
  e.isNull = 1;
  e.text.clear();
}

void ExprSetGlobalResolver(ExprGlobalResolver resolver) { g_resolver.store(resolver); }

ExprGlobalResolver ExprGetGlobalResolver() { return g_resolver.load(); }

int ExprReadField(const ExprContext* ctx, std::u16string_view name, ExprValue* out) {
  const std::u16string key = Utf16ToLower(name);
  const size_t dot = key.find(u'.');
  // "Orders.Total" gives the key "orders.total" and the short name "total"; the cut is at the
  // first dot.
  const std::u16string shortName = dot == std::u16string::npos ? key : key.substr(dot + 1);
  if (ctx) {
    auto it = ctx->fields.find(key);
    if (it == ctx->fields.end() && dot != std::u16string::npos) it = ctx->fields.find(shortName);
    if (it != ctx->fields.end()) {
      ValueFromEntry(it->second, out);
      return 1;
    }
  }
  const ExprSourceAccess& access = G_ExprSourceAccess;
  if (ctx && ctx->source && ctx->row >= 0 && access.columnCount && access.column && access.cellValue) {
    const int64_t count = access.columnCount(ctx->source);
    for (int64_t col = 0; col < count; ++col) {
      std::u16string colName, declType;
      // Only the short name is compared, so the part before the dot does not select a table. The
      // first matching column wins.
      if (!access.column(ctx->source, col, colName, declType) || Utf16ToLower(colName) != shortName) continue;
      const std::u16string value = access.cellValue(ctx->source, ctx->row, col);
      *out = ExprValue{};
      // An empty cell is null, and the field still counts as found.
      if (value.empty()) return 1;
      out->text = value;
      out->kind = Value_Text;
      // The type must be exactly one of these names: a column declared INT stays text, as does a
      // cell that does not read as a number.
      const std::u16string type = AsciiUpperCopy(declType);
      const bool isInteger = type == u"INTEGER";
      const bool isReal = type == u"REAL" || type == u"FLOAT" || type == u"DOUBLE";
      int64_t readInteger = 0, intValue = 0;
      double realValue = 0;
      if ((isInteger || isReal) && ParseNumberText(value, &readInteger, &intValue, &realValue, u"")) {
        out->kind = isInteger ? Value_Integer : Value_Real;
        out->intValue = intValue;
        out->realValue = realValue;
      }
      return 1;
    }
  }
  *out = ExprValue{};
  out->kind = Value_Error;
  out->isError = 1;
  out->errorMessage = u"Unknown field: '" + std::u16string(name) + u"'";
  return 0;
}

}  // namespace Dbb
