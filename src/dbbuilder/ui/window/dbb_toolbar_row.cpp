// The toolbar row's table list, table switch and counter; see dbb_toolbar_row.h.
#include "dbbuilder/ui/window/dbb_toolbar_row.h"

#include <algorithm>

#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/forms/database/user_tables.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/window/dbb_designer_view.h"
#include "dbbuilder/ui/window/dbb_list_view.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "dbbuilder/ui/window/dbb_window_menu.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

void FillDbbTableList(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session || !G_DbbDatabase || !Ui::IsGadget(int(session->table_combo))) return;
  const int combo = int(session->table_combo);
  Ui::ClearGadgetItems(combo);
  const std::vector<std::u16string> names = DbbUserTableNames(G_DbbDatabase);
  for (const std::u16string& name : names) Ui::AddGadgetItem(combo, -1, name);
  if (names.empty()) return;
  const std::u16string current = DbbTableSource_TableName(session->source);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == current) {
      Ui::SetGadgetState(combo, int64_t(i));
      return;
    }
  Ui::SetGadgetState(combo, 0);
  SwitchDbbTable(names.front(), session);
}

namespace {

// Puts the combo's selection back on the table the source shows.
void SelectComboTable(DbbSession* session, const std::u16string& table) {
  if (!Ui::IsGadget(int(session->table_combo))) return;
  const int combo = int(session->table_combo);
  for (int i = 0, n = Ui::CountGadgetItems(combo); i < n; ++i)
    if (Ui::GetGadgetItemText(combo, i) == table) {
      if (Ui::GetGadgetState(combo) != i) Ui::SetGadgetState(combo, i);
      return;
    }
}

// A source with staged edits commits its current row before it shows another table; false
// (with the reason shown and the combo back on the current table) when it cannot.
bool LeaveCurrentTable(DbbSession* session) {
  DbbTableSource* source = session->source;
  GridCommitEdit(session->grid);
  if (!DbbTableSource_IsRowDirty(source, -1)) return true;
  std::u16string error;
  if (DbbTableSource_Commit(source, DbbTableSource_EditRow(source), &error, 1, 0, session->window, 0)) return true;
  SelectComboTable(session, DbbTableSource_TableName(source));
  RefreshGrid(session->grid);
  return false;
}

}  // namespace

void SwitchDbbTable(const std::u16string& table, DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session || table.empty()) return;
  if (G_DbbDatabase) SyncDbbSessionCounters(session);
  if (session->source && DbbTableSource_Database(session->source) == G_DbbDatabase) {
    if (!LeaveCurrentTable(session)) return;
    const std::u16string previous = DbbTableSource_TableName(session->source);
    if (!DbbTableSource_SetTable(session->source, table) && DbbTableSource_TableName(session->source) == previous &&
        previous != table) {
      ShowDbbMessage(session->window, u"DB Builder", DbbTableSource_LastErrorText(session->source), DbbIcon_Warning);
      SelectComboTable(session, previous);
      return;
    }
  } else {
    GridSetTableSource(session->grid, nullptr);
    if (session->source) DbbTableSource_Free(session->source);
    session->source = G_DbbDatabase ? DbbTableSource_New(G_DbbDatabase, table, session->window) : nullptr;
  }
  GridSetTableSource(session->grid, session->source);
  LoadDbbListLayout(session);
  SelectComboTable(session, table);
  // No widget of the previous table stays; a hidden form is built when it is shown.
  if (session->view_mode == 2) SyncDbbDesigner(session);
  if (session->view_mode == 1)
    ShowDbbFormView(session);
  else
    DBB_FormWindow(session->form, nullptr);
  UpdateDbbCounter(session);
}

void UpdateDbbCounter(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session || !Ui::IsGadget(int(session->counter_label))) return;
  std::u16string text = u"0 of 0";
  if (DbbForm* form = session->view_mode == 1 ? session->form : nullptr; form && form->find_mode) {
    // Find mode counts the find requests.
    text = u"Find Request " + DBB_IntToText(form->find_request_index + 1) + u" of " +
           DBB_IntToText(std::max<int64_t>(int64_t(form->find_requests.size()), 1));
  } else if (session->source) {
    // The current record is the form's while it shows, else the grid's; without either none (-1).
    const int64_t position = DbbListShown(session)                    ? session->list_view->SelectedRow
                             : session->view_mode == 1 && session->form ? session->form->current_row
                             : session->grid                            ? session->grid->CurRow
                                                                        : -1;
    // While the rows of a table just opened (or of Show All) are counted on a worker, or of a
    // set no count has told yet, only the position among the rows drawn is known; the count's
    // event writes the numbers. A sort or a find keeps the counter as it was until then.
    DbbTableSource* source = session->source;
    if (DbbTableSource_IsCounting(source)) {
      if (DbbTableSource_ProvisionalRowCount(source) < 0 && DbbTableSource_TotalRowCount(source) > 0) return;
      text = u"Record " +
             (position < 0 || DbbTableSource_ShownRowCount(source) < 1 ? std::u16string(u"0")
                                                                       : DBB_IntToText(position + 1)) +
             u" of \u2026";
    } else {
      text = FormatFoundSetCounter(position, DbbTableSource_RowCount(source), DbbTableSource_TotalRowCount(source));
    }
  }
  // The designer's last refusal or warning is shown where the counter is while it is shown.
  if (session->view_mode == 2 && session->designer) {
    const DbbLayoutDesigner* d = session->designer;
    if (!d->error_text.empty()) text = d->error_text;
    else if (!d->warning_text.empty()) text = d->warning_text;
  }
  Ui::SetGadgetText(int(session->counter_label), text);
}

void UpdateDbbEditMenu(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session || !session->menu) return;
  // Only the designer enables them; their shortcuts are installed only while they are enabled, so
  // elsewhere Ctrl+Z and Ctrl+[ reach the focused field.
  for (int command = 1020; command <= 1027; ++command)
    SetDbbEditCommandEnabled(session->window, command, DbbDesignerCommandEnabled(session, command));
}

}  // namespace Dbb
