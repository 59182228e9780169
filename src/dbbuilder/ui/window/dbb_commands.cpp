// The DB Builder window's events; see dbb_commands.h.
#include "dbbuilder/ui/window/dbb_commands.h"

#include <algorithm>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/ui/boxes/dbb_boxes.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/form/attach/attachment_actions.h"
#include "dbbuilder/ui/form/edit/form_find.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_view.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/ui/window/dbb_designer_view.h"
#include "dbbuilder/ui/window/dbb_list_view.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "dbbuilder/ui/window/dbb_table_commands.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

void NotAvailable(DbbSession* session, const std::u16string& label) {
  ShowDbbMessage(session->window, u"DB Builder", label + u": not available in this build.", DbbIcon_Information);
}

// A window of the reports and scripts through its slot; an empty slot says so in a box.
template <typename Slot, typename Call>
void OpenReportWindow(DbbSession* session, const std::u16string& label, Slot& slot, Call call) {
  if (!slot) {
    NotAvailable(session, label);
    return;
  }
  call(slot);
}

}  // namespace

int HandleDbbWindowEvent(int command, DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return 0;
  if (RunDbbDesignerCommand(session, command)) return 0;
  switch (command) {
    case 1010: SaveDbbClone(session); break;
    case 1011: SaveDbbCompactedCopy(session); break;
    case 1012: OpenDbbDatabaseCommand(session); break;
    case 1013: OpenDbbDemoDatabase(session); break;
    case 1014: NewDbbDatabase(session); break;
    case 1015: CloseDbbSessionDatabase(); break;
    case 1016: CloseAllDbbWindows(1); return 0;  // the session may be gone
    case 1018: CreateDbbWindow(u"DB Builder", 1024, 768, DbbTableSource_TableName(session->source)); break;
    case 1008: OpenDbbFieldOptions(session); break;
    case 1009: OpenDbbImportWizard(session); break;
    case 1033: OpenDbbEditSchema(session); break;
    case 1034: OpenDbbRelationshipGraph(session); break;
    case 1001:
      // In find mode the first Records command adds a find request instead of a record.
      if (session->view_mode == 1 && DBB_Form_IsFindMode(session->form)) {
        DBB_Form_NewFindRequest(session->form);
        UpdateDbbCounter(session);
      } else {
        NewDbbRecord(1, session);
      }
      break;
    case 1002: DuplicateDbbRecord(session); break;
    case 1003: DeleteDbbRecord(session); break;
    case 1004: CommitDbbRecord(session); break;
    case kDbbCommandRevert: RevertDbbRecord(session); break;
    case 1006: EnterDbbFindMode(session); break;
    case kDbbCommandTab:
    case kDbbCommandShiftTab:
      if (session->view_mode == 1 && session->form && !DBB_Form_FocusInRelated(session->form))
        DBB_Form_MoveFocus(session->form, command == kDbbCommandShiftTab ? 1 : 0);
      break;
    case kDbbCommandEnter:
      if (session->view_mode != 1 || !session->form) break;
      if (DBB_Form_IsFindMode(session->form)) {
        EndDbbFind(session, 1);
      } else if (!DBB_Form_FocusInRelated(session->form)) {
        DBB_Form_AdvanceOnEnter(session->form);
        UpdateDbbCounter(session);
      }
      break;
    case 1017: SetDbbViewMode(session->view_mode == 0 ? 1 : 0, session); break;
    case 1019: SetDbbViewMode(session->view_mode == 2 ? 1 : 2, session); break;
    case 1035:
      if (G_DbbDatabase)
        OpenReportWindow(session, u"Script Builder", G_DbbReportWindowSlots.scriptBuilderDialog, [&](auto& open) {
          open(session->window, G_DbbDatabase, u"");
        });
      break;
    case 1036:
      OpenReportWindow(session, u"Script Debugger", G_DbbReportWindowSlots.openScriptDebugger,
                       [&](auto& open) { open(session->window, u""); });
      break;
    case 1037:
      if (G_DbbDatabase)
        OpenReportWindow(session, u"Report Designer", G_DbbReportWindowSlots.reportDesigner, [&](auto& open) {
          open(session->window, G_DbbDatabase, DbbTableSource_TableName(session->source), u"");
        });
      break;
    case 1038:
      if (G_DbbDatabase)
        OpenReportWindow(session, u"Report Viewer", G_DbbReportWindowSlots.reportViewer,
                         [&](auto& open) { open(session->window, G_DbbDatabase, session->source); });
      break;
    case 1039:
      if (G_DbbDatabase)
        OpenReportWindow(session, u"New Label Layout", G_DbbReportWindowSlots.labelDesigner, [&](auto& open) {
          open(session->window, G_DbbDatabase, DbbTableSource_TableName(session->source), u"", 1);
        });
      break;
    case 1040:
      if (G_DbbShellSlots.openHelp)
        G_DbbShellSlots.openHelp(u"db-builder", DbbWindowExists(session) ? session->window : 0);
      else
        NotAvailable(session, u"Quorvex Help");
      break;
    default: break;
  }
  if (G_DbbSessionMap.Find(session->window) != session) return 0;
  // A record command worked on the grid's row and repainted the canvas under a shown list: the
  // list selects that row and paints again.
  if (DbbListShown(session) && !DBB_Form_IsFindMode(session->form)) {
    if (session->grid) DBB_ListSelectRow(session->list_view, session->grid->CurRow);
    DBB_DrawLayout(session->list_view);  // during a count, what is known; its event paints again
  }
  UpdateDbbCounter(session);
  return 0;
}

