// The window's views, quick find and record commands; see dbb_view_modes.h.
#include "dbbuilder/ui/window/dbb_view_modes.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/row_delete.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/contains_function.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/form/edit/form_commit.h"
#include "dbbuilder/ui/form/edit/form_find.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/window/dbb_designer_view.h"
#include "dbbuilder/ui/window/dbb_list_view.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

void Show(int64_t gadget, bool shown) {
  if (Ui::IsGadget(int(gadget))) Ui::HideGadget(int(gadget), !shown);
}

void SetText(int64_t gadget, const std::u16string& text) {
  if (Ui::IsGadget(int(gadget))) Ui::SetGadgetText(int(gadget), text);
}

// The grid's cursor on a row (and its first visible column), scrolled into view.
void PutGridOn(DbbGridContext* grid, int64_t row, bool firstColumn) {
  if (!grid) return;
  grid->CurRow = grid->AnchorRow = row;
  if (firstColumn) {
    const int64_t c = DbbTableSource_NextVisibleColumn(grid->Source, -1);
    if (c >= 0) grid->CurCol = grid->AnchorCol = c;
  }
  GridEnsureRowVisible(grid, row);
}

// The form view shows the form itself (not the list that stands in for it): record commands
// then act on the form's record, else on the grid's row, which the list's selection follows.
// The form shows in the form view, and over the list while it holds find requests.
bool FormShown(const DbbSession* session) {
  return session->view_mode == 1 && session->form && (!DbbListShown(session) || session->form->find_mode);
}

}  // namespace

void SetDbbViewMode(int64_t mode, DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session || session->view_mode == mode || mode < 0 || mode > 2) return;
  if (session->view_mode == 2) {
    LeaveDbbDesigner(session);  // the form is built from what it stored
    LoadDbbListLayout(session);  // and the list is read again: the designer may have changed it
    Show(session->designer_container, false);
    SetText(session->designer_button, u"Designer");
  }
  if (mode != 0) GridCommitEdit(session->grid);
  // The grid goes on from the record the list or the form showed.
  if (DbbListShown(session) && session->grid)
    session->grid->CurRow = session->grid->AnchorRow = session->list_view->SelectedRow;
  else if (session->view_mode == 1 && session->form && session->grid && session->form->source == session->source)
    session->grid->CurRow = session->grid->AnchorRow = session->form->current_row;
  if (session->list_view) session->list_view->Shown = 0;  // the grid or the designer takes over
  switch (mode) {
    case 2:
      Show(session->canvas, false);
      Show(session->form_container, false);
      Show(session->designer_container, true);
      SetText(session->designer_button, u"Exit Design");
      break;
    case 0:
      Show(session->form_container, false);
      Show(session->designer_container, false);
      Show(session->canvas, true);
      SetText(session->view_button, u"Form View");
      SetText(session->designer_button, u"Designer");
      break;
    default:
      Show(session->designer_container, false);
      Show(session->canvas, false);
      Show(session->form_container, true);
      SetText(session->view_button, u"Grid View");
      SetText(session->designer_button, u"Designer");
      break;
  }
  session->view_mode = mode;
  if (mode == 1) ShowDbbFormView(session);
  if (mode == 2) SyncDbbDesigner(session);
  if (mode == 0 && session->grid) {
    GridEnsureRowVisible(session->grid, session->grid->CurRow);
    RefreshGrid(session->grid);
  }
  UpdateDbbCounter(session);
  UpdateDbbEditMenu(session);
}

void ShowDbbFormView(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return;
  if (DbbListShown(session)) {
    // The list stands in for the form, which keeps no widgets of the table meanwhile.
    DBB_FormWindow(session->form, nullptr);
    ShowDbbList(session);
    return;
  }
  if (session->list_view) session->list_view->Shown = 0;
  Show(session->canvas, false);
  Show(session->form_container, true);
  if (!session->form) return;
  DBB_FormWindow(session->form, session->source);
  const int64_t row = session->grid ? session->grid->CurRow : 0;
  if (row > 0) DBB_Form_LoadRecord(session->form, row);
}

