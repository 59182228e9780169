// Record revert and delete, portal row revert, form triggers; see form_records.h.
#include "dbbuilder/ui/form/edit/form_records.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/row_delete.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/form/layout/form_scripts.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"

namespace Dbb {

namespace {

// current_row within the rows (row 0 of an empty table), then loaded.
void ShowClampedRow(DbbForm* form) {
  // With 5 rows left and current_row 5, the result is 4. An empty table gives an upper bound of
  // -1, which the max lifts to 0 so that the clamp stays valid.
  const int64_t rows = DbbTableSource_RowCount(form->source);
  form->current_row = std::clamp<int64_t>(form->current_row, 0, std::max<int64_t>(rows - 1, 0));
  if (DBB_Form_LoadRecord(form, form->current_row) != 0) DBB_Form_UpdateDirtyState(form);
}

}  // namespace

int DBB_Form_RevertRecord(DbbForm* form) {
  if (!form || !form->source) return 1;
  // Discarding comes before the clamp because it can drop a pending new record and leave
  // current_row past the last row.
  DbbTableSource_DiscardRow(form->source, form->current_row);
  ShowClampedRow(form);
  return 0;
}

int DBB_DeleteRecord(DbbForm* form, int confirm) {
  if (!form || !form->source) return 0;
  const int64_t rows = DbbTableSource_RowCount(form->source);
  // A pending new record sits one past the saved rows.
  const bool pending = DbbTableSource_IsNewRowPending(form->source) != 0;
  // With 5 saved rows, positions 0 to 4 are valid, and 5 only while a new record is pending.
  if (form->current_row < 0 || form->current_row >= rows + (pending ? 1 : 0)) return 0;
  // The trigger runs before the question and also for a record never saved; a 0 from it cancels
  // the deletion.
  if (!form->on_delete.empty() && !DBB_Form_RunTrigger(form, u"on-delete", form->on_delete, 0)) return 0;
  // With confirm set and a window, a missing prompt function counts as No. Without a window
  // nothing is asked.
  if (confirm && form->window &&
      !(G_DbbAskYesNo && G_DbbAskYesNo(u"Delete Record", u"Are you sure you want to delete this record?")))
    return 0;
  const int64_t rowid = DbbTableSource_RowIdAt(form->source, form->current_row);
  if (rowid == -1 || (pending && form->current_row >= rows)) {
    // Never saved: dropping its edits drops it; nothing is written.
    DbbTableSource_DiscardRow(form->source, form->current_row);
    ShowClampedRow(form);
    return 1;
  }
  sqlite3* db = DbbTableSource_Database(form->source);
  // The -1 of an unsaved row was handled above; any other id below 1 ends here with nothing
  // written.
  if (!db || rowid < 1) return 0;
  const std::u16string failure = DbbDeleteStoredRow(db, DbbTableSource_TableName(form->source), rowid);
  if (!failure.empty()) {
    // The record and its edits stay; the user learns why.
    if (G_DbbMessageBox) G_DbbMessageBox(u"Delete Record", u"Could not delete the record: " + failure, DbbIcon_Warning);
    return 0;
  }
  // Its edits are discarded only now that it is gone.
  DbbTableSource_DiscardRow(form->source, form->current_row);
  // Follows the discard, which goes by position: after a reload the same position can hold another
  // record. Deleting the last of 5 rows leaves current_row 4, which is then clamped to 3.
  DbbTableSource_Reload(form->source);
  ShowClampedRow(form);
  return 1;
}

int DBB_Form_RevertPortalRow(DbbForm* form, DbbFormPortal* portal) {
  if (!form) return 0;
  if (!portal) {
    const int64_t active = DBB_Form_ActivePortal(form);
    if (active >= 0 && active < int64_t(form->portals.size())) portal = &form->portals[size_t(active)];
  }
  // Without a given or active portal, the form's related list is the target.
  DbbTableSource* source = portal ? portal->source : form->related_source;
  DbbGridContext* grid = portal ? portal->grid : form->related_grid;
  if (!source || !grid) return 1;
  // An open cell edit is cancelled alone and the row's other staged edits stay; a second call
  // discards the row.
  if (grid->Editing) {
    GridCancelEdit(grid);
    return 0;
  }
  DbbTableSource_DiscardRow(source, grid->CurRow >= 0 ? grid->CurRow : DbbTableSource_EditRow(source));
  RefreshGrid(grid);
  return 0;
}

int DBB_Form_RunTrigger(DbbForm* form, const std::u16string& name, const std::u16string& script, int64_t arg) {
  (void)name;
  // A blank script passes, so callers may treat 0 purely as a refusal.
  if (!form || TrimBlanks(script).empty()) return 1;
  // Scripts can start triggers again; at the limit the nested one is refused instead of recursing
  // further.
  if (form->trigger_depth >= kDbbTriggerDepthLimit) return 0;
  ++form->trigger_depth;
  const int64_t result = DbbFormCallRunner(form, script, arg);
  --form->trigger_depth;
  // Compared rather than cast: 4294967296 cut down to 32 bits would become 0 and read as a
  // refusal.
  return result ? 1 : 0;
}

}  // namespace Dbb
