// The bulk row operations over a session; see csv_bulk_commands.h.
#include "tabular/editor/bulk/csv_bulk_commands.h"

#include <unistd.h>

#include <cstring>
#include <memory>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "core/document/session/command_available.h"
#include "core/document/io/disk_space.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "tabular/editor/bulk/csv_bulk_snapshot.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/sort/csv_sort_source.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_position.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/display_rows.h"
#include "view/wiring/view_calls.h"

namespace {

// Carries out a bulk row change in three steps: prepare checks the session, takes the shown rows
// and writes or names the before snapshot; the rewrite puts the new text in a second file; finish
// makes that file the document's text, records the undo step and resets what was cached. The
// session's text stays as it was until finish, so an earlier failure has only files to remove.
// RunCsvBulkOperation does all three on the calling thread, while the background job calls prepare
// and finish around its worker. The functions at the end build a request and pass it on.
bool Removes(int kind) { return kind == kCsvBulkDeleteVisible || kind == kCsvBulkDeleteHidden; }

}  // namespace

void DropCsvBulkFiles(CsvBulkPrepared& p, bool afterWritten) {
  // Only a snapshot made for this operation: never the document's own file, nor one an undo step holds.
  if (p.ownBefore && Document_Core::IsSnapshotFile(p.before)) unlink(p.before.c_str());
  if (afterWritten && Document_Core::IsSnapshotFile(p.after)) unlink(p.after.c_str());
  // With the flag cleared, a second call leaves `before` alone.
  p.ownBefore = false;
}

std::u16string CsvBulkOperationName(int kind) {
  switch (kind) {
    case kCsvBulkDeleteVisible: return u"Delete Visible Rows";
    case kCsvBulkDeleteHidden: return u"Delete Hidden Rows";
    case kCsvBulkReplace: return u"Replace in Visible Only";
    case kCsvBulkNumber: return u"Number Visible Rows";
    case kCsvBulkFill: return u"Fill Column with Value";
    default: return u"Bulk operation";
  }
}

// The refusals that need no file come first, so they leave nothing to remove. On 1 the caller owes
// either FinishCsvBulkOperation or DropCsvBulkFiles, since `before` may already be on disk.
int PrepareCsvBulkOperation(EditorSession* s, const CsvBulkRequest& r, CsvBulkPrepared& p, bool beforeOnWorker) {
  if (!s) return 0;
  if (r.kind == kCsvBulkReplace && r.find.empty()) return 0;
  // Only Fill insists on a column; for Replace a negative one means the whole line and for Number
  // a new first column.
  if ((r.kind == kCsvBulkFill) && r.column < 0) return 0;
  if (TableModeOf(s).JsonGridMode) return 0;
  if (!CheckCommandAvailable(CsvBulkOperationName(r.kind), s, 1)) return 0;
  Document_Core::PieceTable& pt = s->text;
  // A single line is the header alone, with no data row to work on.
  if (Document_Core::GetLineCount(pt) <= 1) return 0;
  if (r.kind != kCsvBulkReplace && GetCsvVisibleRowCount(s) <= 0) return 0;
  // The disk space check gets a pointer to this and may change it; finish passes the outcome to
  // RecordSnapshot.
  p.keep = 2;
  if (!Document_Core::CheckTempDiskSpace(Document_Core::GetLength(pt), &p.keep)) return 0;
  // Only numbering needs the grid order. The other kinds skip it and save four bytes for each
  // document line.
  if (!TakeCsvBulkRows(s, p.rows, r.kind == kCsvBulkNumber)) return 0;
  if (beforeOnWorker && !IsWholeMappedOriginal(pt)) {
    // An edited text is written out by the worker, from its copy: no long step here.
    p.before = Document_Core::SnapshotTempPath("bulk");
    if (p.before.empty()) return 0;
    // Set before the file exists: if the operation ends early, the unlink finds nothing and its
    // result is ignored.
    p.ownBefore = p.beforePending = true;
  } else {
    if (!Document_Core::SaveSnapshot(pt, "bulk", p.before)) return 0;
    // SaveSnapshot can answer with the document's own path. The file is then not this operation's,
    // and DropCsvBulkFiles must not unlink it.
    p.ownBefore = p.before != pt.sourcePath;
  }
  p.after = Document_Core::SnapshotTempPath("bulk");
  if (p.after.empty()) {
    DropCsvBulkFiles(p, false);
    return 0;
  }
  return 1;
}

