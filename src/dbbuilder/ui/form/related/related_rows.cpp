// New, copied, deleted and committed related rows; see related_rows.h.
#include "dbbuilder/ui/form/related/related_rows.h"

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/row_delete.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/related/portal_filter.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Past this many related rows the new row is not looked for: the grid stays on its first row.
constexpr int64_t kNewRowSearchLimit = 10000;

int64_t IndexOf(DbbForm* form, const DbbFormPortal* portal) {
  return portal ? int64_t(portal - form->portals.data()) : -1;
}

// Puts the grid on the row with the rowid (when the source lists it among its first rows).
void PutGridOnRowId(DbbGridContext* grid, int64_t rowid) {
  if (!grid || !grid->Source || rowid <= 0) return;
  const int64_t n = DbbTableSource_RowCount(grid->Source);
  for (int64_t row = 0; row < n && row < kNewRowSearchLimit; ++row)
    if (DbbTableSource_RowIdAt(grid->Source, row) == rowid) {
      grid->CurRow = grid->AnchorRow = row;
      if (grid->CurCol < 0) grid->CurCol = grid->AnchorCol = 0;
      GridEnsureRowVisible(grid, row);
      break;
    }
  RefreshGrid(grid);
}

// Interactive: the cell editor opens on the grid's (new) row, in the first column the user may
// type in other than the foreign key, which already holds the parent's key.
void OpenEditor(DbbGridContext* grid, const std::u16string& foreignKeyColumn, int interactive) {
  if (!interactive || !grid || grid->ReadOnly || grid->CurRow < 0) return;
  DbbTableSource* source = grid->Source;
  DbbColumn c;
  for (int64_t at = 0, n = DbbTableSource_ColumnCount(source); at < n; ++at) {
    const int64_t column = DbbTableSource_ColumnAtDisplay(source, at);
    if (!DbbTableSource_GetColumn(source, column, &c) || c.Hidden || AsciiEqualIgnoreCase(c.Name, foreignKeyColumn) ||
        !DbbTableSource_IsCellEditable(source, grid->CurRow, column))
      continue;
    grid->CurCol = grid->AnchorCol = column;
    GridBeginEdit(grid, grid->CurRow, column);
    return;
  }
}

// Writes the source's pending new row; on failure the row is dropped and the text shown when
// interactive. The new rowid, 0 on failure.
int64_t CommitPendingRow(DbbTableSource* source, int interactive, int64_t window) {
  std::u16string error;
  // Without messages from the commit: one box, shown here, whatever refused (a rule too).
  if (DbbTableSource_Commit(source, -1, &error, 0, 0, window, 0)) return source->LastNewRowId;
  DbbTableSource_DiscardRow(source, -1);
  DbbTableSource_Reload(source);
  if (interactive && G_DbbMessageBox)
    G_DbbMessageBox(u"DB Builder - Record Error", error.empty() ? DbbTableSource_LastErrorText(source) : error,
                    DbbIcon_Error);
  return 0;
}

}  // namespace

int64_t DBB_Form_InsertRecordWithAutoEnter(DbbTableSource* source, DbbGridContext* grid, const std::u16string& column,
                                           const std::u16string& value, int valueType, int interactive,
                                           int64_t window) {
  if (!source) return 0;
  if (grid) {
    GridCommitEdit(grid);
    if (!GridCommitRow(grid)) return 0;
  }
  if (DbbTableSource_NewRecord(source, column, value, valueType, interactive) < 0) return 0;
  const int64_t rowid = CommitPendingRow(source, interactive, window);
  if (rowid > 0) PutGridOnRowId(grid, rowid);
  return rowid;
}

DbbFormPortal* DbbFormTargetPortal(DbbForm* form) {
  if (!form || form->portals.empty()) return nullptr;
  if (DbbFormPortal* active = DBB_Form_ActivePortalRecord(form)) return active;
  if (form->active_portal >= 0 && form->active_portal < int64_t(form->portals.size()))
    return &form->portals[size_t(form->active_portal)];
  return &form->portals.front();
}

DbbTableSource* DbbFormRelatedSource(DbbForm* form) {
  if (!form) return nullptr;
  if (DbbFormPortal* portal = DbbFormTargetPortal(form)) return portal->source;
  return form->related_source;
}

