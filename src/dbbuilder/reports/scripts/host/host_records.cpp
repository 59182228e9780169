// The record navigation callbacks; see host_records.h.
#include "dbbuilder/reports/scripts/host/host_records.h"

#include <limits>
#include <vector>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/host/host_app_callbacks.h"
#include "dbbuilder/reports/scripts/host/script_host.h"

namespace Dbb {

namespace {

// Moves a run between records and adds, copies or deletes them. Rows are positions counted from 0
// in the found set, while record ids are rowids, and a search links the two. Callbacks that do the
// work themselves end by clearing the last error and showing the resulting row in the form or,
// without one, in the view. Where the form does the work, for child records and for deletes in a
// form run, its own answer is passed on. The text and error helpers here also serve the field and
// found-set callbacks.
DbbScriptHost* H(void* host) { return static_cast<DbbScriptHost*>(host); }

constexpr int64_t kIdScanBlock = 4096;

// The first row whose rowid is the id; -1 for none (and for an id below 1, without a look).
// The found set hands its rowids over in blocks, so a long set is not read page by page.
int64_t RowOfId(DbbTableSource* ts, int64_t id, int64_t rowCount) {
  if (id < 1) return -1;
  FoundSet* found = ts->DbbTableSource_FoundSet();
  // Without a found set each row is asked for its id in turn.
  if (!found) {
    for (int64_t row = 0; row < rowCount; ++row)
      if (ts->DbbTableSource_RowIdAt(row) == id) return row;
    return -1;
  }
  std::vector<int64_t> ids;
  for (int64_t start = 0; start < rowCount;) {
    ids.clear();
    const int64_t got = found->FetchRowIds(start, kIdScanBlock, ids);
    // A block without ids ends the search; otherwise the start would not move and the loop would
    // never finish.
    if (got <= 0) break;
    for (int64_t i = 0; i < got && i < int64_t(ids.size()); ++i)
      if (ids[size_t(i)] == id) return start + i;
    // The step is the number of ids received, not the block size, so a short block skips no row.
    // With full blocks, index 100 of the third block is row 8292.
    start += got;
  }
  return -1;
}

// True when the row exists only as staged edits (a pending new row): deleting it runs no SQL.
bool IsUnsavedRow(DbbTableSource* ts, int64_t row, int64_t rowCount) {
  // A pending new row is always looked for in the last place, which also covers one whose id is
  // not -1.
  return ts->DbbTableSource_RowIdAt(row) == -1 || (ts->DbbTableSource_IsNewRowPending() && row == rowCount - 1);
}

}  // namespace

std::u16string DbbHostText(const char* utf8) { return utf8 ? Utf8ToUtf16(utf8) : std::u16string(); }

// The answer is always 0, so a callback can record its reason and return failure in one statement.
int DbbHostFailed(DbbScriptHost* host, const std::u16string& text) {
  if (host) host->lastError = text;
  return 0;
}

void DbbHostSucceeded(DbbScriptHost* host) {
  if (host) host->lastError.clear();
}

void DbbHostShowRow(DbbScriptHost* host, int64_t row) {
  if (!host) return;
  if (host->form) {
    if (G_DbbFormScript.formLoadRecord) G_DbbFormScript.formLoadRecord(host->form, row);
  } else if (host->view) {
    // The row is selected before the drawing, so the picture already shows the new selection.
    if (G_DbbFormScript.viewSelectRow) G_DbbFormScript.viewSelectRow(host->view, row);
    if (G_DbbFormScript.viewDraw) G_DbbFormScript.viewDraw(host->view);
  }
}

// The target must already be trimmed and in lower case, as db.goToRecord passes it. The current
// row may lie outside the set: with 5 rows and a current row of 9, "prev" gives 4, and with a
// current row of -1, "next" gives 0.
int64_t DbbGoToRecordRow(std::u16string_view target, int64_t current, int64_t rowCount) {
  if (rowCount < 1) return -1;
  const int64_t last = rowCount - 1;
  auto clamp = [last](int64_t row) { return row < 0 ? 0 : row > last ? last : row; };
  if (target == u"first") return 0;
  if (target == u"prev" || target == u"previous") return current <= 0 ? 0 : clamp(current - 1);
  if (target == u"next") return current >= last ? last : clamp(current + 1);
  if (target == u"last") return last;
  // Answered here because the number rule below refuses values under 1.
  if (target == u"0") return 0;
  // Leading digits, saturating; a fraction or any tail is cut.
  int64_t number = 0;
  size_t digits = 0;
  for (; digits < target.size() && target[digits] >= u'0' && target[digits] <= u'9'; ++digits) {
    const int d = target[digits] - u'0';
    // The test before the multiplication keeps a long run of digits at the largest int64_t instead
    // of overflowing; the last line then brings it down to the last row.
    number = number > (std::numeric_limits<int64_t>::max() - d) / 10 ? std::numeric_limits<int64_t>::max()
                                                                      : number * 10 + d;
  }
  if (digits == 0 || number < 1) return -1;
  // The number is used as a row counted from 0. With 5 rows, "3" and "3.7" give row 3 and "12"
  // gives row 4, while "-2" has no leading digit and was refused above.
  return number > last ? last : number;
}

int DbbHostDbGoToRecord(void* host, const char* target, int64_t recordId) {
  DbbScriptHost* h = H(host);
  if (!h) return 0;
  // Only a null target means the first record; blank text names no row and fails below.
  const std::u16string t = target ? AsciiLowerCopy(TrimSpaces(DbbHostText(target))) : std::u16string(u"first");
  if (t == u"by_id" && recordId < 1) return 0;
  DbbTableSource* ts = h->tableSource;
  const int64_t rowCount = DbbTableSource_RowCount(ts);
  const int64_t row = t == u"by_id" ? (rowCount > 0 ? RowOfId(ts, recordId, rowCount) : -1)
                                    : DbbGoToRecordRow(t, DbbHostCurrentRow(h), rowCount);
  // A failed move leaves the shown row where it is.
  if (row < 0 || row >= rowCount) return DbbHostFailed(h, u"There is no record '" + t + u"' to go to.");
  DbbHostSucceeded(h);
  DbbHostShowRow(h, row);
  return 1;
}

int DbbHostDbNewRecord(void* host, int /*prompt*/) {
  DbbScriptHost* h = H(host);
  if (!h || !h->tableSource) return 0;
  const int64_t row = h->tableSource->DbbTableSource_NewRecord(u"", u"", 0, 0);
  if (row < 0) return DbbHostFailed(h, h->tableSource->DbbTableSource_LastErrorText());
  DbbHostSucceeded(h);
  DbbHostShowRow(h, row);
  return 1;
}

int DbbHostDbNewChildRecord(void* host, int /*prompt*/) {
  DbbScriptHost* h = H(host);
  if (!h || !h->form || !G_DbbFormScript.formAddRelatedRecord) return 0;
  // The form's answer is returned as it is, and the run's last error is not touched.
  return G_DbbFormScript.formAddRelatedRecord(h->form, 1);
}

int DbbHostDbDuplicateRecord(void* host) {
  DbbScriptHost* h = H(host);
  if (!h || !h->tableSource) return 0;
  const int64_t copy = h->tableSource->DbbTableSource_DuplicateRecord(DbbHostCurrentRow(h), 1);
  if (copy < 0) return DbbHostFailed(h, h->tableSource->DbbTableSource_LastErrorText());
  DbbHostSucceeded(h);
  DbbHostShowRow(h, copy);
  return 1;
}

int DbbHostDbDeleteRecord(void* host, int prompt) {
  DbbScriptHost* h = H(host);
  if (!h || !h->tableSource) return 0;
  DbbTableSource* ts = h->tableSource;
  // The form does its own deleting and receives the prompt flag, so everything below concerns runs
  // without a form, whose row is layoutRow.
  if (h->form) return G_DbbFormScript.formDeleteRecord ? G_DbbFormScript.formDeleteRecord(h->form, prompt) : 0;
  const int64_t row = h->layoutRow;
  const int64_t rowCount = DbbTableSource_RowCount(ts);
  if (row < 0 || row >= rowCount) return 0;
  // Asked for a confirmation that no one can give, the script deletes nothing.
  if (prompt && !DbbHostAsk(h, u"Delete Record", u"Are you sure you want to delete this record?"))
    return DbbHostFailed(h, u"The record was not deleted.");
  // Nothing of such a row is in the database, so dropping its edits is the whole deletion.
  if (IsUnsavedRow(ts, row, rowCount)) {
    ts->DbbTableSource_DiscardRow(row);
  } else {
    sqlite3* db = ts->DbbTableSource_Database();
    if (!db) return 0;
    // A table name cannot be a bound parameter, so it is quoted as an identifier; the rowid is
    // bound.
    DbStatement del(db, u"DELETE FROM " + QuoteSqlIdent(ts->DbbTableSource_TableName()) + u" WHERE rowid = ?;");
    if (!del.ok()) return DbbHostFailed(h, DbErrorMessage(db));
    DbBindInt(del.get(), 1, ts->DbbTableSource_RowIdAt(row));
    // The row and its staged edits stay when the database refuses (a trigger, a foreign key).
    if (!del.Run()) return DbbHostFailed(h, del.error().empty() ? DbErrorMessage(db) : del.error());
    // The staged edits go only after the database has deleted the row, and the reload then takes
    // the row out of the set, so the count read below is the new one.
    ts->DbbTableSource_DiscardRow(row);
    ts->DbbTableSource_Reload();
  }
  DbbHostSucceeded(h);
  const int64_t after = DbbTableSource_RowCount(ts);
  // The same position now holds the following record. Deleting row 4 of 5 leaves 4 rows, so row 3
  // is shown; deleting row 1 stays at 1; an emptied set gives 0.
  DbbHostShowRow(h, row >= after ? (after > 0 ? after - 1 : 0) : row);
  return 1;
}

}  // namespace Dbb