void BuildDbbQuickFind(DbbTableSource* source, const std::u16string& text, std::u16string* where,
                       std::vector<SqlParam>* params) {
  where->clear();
  params->clear();
  // One call per row over every searched column: what "col LIKE '%text%' ESCAPE '\' OR ..."
  // matches, the text's own '%' and '_' taken literally, at a fraction of LIKE's cost.
  std::u16string columns;
  DbbColumn column;
  for (int64_t c = 0, n = DbbTableSource_ColumnCount(source); c < n; ++c) {
    if (!DbbTableSource_GetColumn(source, c, &column) || column.Hidden) continue;
    std::u16string type = column.DeclType;
    for (char16_t& ch : type)
      if (ch >= u'a' && ch <= u'z') ch = char16_t(ch - 32);
    if (type.find(u"INT") != std::u16string::npos) continue;
    columns += u", " + QuoteSqlIdent(column.Name);
  }
  if (columns.empty()) return;
  where->append(kDbContainsFunction).append(u"(?").append(columns).append(u")");
  SqlParam p;
  p.kind = 3;
  p.text = text;
  params->push_back(p);
}

void DbbQuickFind(const std::u16string& text, DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session || !session->source) return;
  if (session->window >= 0) Ui::RemoveWindowTimer(int(session->window), kDbbQuickFindTimer);
  const std::u16string trimmed(TrimBlanks(text));
  GridCommitEdit(session->grid);
  if (trimmed.empty()) {
    DbbTableSource_ShowAll(session->source);
  } else {
    std::u16string where;
    std::vector<SqlParam> params;
    BuildDbbQuickFind(session->source, trimmed, &where, &params);
    if (!where.empty()) DbbTableSource_Find(session->source, where, params);
  }
  if (DbbGridContext* g = session->grid) {
    g->CurRow = g->AnchorRow = g->TopRow = 0;
    GridRepositionEditor(g);
    RefreshGrid(g);
  }
  if (DbbListShown(session)) {
    session->list_view->TopRow = session->list_view->SelectedRow = 0;
    DBB_DrawLayout(session->list_view);
  } else if (session->view_mode == 1 && session->form) {
    DBB_Form_LoadRecord(session->form, 0);
  }
  UpdateDbbCounter(session);
}

void ScheduleDbbQuickFind(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (session && Ui::IsWindow(int(session->window)))
    Ui::AddWindowTimer(int(session->window), kDbbQuickFindTimer, kDbbQuickFindDelayMs);
}

void RunScheduledDbbQuickFind(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return;
  Ui::RemoveWindowTimer(int(session->window), kDbbQuickFindTimer);
  DbbQuickFind(Ui::GetGadgetText(int(session->find_field)), session);
}

void InstallDbbFindFieldKeys(DbbSession* session) {
  if (!session || !Ui::IsGadget(int(session->find_field))) return;
  const int64_t window = session->window;
  Ui::SetGadgetEventFilter(int(session->find_field), [window](const Ui::UiEvent& e) {
    if (e.type != Ui::TypeKeyDown || e.keyCode != Ui::VK_Return || e.modifiers != 0) return false;
    if (DbbSession* s = G_DbbSessionMap.Find(window)) RunScheduledDbbQuickFind(s);
    return true;
  });
}

int NewDbbRecord(int showMessages, DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session || !session->source) return 0;
  if (session->grid) {
    GridCommitEdit(session->grid);
    if (!GridCommitRow(session->grid)) return 0;
  }
  const int64_t row = DbbTableSource_NewRecord(session->source, u"", u"", 0, showMessages);
  if (row < 0) return 0;
  PutGridOn(session->grid, row, true);
  UpdateDbbCounter(session);
  return 1;
}

void DuplicateDbbRecord(DbbSession* session) {
  session = CurrentDbbSession(session);
  DbbGridContext* grid = session ? session->grid : nullptr;
  if (!grid || !session->source) return;
  GridCommitEdit(grid);
  const int64_t row = grid->CurRow;
  if (row < 0 || row >= DbbTableSource_RowCount(session->source)) return;
  if (!GridCommitRow(grid)) return;
  const int64_t copy = DbbTableSource_DuplicateRecord(session->source, row, 1);
  if (copy < 0) return;
  PutGridOn(grid, copy, true);
  UpdateDbbCounter(session);
}

