// The sort context's accessors and the context builder of the benchmark sorts.
#include "tabular/sort/csv_sort.h"

#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "tabular/tabular_slots.h"

namespace {

// One count bounds every array, whether it is indexed by position or by item. Callers still test
// ctx themselves, because they read the array pointer from it before this check runs.
bool InRange(const CsvSortContext* ctx, const void* array, int64_t index) {
  return ctx && array && index >= 0 && index < ctx->count;
}

}  // namespace

int64_t CsvSortCtx_OrderAt(const CsvSortContext* ctx, int64_t position) {
  return InRange(ctx, ctx ? ctx->order : nullptr, position) ? ctx->order[position] : 0;
}

void CsvSortCtx_SetOrder(CsvSortContext* ctx, int64_t position, int64_t item) {
  if (InRange(ctx, ctx ? ctx->order : nullptr, position)) ctx->order[position] = item;
}

void CsvSortCtx_SwapOrder(CsvSortContext* ctx, int64_t a, int64_t b) {
  if (a == b || !ctx) return;
  // Both positions are checked before anything moves, so a bad one leaves the order as it was and
  // no item is lost or doubled.
  if (!InRange(ctx, ctx->order, a) || !InRange(ctx, ctx->order, b)) return;
  const int64_t t = ctx->order[a];
  ctx->order[a] = ctx->order[b];
  ctx->order[b] = t;
}

int64_t CsvSortCtx_DocRow(const CsvSortContext* ctx, int64_t item) {
  return InRange(ctx, ctx ? ctx->items : nullptr, item) ? ctx->items[item].docRow : 0;
}

// Answers a copy of the key; the kernels compare through pointers into the items instead.
std::u16string CsvSortCtx_TextKey(const CsvSortContext* ctx, int64_t item) {
  return InRange(ctx, ctx ? ctx->items : nullptr, item) ? ctx->items[item].textKey : std::u16string();
}

double CsvSortCtx_NumKey(const CsvSortContext* ctx, int64_t item) {
  return InRange(ctx, ctx ? ctx->items : nullptr, item) ? ctx->items[item].numKey : 0.0;
}

const char* CsvSortCtx_KeyBytes(const CsvSortContext* ctx, int64_t item) {
  return InRange(ctx, ctx ? ctx->keyBytes : nullptr, item) ? ctx->keyBytes[item] : nullptr;
}

int64_t CsvSortCtx_KeyLength(const CsvSortContext* ctx, int64_t item) {
  return InRange(ctx, ctx ? ctx->keyLengths : nullptr, item) ? ctx->keyLengths[item] : 0;
}

int64_t CsvSortCtx_KeyQuoted(const CsvSortContext* ctx, int64_t item) {
  return InRange(ctx, ctx ? ctx->keyQuoted : nullptr, item) ? ctx->keyQuoted[item] : 0;
}

int CsvSortCtx_IsCanceled(const CsvSortContext* ctx) {
  if (!ctx) return 1;
  // The flag is a plain load and is tried first; the callback is called only while the flag is
  // clear.
  if (ctx->cancelFlag && ctx->cancelFlag->load(std::memory_order_relaxed) != 0) return 1;
  if (ctx->cancelCallback && ctx->cancelCallback(ctx->cancelUserData) != 0) return 1;
  return 0;
}

void CsvSortCtx_Step(const CsvSortContext* ctx) {
  if (ctx && ctx->stepCallback) ctx->stepCallback();
}

int InitCsvSortContext(CsvSortContext* ctx, int64_t token) {
  if (!ctx) return 0;
  const CsvSortKeyArrays keys = G_CsvSortKeyArraysSlot ? G_CsvSortKeyArraysSlot() : CsvSortKeyArrays{};
  // This test comes before the context is reset, so a refused call leaves the caller's context
  // unchanged. A slot that is not set gives empty arrays and ends here too.
  if (!keys.items || !keys.order) return 0;
  *ctx = CsvSortContext{};
  // The context borrows these pointers: the arrays must stay allocated, and hold at least
  // orderCount entries, for as long as it is in use.
  ctx->items = keys.items;
  ctx->order = keys.order;
  ctx->keyBytes = keys.keyBytes;
  ctx->keyLengths = keys.keyLengths;
  ctx->keyQuoted = keys.keyQuoted;
  ctx->count = keys.orderCount;
  ctx->inBuffer = keys.inBufferKeys ? 1 : 0;
  ctx->cancelUserData = token;
  ctx->cancelFlag = keys.cancelFlag;
  // Receives the token through cancelUserData, so the sort stops once that operation is stale.
  ctx->cancelCallback = IsBackgroundOpStale;
  // Pumping events during a sort on the GUI thread only helps while there is a window to serve.
  const bool canPump = G_HasMainEditorCanvasSlot && G_HasMainEditorCanvasSlot() != 0;
  // The plus sign turns the lambda into a plain function pointer, which the conditional needs to
  // pair it with nullptr. With a null callback the quicksort never reads the clock.
  ctx->stepCallback = canPump ? +[] { DispatchPendingEvents(); } : nullptr;
  return 1;
}