int HandleDbbGadgetEvent(int64_t gadget, int eventType, DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return 0;
  if (DBB_Form_HandleBarEvent(session->form, int(gadget), eventType)) {
    if (eventType == Ui::TypeLeftClick && session->grid && session->form->source == session->source)
      session->grid->CurRow = session->grid->AnchorRow = session->form->current_row;
    UpdateDbbCounter(session);
  } else if (gadget == session->table_combo) {
    if (eventType != Ui::TypeChange) return 0;
    const std::u16string table = Ui::GetGadgetText(int(gadget));
    if (!table.empty() && table != DbbTableSource_TableName(session->source)) SwitchDbbTable(table, session);
  } else if (gadget == session->find_field) {
    if (eventType == Ui::TypeChange) ScheduleDbbQuickFind(session);
  } else if (gadget == session->find_clear_button) {
    if (eventType != Ui::TypeLeftClick) return 0;
    Ui::SetGadgetText(int(session->find_field), u"");
    DbbQuickFind(u"", session);  // at once, and the change the field reports finds nothing to do
    if (Ui::IsGadget(int(session->canvas))) Ui::SetActiveGadget(int(session->canvas));
  } else if (gadget == session->view_button) {
    if (eventType == Ui::TypeLeftClick) SetDbbViewMode(session->view_mode == 0 ? 1 : 0, session);
  } else if (gadget == session->designer_button) {
    if (eventType == Ui::TypeLeftClick) SetDbbViewMode(session->view_mode == 2 ? 1 : 2, session);
  } else if (gadget == session->canvas && DbbListShown(session)) {
    DbbListLayoutView* list = session->list_view;
    const int64_t window = session->window;
    HandleListLayoutEvent(list, eventType, -1, -1);
    // The grid follows the selected record (a script may have closed the window meanwhile).
    if (G_DbbSessionMap.Find(window) != session) return 0;
    if (session->grid && session->list_view == list)
      session->grid->CurRow = session->grid->AnchorRow = list->SelectedRow;
    UpdateDbbCounter(session);
  } else if (gadget == session->canvas && session->view_mode != 2) {
    HandleGridEvent(session->grid, gadget, eventType, -1, -1);
    UpdateDbbCounter(session);
  }
  return 0;
}

void HandleDbbWindowDrop(int64_t gadget, const std::vector<std::u16string>& files, DbbSession* session) {
  // Dropped files reach a form's attachment fields; the other views ignore them.
  session = CurrentDbbSession(session);
  if (!session || session->view_mode != 1 || !session->form) return;
  DBB_Form_HandleFileDrop(session->form, int(gadget), files);
}

void HandleDbbWindowTimer(int timer, DbbSession* session) {
  if (timer == kDbbQuickFindTimer) RunScheduledDbbQuickFind(session);
  else if (timer == kDbbDesignerSaveTimer) SaveScheduledDbbDesignerLayout(CurrentDbbSession(session));
}

void HandleDbbCountEvent(DbbSession* session) {
  session = CurrentDbbSession(session);
  if (!session) return;
  // A sort or a find painted no rows while its count ran: now they are known.
  if (DbbTableSource_CountArrived(session->source)) {
    if (DbbGridContext* g = session->grid) {
      const int64_t last = std::max<int64_t>(GridRowCount(g) - 1, 0);
      g->CurRow = g->AnchorRow = std::clamp<int64_t>(g->CurRow, 0, last);
      GridEnsureRowVisible(g, g->CurRow);  // which paints the rows
    }
    if (DbbListShown(session)) DBB_DrawLayout(session->list_view);  // the list's rows are known now
    // The form's record counter waited for the count too (the record shown, when still at its
    // position, keeps what is being typed in it).
    if (session->view_mode == 1 && !DbbListShown(session) && session->form && session->form->source == session->source)
      DBB_Form_CountArrived(session->form);
  }
  UpdateDbbCounter(session);
}

}  // namespace Dbb