int64_t FinishCsvBulkOperation(EditorSession* s, const CsvBulkRequest& r, CsvBulkPrepared& p,
                               const CsvBulkOutcome& outcome, Document_Core::PreparedSnapshot* indexed) {
  Document_Core::PieceTable& pt = s->text;
  if (outcome.state == kCsvBulkFailed) {
    DropCsvBulkFiles(p, false);
    Document_Core::ShowStatusText(u"CSV: " + CsvBulkOperationName(r.kind) + u" failed: " +
                                  Utf8ToUtf16(std::strerror(outcome.errorNumber)) + u".");
    return 0;
  }
  // Stopped, or nothing to change: the files go without a message and the session is not touched.
  if (outcome.state != kCsvBulkWritten) {
    DropCsvBulkFiles(p, false);
    return 0;
  }
  // The length and the index below must be taken before the install, because afterwards `pt` holds
  // the new text.
  const int64_t oldLength = Document_Core::GetLength(pt);
  // The text's tables as they stand, so that the undo need not read the before file again.
  auto beforeIndex = Document_Core::KeepSnapshotIndex(pt, p.before);
  const bool installed = indexed && indexed->ready ? Document_Core::InstallPreparedSnapshot(pt, *indexed)
                                                  : Document_Core::RestoreSnapshot(pt, p.after);
  if (!installed) {
    // The new file was written but could not be installed, so here both files go.
    DropCsvBulkFiles(p, true);
    return 0;
  }
  // From here the undo step refers to both files, so no path below drops them.
  Document_Core::RecordSnapshot(pt, p.before, p.after, oldLength, p.keep, std::move(beforeIndex));
  ++s->serials.textRevision;
  if (Removes(r.kind)) {
    // Rows left the document: no projection still names the right ones.
    ClearCsvRowMap(s);
    if (TableModeOf(s).CsvFilterActive || TableModeOf(s).CsvFilterRunning) ResetCsvColumnFilter(s, 0);
    if (TableModeOf(s).CsvSortActive) ResetCsvSortState(s);
  }
  // Done for every kind, as a replace or fill can change the very values the rows were sorted by.
  if (TableModeOf(s).CsvSortCacheValid) ResetCsvRowIndex(s);
  ResetCsvGridState(s, 1);
  ResetMatchHighlightCache(s);
  ResetDisplayRowCaches(s);
  InvalidateViewportCache(s);
  // The new text may be shorter than the old one and leave the caret past its end.
  ClampSessionCaret(s);
  SetSessionModified(1, s);
  MarkSessionChanged(s, 9);
  RefreshActiveEditor();
  return outcome.count;
}

int64_t RunCsvBulkOperation(EditorSession* s, const CsvBulkRequest& r) {
  CsvBulkPrepared p;
  if (!PrepareCsvBulkOperation(s, r, p)) return 0;
  CsvSortSource source;
  // The text is read in place. That holds only because nothing changes the session between here
  // and the install in finish.
  if (!ReadCsvBulkSourceInPlace(s, source)) {
    DropCsvBulkFiles(p, false);
    return 0;
  }
  const CsvBulkOutcome outcome = RunCsvBulkRewrite(source, p.rows, r, p.after, CsvBulkControl{});
  return FinishCsvBulkOperation(s, r, p, outcome);
}

CsvBulkRequest CsvBulkRequestFor(EditorSession* s, int kind) {
  CsvBulkRequest r;
  r.kind = kind;
  // A null session still gets a usable request; PrepareCsvBulkOperation refuses it later.
  r.delimiter = s ? GetSessionDelimiter(s) : std::u16string(u",");
  if (r.delimiter.empty()) r.delimiter = u",";
  return r;
}

int64_t DeleteVisibleCsvRows(EditorSession* s) { return RunCsvBulkOperation(s, CsvBulkRequestFor(s, kCsvBulkDeleteVisible)); }

int64_t DeleteHiddenCsvRows(EditorSession* s) { return RunCsvBulkOperation(s, CsvBulkRequestFor(s, kCsvBulkDeleteHidden)); }

int64_t ReplaceInVisibleRows(EditorSession* s, const std::u16string& find, const std::u16string& replacement,
                             int caseSensitive, int wholeCell, int64_t column) {
  CsvBulkRequest r = CsvBulkRequestFor(s, kCsvBulkReplace);
  r.find = find;
  r.replacement = replacement;
  r.caseSensitive = caseSensitive != 0;
  r.wholeCell = wholeCell != 0;
  r.column = column < 0 ? -1 : column;
  return RunCsvBulkOperation(s, r);
}

int64_t NumberVisibleCsvRows(EditorSession* s, int64_t column, int64_t start, int64_t step) {
  CsvBulkRequest r = CsvBulkRequestFor(s, kCsvBulkNumber);
  r.column = column < 0 ? -1 : column;
  r.start = start;
  r.step = step;
  return RunCsvBulkOperation(s, r);
}

int64_t FillCsvColumnWithValue(EditorSession* s, int64_t column, const std::u16string& value) {
  CsvBulkRequest r = CsvBulkRequestFor(s, kCsvBulkFill);
  // Passed on as it is: a negative column is refused by PrepareCsvBulkOperation.
  r.column = column;
  r.value = value;
  return RunCsvBulkOperation(s, r);
}