void DeleteDbbRecord(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (session && FormShown(session)) {
    // The form's own delete: its on-delete trigger, the question, and its edits kept on refusal.
    DBB_DeleteRecord(session->form, 1);
    SyncDbbSessionCounters(session);
    UpdateDbbCounter(session);
    return;
  }
  DbbGridContext* grid = session ? session->grid : nullptr;
  DbbTableSource* source = session ? session->source : nullptr;
  if (!grid || !source || !G_DbbDatabase) return;
  GridCancelEdit(grid);  // the typing belongs to a record about to go
  const int64_t row = grid->CurRow;
  const int64_t rows = DbbTableSource_RowCount(source);
  if (row < 0 || row >= rows) return;
  if (DbbWindowExists(session) &&
      ShowDbbMessage(session->window, u"Delete Record",
                     u"Are you sure you want to permanently delete record " + Utf8ToUtf16(std::to_string(row + 1)) +
                         u"?",
                     DbbIcon_Warning, Ui::Msg_YesNo) != Ui::Answer_Yes)
    return;
  const int64_t rowid = DbbTableSource_RowIdAt(source, row);
  if (rowid == -1 || (DbbTableSource_IsNewRowPending(source) && row == rows - 1)) {
    DbbTableSource_DiscardRow(source, row);  // the pending record: no SQL
  } else {
    // In a transaction of its own, so the commit counter moves and other windows reload.
    const std::u16string failure =
        DbbDeleteStoredRow(DbbTableSource_Database(source), DbbTableSource_TableName(source), rowid);
    if (failure.empty())
      DbbTableSource_DiscardRow(source, row);  // its staged edits went with it
    else
      ShowDbbMessage(session->window, u"Delete Record", u"Could not delete the record: " + failure, DbbIcon_Error);
    DbbTableSource_Reload(source);
    SyncDbbSessionCounters(session);
  }
  const int64_t after = DbbTableSource_RowCount(source);
  grid->CurRow = grid->AnchorRow = std::clamp<int64_t>(row, 0, std::max<int64_t>(after - 1, 0));
  GridEnsureRowVisible(grid, grid->CurRow);
  UpdateDbbCounter(session);
}

void CommitDbbRecord(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return;
  if (FormShown(session)) {
    DBB_Form_CommitRecord(session->form, nullptr, 1);
  } else if (DbbGridContext* g = session->grid) {
    GridCommitEdit(g);  // what was typed is part of the record
    GridCommitRow(g);
    RefreshGrid(g);
  }
  UpdateDbbCounter(session);
}

void EnterDbbFindMode(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return;
  if (session->view_mode != 1 || !session->form) {
    // The other views search with the toolbar's quick find.
    if (Ui::IsGadget(int(session->find_field))) Ui::SetActiveGadget(int(session->find_field));
    return;
  }
  DbbForm* form = session->form;
  if (!form->find_mode && DbbListShown(session)) {
    // Find requests are always edited in the form: it is built over the list for them.
    if (session->grid && session->list_view) session->grid->CurRow = session->list_view->SelectedRow;
    DBB_FormWindow(form, session->source);
    DBB_Form_EnterFindMode(form, 1);
    Show(session->canvas, false);
    Show(session->form_container, true);
  } else {
    DBB_Form_EnterFindMode(form, 0);
  }
  UpdateDbbCounter(session);
}

void EndDbbFind(DbbSession* session, int perform) {
  session = CurrentDbbSession(session);
  DbbForm* form = session ? session->form : nullptr;
  if (!form || !form->find_mode) return;
  const bool toList = form->find_from_list && DbbListShown(session);
  if (perform) DBB_Form_PerformFind(form);
  else DBB_Form_LeaveFindMode(form, 1);
  if (toList) {
    // Back to the list, from its first record after a find. The form's controls stay built
    // (hidden) until the form view is built again: this may run inside one of their own key
    // events.
    if (perform && session->grid) session->grid->CurRow = session->grid->AnchorRow = 0;
    if (perform) session->list_view->TopRow = session->list_view->SelectedRow = 0;
    ShowDbbList(session);
  }
  UpdateDbbCounter(session);
}

void InstallDbbFindEnd(DbbSession* session) {
  if (!session || !session->form) return;
  session->form->find_end_handler = [](DbbForm* form, int perform) {
    if (DbbSession* s = G_DbbSessionMap.Find(form->window); s && s->form == form) {
      EndDbbFind(s, perform);
    } else {
      form->find_end_handler = nullptr;  // the window is gone: the form ends its find itself
      DBB_Form_EndFind(form, perform);
    }
  };
}

void RevertDbbRecord(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return;
  if (session->view_mode == 1 && DBB_Form_IsFindMode(session->form)) {
    EndDbbFind(session, 0);
    return;
  }
  if (FormShown(session))
    DBB_Form_RevertRecord(session->form);
  else
    GridRevertRow(session->grid);
  UpdateDbbCounter(session);
}

}  // namespace Dbb
