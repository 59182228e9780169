// The keyed row diff; see csv_row_diff.h.
#include "sql/diff/csv_row_diff.h"

#include <new>

#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_join_lines.h"

namespace {

// Runs the keyed diff in three stages, load, match and classify, ending at the first one that
// fails or is cancelled. The two entry points differ in how they load and then share
// DiffLoadedRows. They own the loaded lines, which stay alive until both later stages are done.
// Input failures put code 2 in whichever records were given and return 0, so callers can return
// that directly.
int NoInput(CsvMatchResult* match, CsvRowDiffResult* rows) {
  if (match) {
    *match = CsvMatchResult{};
    match->ErrorCode = CsvMatchErr_NoInput;
  }
  if (rows) {
    *rows = CsvRowDiffResult{};
    rows->ErrorCode = 2;
  }
  return 0;
}

int DiffLoadedRows(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
                   std::u16string_view rightKey, const CsvJoinLines& leftLines, const CsvJoinLines& rightLines,
                   const CsvMatchOptions* options, CsvMatchResult* match, CsvRowDiffResult* rows,
                   const CsvRowDiffCancel& cancel) {
  if (!match) return 0;
  // Cleared before matching, so a failed match leaves no rows from an earlier run.
  if (rows) *rows = CsvRowDiffResult{};
  CsvMatchCancel matchCancel;
  // With no cancel given, matchCancel stays empty and the matcher skips its check per row.
  if (cancel) matchCancel = [&cancel](int64_t done) { return cancel(1, done); };
  if (!MatchRowsByKey(left, leftKey, right, rightKey, leftLines, rightLines, options, match, matchCancel) ||
      !match->Ok)
    return 0;
  if (!rows) return 1;
  CsvRowCompareCancel compareCancel;
  if (cancel) compareCancel = [&cancel](int64_t done) { return cancel(2, done); };
  return CompareMatchedRows(left, right, match->Pairs, leftLines, rightLines, rows, compareCancel);
}

}  // namespace

int RunDiff(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
            std::u16string_view rightKey, const CsvMatchOptions* options, CsvMatchResult* match,
            CsvRowDiffResult* rows, const CsvRowDiffCancel& cancel) {
  if (!left || !right) return NoInput(match, rows);
  CsvJoinLines leftLines, rightLines;
  CsvLoadCancel loadCancel;
  if (cancel) loadCancel = [&cancel](int64_t linesRead) { return cancel(0, linesRead); };
  const int64_t leftRead = CsvJoin_LoadRows(left->path, leftLines, 0, loadCancel);
  // A failed left load skips the right one and passes its code on, so a cancel is still seen as
  // one.
  const int64_t rightRead = leftRead < 0 ? leftRead : CsvJoin_LoadRows(right->path, rightLines, 0, loadCancel);
  if (leftRead == kCsvLoadCanceled || rightRead == kCsvLoadCanceled) {
    if (match) *match = CsvMatchResult{};
    if (rows) *rows = CsvRowDiffResult{};
    return 0;
  }
  if (leftRead < 0 || rightRead < 0) return NoInput(match, rows);
  return DiffLoadedRows(left, leftKey, right, rightKey, leftLines, rightLines, options, match, rows, cancel);
}

int RunDiffFromFiles(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
                     std::u16string_view rightKey, const CsvMatchOptions* options, CsvMatchResult* match,
                     CsvRowDiffResult* rows, const CsvRowDiffCancel& cancel) {
  if (!left || !right) return NoInput(match, rows);
  CsvJoinLines leftLines, rightLines;
  // A count that is never filled in stays negative and is treated as unreadable.
  int64_t leftRead = -1, rightRead = -1;
  try {
    CsvLoadCancel loadCancel;
    if (cancel) loadCancel = [&cancel](int64_t linesRead) { return cancel(0, linesRead); };
    CsvJoin_LoadFilePair(left->path, leftLines, &leftRead, right->path, rightLines, &rightRead, loadCancel);
    // Asks once more after both loads, with their sum: 1000 and 500 lines report 1500 at stage 0.
    if (leftRead == kCsvLoadCanceled || rightRead == kCsvLoadCanceled || (cancel && cancel(0, leftRead + rightRead))) {
      if (match) *match = CsvMatchResult{};
      if (rows) *rows = CsvRowDiffResult{};
      return 0;
    }
    if (leftRead < 0 || rightRead < 0) return NoInput(match, rows);
    return DiffLoadedRows(left, leftKey, right, rightKey, leftLines, rightLines, options, match, rows, cancel);
  } catch (const std::bad_alloc&) {
    // Matching and classifying run inside the try too, and the matcher rethrows its helper
    // thread's exception, so exhaustion there also lands here and discards partial pairs.
    return NoInput(match, rows);
  }
}
