// The form's record commit; see form_commit.h.
#include "dbbuilder/ui/form/edit/form_commit.h"

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/grid/dbb_grid.h"

namespace Dbb {

namespace {

void GlobalsBegin() {
  if (G_DbbGlobalsTransaction.begin) G_DbbGlobalsTransaction.begin();
}
void GlobalsRollback() {
  if (G_DbbGlobalsTransaction.rollback) G_DbbGlobalsTransaction.rollback();
}

// Both transactions end unwritten.
void RollbackBoth(sqlite3* db) {
  {
    DbLock lock(db);
    DbRollback(db);
  }
  GlobalsRollback();
}

int Fail(DbbForm* form, std::u16string* errorOut, const std::u16string& message) {
  if (errorOut) *errorOut = message;
  DBB_Form_UpdateDirtyState(form);
  return 0;
}

// The first field whose rule fails, with its message; null when every rule passes.
DbbFormField* FirstFailingRule(DbbForm* form, std::u16string* message) {
  ExprContext* context = ExprNewContext();
  if (context && form->current_row >= 0) {
    ExprContextSetRecord(context, form->source, form->current_row);
    ExprContextSetRecordNumber(context, form->current_row + 1);
  }
  // The globals are resolved as they stand (loaded once per database), so $$name works.
  if (context)
    if (ExprGlobalResolver resolve = ExprGetGlobalResolver()) resolve(context);
  DbbFormField* failing = nullptr;
  for (int64_t i = 0; !failing && i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    DbbFormField& f = form->fields[size_t(i)];
    if (f.on_validate && !DbbFormCheckRule(f, context, message)) failing = &f;
  }
  if (context) ExprFreeContext(context);
  return failing;
}

// The written row's staged state goes. A saved row only drops it and its cached page (the rows
// are the same, so the found set stays: no scan of a large table); an inserted one reloads.
void DropCommitted(DbbTableSource* source, int64_t row) {
  if (row >= 0 && DbbTableSource_RowIdAt(source, row) >= 1 && !DbbTableSource_IsNewRowPending(source))
    DbbTableSource_DiscardRow(source, row);
  else
    DbbTableSource_ClearRowEdits(source, row);
}

bool ShowsBoxes(DbbForm* form, int showMessages) {
  return showMessages && form->window && G_DbbIsWindowVisible && G_DbbIsWindowVisible(form->window);
}

}  // namespace

int DBB_Form_PortalsDirty(DbbForm* form) {
  if (!form) return 0;
  for (const DbbFormPortal& p : form->portals)
    if (p.source && DbbTableSource_RowHasEdits(p.source, -1)) return 1;
  return 0;
}

int DBB_Form_CommitRecord(DbbForm* form, std::u16string* errorOut, int showMessages) {
  if (!form || !form->source) return 1;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    DbbFormField& f = form->fields[size_t(i)];
    if (!f.editing) continue;
    DBB_Form_CollectAndValidate(form, f.column_index);
    form->fields[size_t(i)].editing = 0;
  }
  // An open portal editor is only flushed into staging: its row is written with the record's.
  for (DbbFormPortal& p : form->portals)
    if (p.grid && p.grid->Editing) GridCommitEdit(p.grid);
  const int64_t rowDirty0 = DbbTableSource_RowHasEdits(form->source, form->current_row);
  if (!rowDirty0 && !DBB_Form_PortalsDirty(form)) {
    DBB_Form_UpdateDirtyState(form);
    return 1;
  }
  if (rowDirty0) {
    std::u16string message;
    if (DbbFormField* failing = FirstFailingRule(form, &message)) {
      failing->valid = 0;
      failing->validation_error = message;
      DbbFormFocusField(form, failing);
      if (ShowsBoxes(form, showMessages) && G_DbbMessageBox)
        G_DbbMessageBox(u"Validation Error", message, DbbIcon_Warning);
      return Fail(form, errorOut, message);
    }
  }
  sqlite3* db = DbbTableSource_Database(form->source);
  if (!db) return Fail(form, errorOut, u"");
  GlobalsBegin();
  {
    DbLock lock(db);
    if (DbBeginImmediate(db) != 0) {
      const std::u16string message = DbErrorMessage(db);
      GlobalsRollback();
      return Fail(form, errorOut, message);
    }
  }
  if (!form->on_save.empty() && !DBB_Form_RunTrigger(form, u"on-save", form->on_save, 1)) {
    RollbackBoth(db);
    return Fail(form, errorOut, u"Save cancelled by trigger");
  }
  // The trigger may have changed the staged edits.
  const int64_t rowDirty = DbbTableSource_RowHasEdits(form->source, form->current_row);
  std::u16string failure;
  if (rowDirty &&
      !DbbTableSource_Commit(form->source, form->current_row, &failure, showMessages, 0, form->window, 1)) {
    RollbackBoth(db);
    const int64_t column = DbbTableSource_FirstErrorColumn(form->source, form->current_row);
    if (DbbFormField* f = column >= 0 ? DbbFormFieldOfColumn(form, column) : nullptr) DbbFormFocusField(form, f);
    return Fail(form, errorOut, failure);
  }
  for (DbbFormPortal& p : form->portals) {
    if (!p.source || !DbbTableSource_RowHasEdits(p.source, -1)) continue;
    if (!DbbTableSource_Commit(p.source, -1, &failure, showMessages, 0, form->window, 1)) {
      RollbackBoth(db);
      return Fail(form, errorOut, failure);
    }
  }
  // The globals' rows go into the record's transaction, so both are stored or neither.
  if (G_DbbGlobalsTransaction.persist && !G_DbbGlobalsTransaction.persist(&failure)) {
    RollbackBoth(db);
    return Fail(form, errorOut, failure);
  }
  {
    DbLock lock(db);
    if (DbCommit(db) != 0) failure = DbErrorMessage(db);
  }
  if (!failure.empty()) {
    RollbackBoth(db);  // a refused COMMIT leaves the transaction open
    return Fail(form, errorOut, failure);
  }
  if (G_DbbGlobalsTransaction.commit) G_DbbGlobalsTransaction.commit();
  if (rowDirty) DropCommitted(form->source, form->current_row);
  for (DbbFormPortal& p : form->portals) {
    if (!p.source || !DbbTableSource_RowHasEdits(p.source, -1)) continue;
    DropCommitted(p.source, -1);
    if (p.grid) RefreshGrid(p.grid);
  }
  DbbTableSource_InvalidateCache(form->source);
  const int64_t rows = DbbTableSource_RowCount(form->source);
  DBB_Form_LoadRecord(form, std::clamp<int64_t>(form->current_row, 0, std::max<int64_t>(rows - 1, 0)));
  DBB_Form_UpdateDirtyState(form);
  return 1;
}

}  // namespace Dbb