int64_t DBB_AddRelatedRecord(DbbForm* form, DbbFormPortal* portal, int interactive) {
  if (!form) return 0;
  if (!portal) portal = DbbFormTargetPortal(form);
  if (form->current_row < 0 || form->current_rowid < 1 || !form->source ||
      form->current_row >= DbbTableSource_RowCount(form->source)) {
    if (interactive && form->window >= 0 && Ui::IsWindow(int(form->window)) && Ui::IsWindowVisible(int(form->window)) &&
        G_DbbMessageBox)
      G_DbbMessageBox(u"DB Builder", u"Cannot add related record: The parent record must be saved first.",
                      DbbIcon_Warning);
    return 0;
  }
  if (portal) {
    if (!portal->allow_add || !portal->source || !portal->grid || portal->foreign_key_column.empty()) return 0;
    const std::u16string parent = DbbFormParentValue(form, DbbPortalParentColumn(form, *portal));
    const int64_t index = IndexOf(form, portal);
    const int64_t rowid = DBB_Form_InsertRecordWithAutoEnter(portal->source, portal->grid, portal->foreign_key_column,
                                                             parent, 3, interactive, form->window);
    if (rowid <= 0) return 0;
    // Values computed from related rows may have changed: the record is read again, which
    // filters the portals again; the portal then goes back onto its new row.
    DbbTableSource_InvalidateCache(form->source);
    DBB_Form_LoadRecord(form, form->current_row);
    DbbFormPortal& p = form->portals[size_t(index)];
    PutGridOnRowId(p.grid, rowid);
    OpenEditor(p.grid, p.foreign_key_column, interactive);
    form->active_portal = index;
    form->focus_in_related = 1;
    return rowid;
  }
  if (!form->related_source || form->related_link_index < 0 ||
      form->related_link_index >= int64_t(form->related_links.size()))
    return 0;
  const DbbRelatedLink& link = form->related_links[size_t(form->related_link_index)];
  const int64_t rowid =
      DBB_Form_InsertRecordWithAutoEnter(form->related_source, form->related_grid, link.column,
                                         DbbFormParentValue(form, form->primary_key_index), 3, interactive, form->window);
  if (rowid <= 0) return 0;
  if (Ui::IsGadget(form->related_count_label))
    Ui::SetGadgetText(form->related_count_label, FormatIntU16(DbbTableSource_RowCount(form->related_source)) + u" records");
  OpenEditor(form->related_grid, link.column, interactive);
  form->focus_in_related = 1;
  return rowid;
}

int DBB_DuplicateRelatedRow(DbbForm* form, DbbFormPortal* portal) {
  if (!form) return 0;
  if (!portal) portal = DbbFormTargetPortal(form);
  if (portal && !portal->allow_add) return 0;
  DbbTableSource* source = portal ? portal->source : form->related_source;
  DbbGridContext* grid = portal ? portal->grid : form->related_grid;
  if (!source || !grid) return 0;
  GridCommitEdit(grid);
  const int64_t row = grid->CurRow;
  if (row < 0 || row >= DbbTableSource_RowCount(source)) return 0;
  if (!GridCommitRow(grid)) return 0;
  // A row that is all key has nothing to copy: the copy would repeat the key.
  bool copyable = false;
  DbbColumn c;
  for (int64_t i = 0, n = DbbTableSource_ColumnCount(source); !copyable && i < n; ++i)
    copyable = DbbTableSource_GetColumn(source, i, &c) && c.PrimaryKey == 0;
  if (!copyable) return 0;
  if (DbbTableSource_DuplicateRecord(source, row, 1) < 0) return 0;
  const int64_t rowid = CommitPendingRow(source, 1, form->window);
  DBB_Form_RefreshPortals(form);
  if (rowid > 0) PutGridOnRowId(portal ? portal->grid : form->related_grid, rowid);
  return rowid > 0 ? 1 : 0;
}

int DBB_DeleteRelatedRecord(DbbForm* form, DbbFormPortal* portal, int confirm) {
  if (!form) return 0;
  if (!portal) portal = DbbFormTargetPortal(form);
  if (portal && !portal->allow_delete) return 0;
  DbbTableSource* source = portal ? portal->source : form->related_source;
  DbbGridContext* grid = portal ? portal->grid : form->related_grid;
  if (!source || !grid) return 0;
  const int64_t row = grid->CurRow;
  if (row < 0 || row >= DbbTableSource_RowCount(source)) return 0;
  const bool visible = form->window >= 0 && Ui::IsWindow(int(form->window)) && Ui::IsWindowVisible(int(form->window));
  if (confirm && visible &&
      !(G_DbbAskYesNo &&
        G_DbbAskYesNo(u"Delete Related Record", u"Are you sure you want to permanently delete this related record?")))
    return 0;
  GridCancelEdit(grid);  // the typing belongs to a row about to go
  const int64_t rowid = DbbTableSource_RowIdAt(source, row);
  if (rowid < 1) return 0;
  const std::u16string failure = DbbDeleteStoredRow(DbbTableSource_Database(source), DbbTableSource_TableName(source), rowid);
  if (!failure.empty()) {
    if (G_DbbMessageBox)
      G_DbbMessageBox(u"Delete Related Record", u"Could not delete the record: " + failure, DbbIcon_Warning);
    return 0;
  }
  DbbTableSource_DiscardRow(source, row);  // its staged edits went with it
  DbbTableSource_Reload(source);
  if (form->source) {
    // Values of the parent may depend on its related rows; the reload filters the grids again.
    DbbTableSource_InvalidateCache(form->source);
    if (DBB_Form_LoadRecord(form, form->current_row) != 0) DBB_Form_RefreshPortals(form);
  }
  return 1;
}

int DBB_CommitRelatedEdits(DbbForm* form, DbbFormPortal* portal) {
  if (!form) return 1;
  if (!portal) portal = DBB_Form_ActivePortalRecord(form);
  DbbGridContext* grid = portal ? portal->grid : form->related_grid;
  if (!grid) return 1;
  GridCommitEdit(grid);
  const int ok = GridCommitRow(grid);
  if (ok && form->source) {
    const int64_t index = IndexOf(form, portal);
    const int64_t row = grid->CurRow;
    DbbTableSource_InvalidateCache(form->source);
    DBB_Form_LoadRecord(form, form->current_row);
    // The reload filtered the grids again; the cursor stays on the committed row.
    DbbGridContext* again = index >= 0 ? form->portals[size_t(index)].grid : form->related_grid;
    if (again && row >= 0 && row < DbbTableSource_RowCount(again->Source)) again->CurRow = again->AnchorRow = row;
  }
  RefreshGrid(grid);
  return ok;
}

}  // namespace Dbb
